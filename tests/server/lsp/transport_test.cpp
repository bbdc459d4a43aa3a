// Framed transport over pipes: good messages, malformed input answered and survived, shutdown.
#include "server/lsp/transport/connection.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <fmt/format.h>

#include "server/lsp/transport/frame_reader.hpp"

namespace orvane::server::lsp::transport {
namespace {

using namespace std::chrono_literals;
using platform::Received;

// Feeds raw bytes to the framed transport through one pipe and reads its answers from a second.
// The fixture hands one end of each pipe to the transport; decoded messages arrive on the
// connection's channel, error replies and responses on the output pipe. Tests of bad input
// therefore put a good message behind it and look in both places. The last test uses the in-memory
// pair and no pipes. This helper counts bytes, as the header demands: `[1,2]` gets a length of 5.
std::string frame(std::string_view body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

class PipeTransport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe2(to_server_, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(from_server_, O_CLOEXEC), 0);
    // Index 0 of a pipe is its read end and 1 its write end: the transport reads the first pipe
    // and writes the second, and the fixture keeps the opposite ends.
    io_ = fd_transport(to_server_[0], from_server_[1]);
    replies_ = std::make_unique<FrameReader>(from_server_[0], -1);
  }
  // The order matters: the input closes and the connection is dropped before the join, and the
  // descriptors the threads work on are closed only after it. Some tests have joined already, so a
  // second join must do no harm. The write end of the input is not in the list because
  // `close_input` has dealt with it.
  void TearDown() override {
    close_input();
    io_.connection = Connection{};
    io_.threads.join();
    for (int fd : {to_server_[0], from_server_[0], from_server_[1]}) ::close(fd);
  }
  void write_raw(std::string_view bytes) {
    // A text larger than the pipe holds blocks here until the transport has read enough of it, so
    // long input relies on the reading thread being at work.
    ASSERT_EQ(::write(to_server_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void close_input() {
    if (to_server_[1] >= 0) ::close(to_server_[1]);
    // The mark makes a second call do nothing. One test closes the input itself and teardown does
    // so again; closing the old number twice could hit a descriptor that has since been reused.
    to_server_[1] = -1;
  }
  Json next_reply() {
    Frame f = replies_->next();
    EXPECT_EQ(f.kind, Frame::Kind::Body);
    // Parsing is told not to throw, so a bad reply becomes a discarded value and fails the
    // comparison in the test.
    return Json::parse(f.body, nullptr, false);
  }
  // The limit turns a lost message into a failed test instead of a hang.
  Received<Message> next_message() { return io_.connection.receiver.recv_for(10s); }

  int to_server_[2] = {-1, -1};
  int from_server_[2] = {-1, -1};
  FdTransport io_;
  std::unique_ptr<FrameReader> replies_;
};

TEST_F(PipeTransport, DeliversRequestsAndWritesResponses) {
  write_raw(frame(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"a":1}})"));
  auto got = next_message();
  ASSERT_TRUE(got.ok());
  const auto* req = std::get_if<Request>(&*got);
  ASSERT_NE(req, nullptr);
  EXPECT_EQ(req->id, RequestId(1));
  EXPECT_EQ(req->method, "initialize");
  EXPECT_EQ(req->params["a"], 1);

  io_.connection.sender.send(Response::success(req->id, Json{{"ok", true}}));
  Json reply = next_reply();
  EXPECT_EQ(reply, Json::parse(R"({"jsonrpc":"2.0","id":1,"result":{"ok":true}})"));
}

TEST_F(PipeTransport, HeadersAreCaseInsensitiveAndMayCarryContentType) {
  const std::string body = R"({"jsonrpc":"2.0","method":"initialized"})";
  // The length is not the last header here, so the body may start only after the blank line and
  // not right after the length.
  write_raw("content-length: " + std::to_string(body.size()) +
            "\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n" + body);
  auto got = next_message();
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(message_method(*got), "initialized");
}

// One bad input with the error it must earn: -32700 is a parse error and -32600 an invalid request
// in JSON-RPC. The expected id is null unless a usable one could be read, as with the 5 of the
// request whose method is a number.
struct Malformed {
  const char* name;
  std::string bytes;
  int code;
  Json id;
};

TEST_F(PipeTransport, MalformedInputIsAnsweredAndTheServerGoesOn) {
  // 600 nested arrays are well-formed JSON; they are refused for their depth alone.
  const std::string deep = std::string(600, '[') + std::string(600, ']');
  const Malformed cases[] = {
      {"invalid json", frame("{\"jsonrpc\":\"2.0\",\"id\":"), -32700, nullptr},
      {"missing length", "Content-Type: x\r\n\r\n", -32700, nullptr},
      {"length not a number", "Content-Length: 12a\r\n\r\n", -32700, nullptr},
      {"header without colon", "Content-Length 5\r\n\r\n", -32700, nullptr},
      {"not an object", frame("[1,2]"), -32600, nullptr},
      {"method not a string", frame(R"({"jsonrpc":"2.0","id":5,"method":3})"), -32600, 5},
      {"bad id type", frame(R"({"jsonrpc":"2.0","id":{},"method":"x"})"), -32600, nullptr},
      {"nested too deeply", frame(deep), -32700, nullptr},
  };
  // All cases run on one connection, so each also shows that the one before left the stream at a
  // frame boundary.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_raw(c.bytes);
    write_raw(frame(R"({"jsonrpc":"2.0","method":"after"})"));
    Json reply = next_reply();
    EXPECT_EQ(reply["error"]["code"], c.code);
    EXPECT_EQ(reply["id"], c.id);
    auto got = next_message();
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(message_method(*got), "after");
  }
}

TEST_F(PipeTransport, ResynchronisesWhenABrokenBodyRunsIntoTheNextHeader) {
  // The length is broken, so the body is read as header text up to the next header.
  write_raw("Content-Length: x\r\n\r\n{\"jsonrpc\":\"2.0\",\"method\":\"lost\"}");
  // The broken body ends without a line break, so this header begins in the middle of a line and
  // has to be found there. `lost` is never delivered.
  write_raw(frame(R"({"jsonrpc":"2.0","method":"found"})"));
  EXPECT_EQ(next_reply()["error"]["code"], -32700);
  auto got = next_message();
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(message_method(*got), "found");
}

TEST_F(PipeTransport, BinaryGarbageIsSkippedUpToTheNextHeader) {
  std::string garbage;
  // A fixed seed and unsigned arithmetic, which wraps by definition, give the same bytes on every
  // run.
  std::uint32_t x = 12345;
  for (int i = 0; i < 100000; ++i) {
    x = x * 1103515245u + 12345u;
    char c = static_cast<char>(x >> 24);
    // Line feeds are replaced so that the garbage stays one unbroken line; input with line breaks
    // is the second half of the test.
    garbage.push_back(c == '\n' ? 'x' : c);
  }
  write_raw(garbage);
  write_raw(frame(R"({"jsonrpc":"2.0","method":"after garbage"})"));
  // Garbage with line breaks ends as a broken header block and is answered.
  write_raw("\x01\x02 no header here\r\n\r\n");
  write_raw(frame(R"({"jsonrpc":"2.0","method":"after block"})"));
  auto first = next_message();
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(message_method(*first), "after garbage");
  EXPECT_EQ(next_reply()["error"]["code"], -32700);
  auto second = next_message();
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(message_method(*second), "after block");
}

TEST_F(PipeTransport, InvalidUtf8IsReplacedNotRejected) {
  write_raw(frame("{\"jsonrpc\":\"2.0\",\"method\":\"m\",\"params\":{\"text\":\"a\xFF\xC3\"}}"));
  auto got = next_message();
  ASSERT_TRUE(got.ok());
  // Each bad byte becomes its own U+FFFD, written EF BF BD. `C3` would open a two-byte sequence,
  // but the quote behind it must not be swallowed, or the JSON string would not end.
  EXPECT_EQ(std::get<Notification>(*got).params["text"], "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST_F(PipeTransport, StrayLinesBeforeAHeaderDoNotSwallowItsMessage) {
  const std::string initialize = frame(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
  // After `Content-Length: 3` and a stray line, the length of the real header must win; with the
  // old one only 3 bytes of the body would be taken.
  const struct {
    const char* name;
    std::string stray;
  } cases[] = {
      {"a word", "hello\r\n"},
      {"a bare line feed", "hello\n"},
      {"several lines", "hello\r\nworld\r\n"},
      {"after a header", "Content-Type: x\r\nhello\r\n"},
      {"after a length", "Content-Length: 3\r\nhello\r\n"},
      {"a line too long", std::string(kMaxHeaderLine + 10, 'x') + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_raw(c.stray);
    write_raw(initialize);
    write_raw(frame(R"({"jsonrpc":"2.0","method":"after"})"));
    auto first = next_message();
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(message_method(*first), "initialize");
    // Receiving `after` shows that the body of `initialize` was read to its exact end.
    auto second = next_message();
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(message_method(*second), "after");
  }
}

TEST_F(PipeTransport, AnUnrepresentableLengthBreaksTheConnection) {
  write_raw(frame(R"({"jsonrpc":"2.0","method":"before"})"));
  // The value is all digits but does not fit into 64 bits. Unlike `12a`, which is answered and
  // survived, it ends the connection: the error still goes out, then the channel disconnects and
  // the frame behind it is not delivered.
  write_raw("Content-Length: 99999999999999999999999999\r\n\r\n{}");
  write_raw(frame(R"({"jsonrpc":"2.0","method":"never read"})"));
  auto first = next_message();
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(message_method(*first), "before");
  EXPECT_EQ(next_reply()["error"]["code"], -32700);
  EXPECT_TRUE(next_message().disconnected());
  // The failure is looked at after the join, when the threads have finished.
  io_.threads.join();
  ASSERT_TRUE(io_.threads.failure().has_value());
  EXPECT_NE(io_.threads.failure()->message.find("`Content-Length` header's value 99999999999999999999999999"),
            std::string::npos)
      << io_.threads.failure()->message;
}

TEST_F(PipeTransport, ATruncatedBodyEndsTheStreamWithoutAMessage) {
  write_raw(frame(R"({"jsonrpc":"2.0","method":"one"})"));
  // The header promises 100 bytes and only 10 follow before the input closes, so the body can
  // never be completed.
  write_raw("Content-Length: 100\r\n\r\n{\"jsonrpc\"");
  close_input();
  auto first = next_message();
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(message_method(*first), "one");
  EXPECT_TRUE(next_message().disconnected());
  // Input that simply ends does not break the connection.
  io_.threads.join();
  EXPECT_FALSE(io_.threads.failure().has_value());
}

TEST_F(PipeTransport, JoinWritesEverythingSentBeforeIt) {
  // Nothing reads the output until the join has returned, so all fifty short frames must fit into
  // the pipe; a writer blocked on a full pipe would keep the join waiting.
  for (int i = 0; i < 50; ++i) {
    io_.connection.sender.send(Notification{fmt::format("n{}", i), nullptr});
  }
  io_.threads.join();  // the connection still holds a sender: join must not wait for it
  for (int i = 0; i < 50; ++i) {
    Json n = next_reply();
    EXPECT_EQ(n["method"], fmt::format("n{}", i));
    // Null params leave the key out of the message altogether.
    EXPECT_FALSE(n.contains("params"));
  }
  // After the join a send reports false, although the sender object still exists.
  EXPECT_FALSE(io_.connection.sender.send(Notification{"late", nullptr}));
}

TEST(MemoryTransport, EndsAreCrossedAndDisconnectIsVisible) {
  auto [server, client] = memory_transport();
  client.sender.send(Notification{"ping", nullptr});
  // The message is already queued by the send above, so a receive that does not wait is enough.
  auto got = server.receiver.try_recv();
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(message_method(*got), "ping");
  server.sender.send(Response::success(RequestId("a"), nullptr));
  ASSERT_TRUE(client.receiver.try_recv().ok());
  // Only the client's sender goes. The server's receive has no time limit and returns just because
  // the disconnect is noticed.
  client.sender.reset();
  EXPECT_TRUE(server.receiver.recv().disconnected());
}

}  // namespace
}  // namespace orvane::server::lsp::transport
