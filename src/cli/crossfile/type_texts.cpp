// Type texts brought to one form before files are compared, and the small parsers of function
// types that the comparison uses.
#include "cli/crossfile/type_texts.hpp"

#include "engine/annotations/annotation_type.hpp"
#include "platform/grow_stack.hpp"
#include "syntax/unicode.hpp"

namespace orvane::cli::crossfile {

namespace {

namespace unicode = syntax::unicode;

// Brings type texts to a comparable form in two steps: question marks are resolved first, then
// parameter lists are rewritten. The rewriting is mutually recursive, as each list found is split,
// its parameters are normalised one level deeper, and the results are joined again. One splitter
// serves the rewriting, the parameter count and the signature parser, so they agree on where a
// list ends. The splitter returns views, so its input must outlive the result.
constexpr std::string_view kFunOpen = "fun(";
constexpr std::string_view kAnySuffix = ": any";
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// UTF-8 continuation bytes have the top bits 10, which is what the mask 0xC0 isolates.
bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Declared ahead because normalize_param_list calls it and it calls normalize_param_list back.
void normalize_fun_params_into(std::string_view text, std::uint32_t depth, std::string& out);

}  // namespace

bool ends_with_type_char(std::string_view text) {
  if (text.empty()) return false;
  const auto last = static_cast<unsigned char>(text.back());
  if (last < 0x80) {
    if ((last >= 'a' && last <= 'z') || (last >= 'A' && last <= 'Z') || (last >= '0' && last <= '9')) return true;
    switch (last) {
      case '_': case ']': case ')': case '}': case '>': case '"': return true;
      default: return false;
    }
  }
  // Steps back from the last byte to the lead byte of the last character, by at most three bytes
  // because a UTF-8 character has at most four. For the ellipsis it goes from A6 over 80 to E2.
  std::size_t start = text.size() - 1;
  while (start > 0 && text.size() - start < 4 && is_continuation_byte(text[start])) --start;
  const unicode::Decoded decoded = unicode::decode_utf8_at(text, start);
  // The decoded character must end exactly at the end of the text, so a whole character followed
  // by a stray continuation byte is refused.
  if (!decoded.valid || start + decoded.length != text.size()) return false;
  if (text.substr(start) == kEllipsis) return true;
  return unicode::is_alphabetic(decoded.code_point) || unicode::is_numeric(decoded.code_point);
}

// From "a: number, b: fun(x, y)): string" this yields "a: number" and "b: fun(x, y)", with the
// rest ": string". The inner comma is at depth 1 and does not split.
std::optional<SplitParams> split_fun_params(std::string_view after_open) {
  SplitParams split;
  std::size_t depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < after_open.size(); ++i) {
    switch (after_open[i]) {
      case '(': case '<': case '[': case '{': ++depth; break;
      case '>': case ']': case '}':
        // The depth is unsigned, so a closing bracket at depth 0, such as the one in "->", must
        // not lower it.
        if (depth > 0) --depth;
        break;
      case ')': {
        if (depth > 0) {
          --depth;
          break;
        }
        const std::string_view last = unicode::trim_white_space(after_open.substr(start, i - start));
        // An empty list gives no parameters at all, but once a comma has been seen an empty last
        // piece is kept: "a,)" gives "a" and an empty text.
        if (!last.empty() || !split.params.empty()) split.params.push_back(last);
        split.rest = after_open.substr(i + 1);
        return split;
      }
      case ',':
        if (depth == 0) {
          split.params.push_back(unicode::trim_white_space(after_open.substr(start, i - start)));
          start = i + 1;
        }
        break;
      default: break;
    }
  }
  return std::nullopt;
}

std::vector<std::string> normalize_param_list(const std::vector<std::string_view>& params, std::uint32_t depth) {
  std::vector<std::string> out;
  out.reserve(params.size());
  for (const std::string_view param : params) {
    std::string normalized;
    normalize_fun_params_into(param, depth, normalized);
    // The cut comes after the inner lists are rewritten and happens once per parameter. "x: fun(y:
    // any): any" first becomes "x: fun(y): any" and then "x: fun(y)".
    if (normalized.size() >= kAnySuffix.size() && normalized.ends_with(kAnySuffix)) {
      normalized.resize(normalized.size() - kAnySuffix.size());
    }
    out.push_back(std::move(normalized));
  }
  return out;
}

