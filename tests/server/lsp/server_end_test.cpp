// How the server ends: `shutdown` and `exit`, a client that goes away, input that can no longer be framed.
#include <gtest/gtest.h>

#include <string>

#include "harness_client.hpp"
#include "support/run_process.hpp"

namespace orvane::server::lsp {
namespace {

using namespace harness;

// The server runs in-process here. It must end with a failure that carries this exact text, not
// merely close the connection.
TEST(ServerEnd, ExitWithoutShutdownEndsAtOnceAsAFailure) {
  TempDir root;
  Client client(Json::object(), root);
  client.notify("exit", nullptr);
  // The client's end stays open: only the `exit` ends the server.
  auto outcome = client.outcome();
  // ASSERT leaves the test at once, so an empty optional isn't dereferenced below and `failure()`
  // isn't read from a success.
  ASSERT_TRUE(outcome.has_value());
  ASSERT_FALSE(outcome->ok());
  EXPECT_EQ(outcome->failure().message, "the client sent `exit` without `shutdown` first");
}

// Feeds the real executable a whole session on standard input and checks its exit status and error
// output.
TEST(ServerEnd, ExitStatusOfTheServerProcess) {
  const std::string handshake =
      framed({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", {{"capabilities", Json::object()}}}}) +
      framed({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", Json::object()}});
  const std::string shutdown = framed({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}});
  const std::string exit = framed({{"jsonrpc", "2.0"}, {"method", "exit"}});
  // In the third case `shutdown` follows `exit` and comes too late to count. The length in the
  // last case is ten times 2^64, so it doesn't fit in 64 bits.
  const struct {
    const char* name;
    std::string input;
    int status;
    const char* in_log;
  } cases[] = {
      {"shutdown, then exit", handshake + shutdown + exit, 0, ""},
      {"the client goes away", handshake, 0, ""},
      {"exit without shutdown", handshake + exit + shutdown, 1,
       "Error: the client sent `exit` without `shutdown` first"},
      {"a length too large to represent", handshake + "Content-Length: 184467440737095516160\r\n\r\n" + shutdown, 1,
       "the `Content-Length` header's value 184467440737095516160 is more than the server reads"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ProcessOptions options;
    options.stdin_text = c.input;
    options.env["ORVANE_LS_LOG"] = "error";
    const auto r = test::run_orvane_ls({}, options);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, c.status) << r.err;
    // `find` of an empty string gives 0, so this passes for the cases without a log text. The next
    // line then demands that their error output is empty.
    EXPECT_NE(r.err.find(c.in_log), std::string::npos) << r.err;
    if (c.status == 0) { EXPECT_EQ(r.err, ""); }
  }
}

}  // namespace
}  // namespace orvane::server::lsp
