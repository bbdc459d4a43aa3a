// JSON-RPC 2.0 message records: reading incoming bodies, writing outgoing ones.
#include "server/lsp/jsonrpc.hpp"

#include "server/lsp/utf8_text.hpp"

namespace orvane::server::lsp {

// Converts between JSON-RPC message records and their text. Incoming bodies pass through
// `parse_message`, which mends the text, checks its nesting, parses it, and then sorts the object
// into request, notification or response by its `method` and `id`. Each outcome holds either a
// message or an error reply, not both. Outgoing records go through `message_to_json` and are
// dumped as one compact line by `serialize_message`.
Json RequestId::to_json() const {
  if (const auto* n = std::get_if<std::int64_t>(&value)) return Json(*n);
  return Json(std::get<std::string>(value));
}

// The quotes keep the number 7 and the string "7" apart in a log; the string's own characters are
// not escaped.
std::string RequestId::display() const {
  if (const auto* n = std::get_if<std::int64_t>(&value)) return std::to_string(*n);
  return "\"" + std::get<std::string>(value) + "\"";
}

Response Response::success(RequestId id, Json result) {
  Response r;
  r.id = std::move(id);
  r.result = std::move(result);
  return r;
}

Response Response::failure(std::optional<RequestId> id, int code, std::string message) {
  Response r;
  r.id = std::move(id);
  r.error = ResponseError{code, std::move(message), std::nullopt};
  return r;
}

Json message_to_json(const Message& message) {
  Json out = Json::object();
  out["jsonrpc"] = "2.0";
  if (const auto* req = std::get_if<Request>(&message)) {
    out["id"] = req->id.to_json();
    out["method"] = req->method;
    // A discarded value is what a failed parse leaves and has no JSON form, so it is left out like
    // null.
    if (!req->params.is_null() && !req->params.is_discarded()) out["params"] = req->params;
  } else if (const auto* note = std::get_if<Notification>(&message)) {
    out["method"] = note->method;
    if (!note->params.is_null() && !note->params.is_discarded()) out["params"] = note->params;
  } else {
    const auto& resp = std::get<Response>(message);
    out["id"] = resp.id ? resp.id->to_json() : Json(nullptr);
    // The error takes precedence, so a response is written with either `error` or `result`, even
    // if the record holds both.
    if (resp.error) {
      Json err = {{"code", resp.error->code}, {"message", resp.error->message}};
      if (resp.error->data) err["data"] = *resp.error->data;
      out["error"] = std::move(err);
    } else {
      out["result"] = resp.result ? *resp.result : Json(nullptr);
    }
  }
  return out;
}

std::string serialize_message(const Message& message) {
  // No indentation, so the text stays on one line. The default handler would throw on invalid
  // UTF-8; `replace` lets the message go out.
  return message_to_json(message).dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

// Deepest array/object nesting of a JSON text, counted without parsing; stops early
// once past `limit`.
std::size_t nesting_depth(std::string_view text, std::size_t limit) {
  // Brackets inside strings are skipped: `[[1],"[[["]` has depth 2. The text need not be valid
  // JSON, as the parser judges that later.
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        // Steps over the escaped character, so that `\"` does not end the string.
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) {
        deepest = depth;
        // Returns `limit + 1` at this point, enough for the caller's comparison.
        if (deepest > limit) return deepest;
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

// Reads four hex digits from `at`, in either case: "20AC" gives 8364. Gives -1 when fewer than
// four characters remain or one is not a hex digit.
int hex_unit(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return -1;
  int unit = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

// The JSON reader refuses a "\u" escape of a surrogate that is not half of a pair, which
// JavaScript clients write for a string holding one; it stands for U+FFFD, as invalid UTF-8
// does. The escape and its replacement are both six bytes, so the text is mended in place.
void replace_lone_surrogate_escapes(std::string& text) {
  for (std::size_t i = text.find('\\'); i != std::string::npos && i + 1 < text.size(); i = text.find('\\', i)) {
    if (text[i + 1] != 'u') {
      i += 2;  // a two-byte escape; an escaped backslash escapes nothing after it
      continue;
    }
    const int unit = hex_unit(text, i + 2);
    // A malformed escape gives -1 and also lands here; it is left unchanged for the parser to
    // refuse.
    if (unit < 0xD800 || unit > 0xDFFF) {
      i += 2;
      continue;
    }
    // A high half needs a second escape right behind it, whose last digit is at `i + 11`.
    if (unit <= 0xDBFF && i + 11 < text.size() && text[i + 6] == '\\' && text[i + 7] == 'u') {
      const int low = hex_unit(text, i + 8);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        i += 12;
        continue;
      }
    }
    text.replace(i + 2, 4, "FFFD");
    i += 6;
  }
}

std::optional<RequestId> read_id(const Json& id) {
  if (id.is_number_integer()) return RequestId(id.get<std::int64_t>());
  if (id.is_number_unsigned()) {
    const auto v = id.get<std::uint64_t>();
    if (v <= static_cast<std::uint64_t>(INT64_MAX)) return RequestId(static_cast<std::int64_t>(v));
    return std::nullopt;
  }
  if (id.is_string()) return RequestId(id.get<std::string>());
  // Fractions, booleans, arrays and objects are no ids.
  return std::nullopt;
}

ParsedMessage invalid(std::optional<RequestId> id, std::string text) {
  return ParsedMessage{std::nullopt,
                       Response::failure(std::move(id), error_codes::kInvalidRequest, std::move(text))};
}

}  // namespace

ParsedMessage parse_message(std::string_view body) {
  std::string text = replace_invalid_utf8(body);
  replace_lone_surrogate_escapes(text);
  // Runs before the parse, so overly deep text is refused before a JSON tree is built from it.
  if (nesting_depth(text, kMaxJsonDepth) > kMaxJsonDepth) {
    return ParsedMessage{std::nullopt,
                         Response::failure(std::nullopt, error_codes::kParseError,
                                           "Parse error: the message is nested too deeply")};
  }
  // With exceptions off, broken JSON comes back as a discarded value, tested next.
  Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    return ParsedMessage{std::nullopt, Response::failure(std::nullopt, error_codes::kParseError,
                                                         "Parse error: the message is not valid JSON")};
  }
  if (!json.is_object()) return invalid(std::nullopt, "Invalid request: the message is not an object");

  std::optional<RequestId> id;
  // Kept apart from `id` because a null id and an absent one differ: with a method, absent means a
  // notification and null is refused; without one, null is an accepted response with an unknown
  // id.
  const bool has_id = json.contains("id");
  if (has_id && !json["id"].is_null()) {
    id = read_id(json["id"]);
    if (!id) return invalid(std::nullopt, "Invalid request: the id is neither a number nor a string");
  }
  // A message without `jsonrpc` is let through; one with any value other than the string "2.0" is
  // refused.
  if (auto it = json.find("jsonrpc"); it != json.end() && !(it->is_string() && *it == "2.0")) {
    return invalid(id, "Invalid request: \"jsonrpc\" must be \"2.0\"");
  }

  Json params = nullptr;
  if (auto it = json.find("params"); it != json.end()) {
    // An explicit null is accepted and ends up the same as absent `params`.
    if (!it->is_object() && !it->is_array() && !it->is_null()) {
      return invalid(id, "Invalid request: \"params\" must be an object or an array");
    }
    params = std::move(*it);
  }

  if (auto it = json.find("method"); it != json.end()) {
    if (!it->is_string()) return invalid(id, "Invalid request: \"method\" must be a string");
    std::string method = it->get<std::string>();
    if (!has_id) return ParsedMessage{Notification{std::move(method), std::move(params)}, std::nullopt};
    if (!id) return invalid(std::nullopt, "Invalid request: a request's id must not be null");
    return ParsedMessage{Request{std::move(*id), std::move(method), std::move(params)}, std::nullopt};
  }

  // No method: a response to one of our requests.
  if (!has_id) return invalid(std::nullopt, "Invalid request: the message has neither a method nor an id");
  Response resp;
  resp.id = std::move(id);
  // A null `error` counts as none, so the message is then read as a success.
  if (auto it = json.find("error"); it != json.end() && !it->is_null()) {
    ResponseError err;
    // Parts that are missing or of the wrong type keep their defaults: an `error` that is a bare
    // string gives code -32603 and an empty message.
    if (it->is_object()) {
      if (auto c = it->find("code"); c != it->end() && c->is_number_integer()) err.code = c->get<int>();
      if (auto m = it->find("message"); m != it->end() && m->is_string()) err.message = m->get<std::string>();
      if (auto d = it->find("data"); d != it->end()) err.data = *d;
    }
    resp.error = std::move(err);
  } else if (auto r = json.find("result"); r != json.end()) {
    resp.result = std::move(*r);
  } else {
    // With neither member present, the response is taken as a success with a null result.
    resp.result = Json(nullptr);
  }
  return ParsedMessage{Message(std::move(resp)), std::nullopt};
}

// The view points into `message`, so it must not be used after the message is moved from or
// destroyed.
std::string_view message_method(const Message& message) {
  if (const auto* req = std::get_if<Request>(&message)) return req->method;
  if (const auto* note = std::get_if<Notification>(&message)) return note->method;
  return {};
}

}  // namespace orvane::server::lsp