namespace {

void normalize_fun_params_into(std::string_view text, std::uint32_t depth, std::string& out) {
  out.reserve(out.size() + text.size());
  // Deeper than any annotation can nest: kept as written rather than recursed into.
  if (depth >= engine::annotations::MAX_TYPE_NESTING) {
    out.append(text);
    return;
  }
  std::string_view rest = text;
  while (true) {
    const std::size_t open = rest.find(kFunOpen);
    if (open == std::string_view::npos) {
      out.append(rest);
      return;
    }
    out.append(rest.substr(0, open + kFunOpen.size()));
    const std::string_view after = rest.substr(open + kFunOpen.size());
    std::optional<SplitParams> split = split_fun_params(after);
    // Without a closing parenthesis there are no known parameter borders, so everything after the
    // opening is copied as written.
    if (!split) {
      out.append(after);
      return;
    }
    const std::vector<std::string> params =
        platform::grow_stack([&] { return normalize_param_list(split->params, depth + 1); });
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (i > 0) out.append(", ");
      out.append(params[i]);
    }
    out.push_back(')');
    // The loop goes on behind the list at the same depth, which is how a function type in return
    // position, as in "fun(a): fun(b: any)", gets its own list rewritten.
    rest = split->rest;
  }
}

}  // namespace

std::string normalize_fun_params(std::string_view text) {
  std::string out;
  normalize_fun_params_into(text, 0, out);
  return out;
}

std::string normalize_type_text(std::string_view text) {
  std::string marked;
  marked.reserve(text.size());
  for (const char c : text) {
    if (c != '?') {
      marked.push_back(c);
      continue;
    }
    // A question mark with no type before it stands for any, so "table<string, ?>" becomes
    // "table<string, any>". The test looks at the output built so far, not at the input. "number?"
    // keeps its mark and "any?" loses it, while "Many?" keeps it because a letter precedes the
    // "any".
    if (!ends_with_type_char(marked)) {
      marked.append("any");
    } else if (marked.ends_with("any") &&
               !ends_with_type_char(std::string_view(marked).substr(0, marked.size() - 3))) {
      // An optional `any` is `any`.
    } else {
      marked.push_back('?');
    }
  }
  // This must follow the loop above: "fun(a: ?)" has to become "fun(a: any)" before the cut can
  // reduce it to "fun(a)".
  return normalize_fun_params(marked);
}

std::size_t count_typed_params(std::string_view text) {
  if (!text.starts_with(kFunOpen)) return 0;
  const std::optional<SplitParams> split = split_fun_params(text.substr(kFunOpen.size()));
  if (!split) return 0;
  std::size_t typed = 0;
  for (const std::string_view param : split->params) {
    if (param.find(':') != std::string_view::npos) ++typed;
  }
  return typed;
}

std::optional<FunSignature> fun_signature_of(std::string_view text) {
  if (!text.starts_with(kFunOpen)) return std::nullopt;
  std::optional<SplitParams> split = split_fun_params(text.substr(kFunOpen.size()));
  if (!split) return std::nullopt;
  FunSignature signature;
  // The rest and the parameter names are views into the argument, so the caller must keep that
  // text alive as long as the signature.
  signature.rest = split->rest;
  signature.params.reserve(split->params.size());
  for (const std::string_view param : split->params) {
    FunParam parsed;
    // The first colon separates name from type, so the type may hold colons of its own: "cb:
    // fun(a: number)" gives the name "cb" and the type "fun(a: number)".
    const std::size_t colon = param.find(':');
    std::string_view name = colon == std::string_view::npos ? param : unicode::trim_white_space(param.substr(0, colon));
    const bool optional = name.ends_with('?');
    while (name.ends_with('?')) name.remove_suffix(1);
    parsed.name = name;
    if (colon != std::string_view::npos) {
      // The optional mark moves from the name to the front of the type: "a?: number" gives "a" and
      // "?number", which compares unequal to "a: number". Without a colon the mark is dropped and
      // the type stays absent.
      std::string type = optional ? "?" : "";
      type.append(unicode::trim_white_space(param.substr(colon + 1)));
      parsed.type = std::move(type);
    }
    signature.params.push_back(std::move(parsed));
  }
  return signature;
}

// "string? | nil | number" becomes "string | number", and "nil" alone becomes an empty text.
std::string union_base(std::string_view text) {
  constexpr std::string_view kBar = " | ";
  std::string out;
  out.reserve(text.size());
  bool first = true;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = text.find(kBar, start);
    std::string_view piece = text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    if (piece != "nil") {
      if (piece.ends_with('?')) piece.remove_suffix(1);
      // The bar is written before each kept member except the first, so a dropped "nil" at the
      // start leaves no leading bar.
      if (!first) out.append(kBar);
      out.append(piece);
      first = false;
    }
    if (bar == std::string_view::npos) return out;
    start = bar + kBar.size();
  }
}

// Only the whole text counts, so "any | nil" is a typed text here.
bool is_untyped_type(std::string_view text) { return text == "any" || text == "nil" || text == "<none>"; }

}  // namespace orvane::cli::crossfile
