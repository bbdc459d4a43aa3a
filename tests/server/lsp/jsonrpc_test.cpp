// Message records: reading every message shape and writing them back.
#include "server/lsp/jsonrpc.hpp"

#include <gtest/gtest.h>

namespace orvane::server::lsp {
namespace {

TEST(JsonRpc, ReadsRequestsNotificationsAndResponses) {
  auto req = parse_message(R"({"jsonrpc":"2.0","id":"x7","method":"shutdown"})");
  ASSERT_TRUE(req.message);
  EXPECT_EQ(std::get<Request>(*req.message).id, RequestId("x7"));
  // Params left out of the message read as null, not as an empty object.
  EXPECT_TRUE(std::get<Request>(*req.message).params.is_null());

  auto note = parse_message(R"({"jsonrpc":"2.0","method":"exit","params":[1]})");
  ASSERT_TRUE(note.message);
  EXPECT_EQ(std::get<Notification>(*note.message).params, Json::array({1}));

  // A null result with an id is a successful response, so it must not be taken for a missing
  // result.
  auto ok = parse_message(R"({"jsonrpc":"2.0","id":3,"result":null})");
  ASSERT_TRUE(ok.message);
  const auto& resp = std::get<Response>(*ok.message);
  EXPECT_EQ(resp.id, RequestId(3));
  EXPECT_FALSE(resp.error);

  auto err = parse_message(R"({"jsonrpc":"2.0","id":4,"error":{"code":-32601,"message":"no"}})");
  ASSERT_TRUE(err.message);
  EXPECT_EQ(std::get<Response>(*err.message).error->code, -32601);
}

// JSON can escape half of a surrogate pair, which has no UTF-8 form. Each lone half becomes
// U+FFFD, and the text around it has to survive.
TEST(JsonRpc, LoneSurrogateEscapesReadAsReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    const char* escaped;  // inside a JSON string
    std::string text;
  } cases[] = {
      {R"(a\ud83db)", "a" + fffd + "b"},
      {R"(\uDC00)", fffd},
      {R"(\ud83d\ud83d\ude00)", fffd + "\xF0\x9F\x98\x80"},  // a high half, then a pair
      {R"(\ud83d\n)", fffd + "\n"},
      {R"(\ud83d)", fffd},
      {R"(\\ud83d)", "\\ud83d"},  // an escaped backslash, then plain letters
      {R"(\u00e9)", "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.escaped);
    // The case is spliced in unescaped, so its backslashes reach the parser as JSON escapes.
    auto parsed = parse_message(std::string(R"({"jsonrpc":"2.0","method":"m","params":{"t":")") + c.escaped + "\"}}");
    ASSERT_TRUE(parsed.message);
    EXPECT_EQ(std::get<Notification>(*parsed.message).params["t"], c.text);
  }
}

// By the JSON-RPC codes, -32700 is text that is not JSON and -32600 is valid JSON that is no valid
// request. `nul` is the first kind and `42` the second.
TEST(JsonRpc, RejectsWhatIsNoMessage) {
  struct Case {
    const char* body;
    int code;
  } cases[] = {
      {"", -32700},
      {"nul", -32700},
      {"42", -32600},
      {R"({"jsonrpc":"1.0","method":"m"})", -32600},
      {R"({"jsonrpc":"2.0","method":"m","params":5})", -32600},
      {R"({"jsonrpc":"2.0","id":null,"method":"m"})", -32600},
      {R"({"jsonrpc":"2.0"})", -32600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    auto parsed = parse_message(c.body);
    EXPECT_FALSE(parsed.message);
    ASSERT_TRUE(parsed.error_reply);
    EXPECT_EQ(parsed.error_reply->error->code, c.code);
  }
}

TEST(JsonRpc, WritesResponsesWithNullIdAndNullResult) {
  // The comparison is on exact text, so it also fixes the order of the keys, which is
  // alphabetical. The id is written as null when none is known, not left out.
  EXPECT_EQ(serialize_message(Response::failure(std::nullopt, -32700, "bad")),
            R"({"error":{"code":-32700,"message":"bad"},"id":null,"jsonrpc":"2.0"})");
  // With neither result nor error set, the response is written with a null result.
  Response empty;
  empty.id = RequestId(2);
  EXPECT_EQ(serialize_message(empty), R"({"id":2,"jsonrpc":"2.0","result":null})");
  // Invalid UTF-8 produced by the server never breaks the stream.
  EXPECT_EQ(serialize_message(Notification{"m", Json{{"t", std::string("\xFF")}}}),
            "{\"jsonrpc\":\"2.0\",\"method\":\"m\",\"params\":{\"t\":\"\xEF\xBF\xBD\"}}");
}

// The generator is seeded with a constant, so every run tries the same 3000 bodies and a failure
// can be repeated.
TEST(JsonRpc, MutatedMessagesNeverCrashAndAlwaysGiveAnAnswer) {
  const std::string seed =
      R"({"jsonrpc":"2.0","id":7,"method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///a.lua"},)"
      R"("contentChanges":[{"range":{"start":{"line":0,"character":1}},"text":"\u00e9\ud83d\ude00"}]}})";
  std::uint32_t x = 99;
  auto next = [&] {
    // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The low 8 bits are
    // dropped below because they repeat soonest.
    x = x * 1664525u + 1013904223u;
    return x >> 8;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string body = seed;
    for (int k = 0, n = static_cast<int>(next() % 4) + 1; k < n; ++k) {
      // Needs a body that is not empty, because the remainder by zero is undefined. The refill
      // after each change keeps that true.
      const std::size_t at = next() % body.size();
      switch (next() % 3) {
        case 0: body[at] = static_cast<char>(next()); break;
        // Removes 0 to 7 bytes; erase stops at the end of the string if fewer are left.
        case 1: body.erase(at, next() % 8); break;
        // The literal has ten characters, so index 10 picks its terminating zero byte, which gets
        // inserted too. The last two of the ten break UTF-8.
        default: body.insert(at, 1, "{}[]\",:\\\xC3\xFF"[next() % 11]); break;
      }
      if (body.empty()) body = "{";
    }
    auto parsed = parse_message(body);
    // Exactly one of the two must be set: a message or an error reply, never both or neither.
    ASSERT_NE(parsed.message.has_value(), parsed.error_reply.has_value()) << body;
    // Whatever was accepted must also be writable, including any odd bytes in its strings.
    if (parsed.message) (void)serialize_message(*parsed.message);
  }
}

}  // namespace
}  // namespace orvane::server::lsp
