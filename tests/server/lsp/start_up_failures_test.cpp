// Threads that fail or cannot start: start-up ends with their message, side threads only log.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "harness_client.hpp"
#include "server/lsp/selection_thread.hpp"

namespace orvane::server::lsp {
namespace {

using namespace harness;

// Runs the server in process with a stub provider or a thread starter made to fail, then checks
// what the client learns and what reaches stderr. The provider's flags are set before the client
// starts the server, and its two overrides throw or succeed by them. A failed load or a refused
// thread comes back as a failed outcome with a message, while a failed writer leaves the outcome
// ok and shows only in the captured log. The last test starts no server and calls the routing
// function on a bare channel.
class FailingStubs final : public workspace::StubProvider {
 public:
  bool fail_load = false;
  bool fail_writing = false;
  // Atomic because the writer may run on another thread while the test polls it; held through a
  // pointer so that a const method can still set it.
  std::shared_ptr<std::atomic<bool>> writing = std::make_shared<std::atomic<bool>>(false);
  workspace::StubsResult<workspace::LoadedStubs> load_stubs() const override {
    if (fail_load) throw std::runtime_error("the stub blob is cut short");
    return workspace::empty_loaded_stubs();
  }
  void materialize_stub_files() const override {
    // Stored before the throw, so a test can see that the writer was entered even when it fails.
    writing->store(true);
    if (fail_writing) throw std::runtime_error("the stub folder is read-only");
  }
};

TEST(StartUpFailures, AStubLoadThatPanickedEndsTheServerWithItsMessage) {
  TempDir root;
  root.write("a.lua", "local a = 1\n");
  auto stubs = std::make_shared<FailingStubs>();
  stubs->fail_load = true;
  StartOptions options;
  options.services.stubs = stubs;
  // The capture starts before the client, since the log line is written during start-up.
  testing::internal::CaptureStderr();
  Client client(Json::object(), root, "test-client", options);
  auto outcome = client.outcome();
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(outcome.has_value());
  ASSERT_FALSE(outcome->ok());
  EXPECT_EQ(outcome->failure().message,
            "stubs loading thread panicked (note: stubs errors call process::exit, so this indicates an unexpected "
            "panic)");
  EXPECT_NE(log.find("stub loading thread panicked: the stub blob is cut short"), std::string::npos) << log;
}

TEST(StartUpFailures, AFailedStubWriterIsLoggedAndTheServerGoesOn) {
  TempDir root;
  auto stubs = std::make_shared<FailingStubs>();
  stubs->fail_writing = true;
  StartOptions options;
  options.services.stubs = stubs;
  testing::internal::CaptureStderr();
  {
    Client client(Json::object(), root, "test-client", options);
    EXPECT_EQ(client.request("textDocument/hover", {{"textDocument", {{"uri", root.uri("a.lua")}}},
                                                   {"position", {{"line", 0}, {"character", 0}}}}), Json());
    client.shutdown();
    auto outcome = client.outcome();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->ok());
  }
  // Nobody waits for the writer: on a loaded machine it may not even have started yet.
  for (int i = 0; i < 2000 && !stubs->writing->load(); ++i) std::this_thread::sleep_for(1ms);
  // The flag is set before the exception is thrown and logged, so seeing it true does not mean the
  // line is out yet. The pause leaves time for that before the capture ends.
  std::this_thread::sleep_for(50ms);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("stub writing thread panicked: the stub folder is read-only"), std::string::npos) << log;
}

TEST(StartUpFailures, AThreadThatCannotStartEndsTheServerWithItsMessage) {
  const struct {
    const char* thread;
    const char* message_start;
  } cases[] = {
      {"lsp-in-pump", "spawn lsp input pump thread: "},
      {"stub loading", "failed to spawn thread: "},
      {"stub writing", "failed to spawn thread: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.thread);
    TempDir root;
    StartOptions options;
    // Only the named thread is refused, with the exception type `std::thread` itself throws when
    // the system has no room; the other names get a real thread.
    options.start_thread = [refused = std::string(c.thread)](std::string_view name, std::function<void()> body) {
      if (name == refused) throw std::system_error(EAGAIN, std::generic_category(), "pthread_create");
      return std::thread(std::move(body));
    };
    Client client(Json::object(), root, "test-client", options);
    auto outcome = client.outcome();
    ASSERT_TRUE(outcome.has_value());
    ASSERT_FALSE(outcome->ok());
    // `rfind` from position 0 can match only at the start, so this checks a prefix and leaves the
    // system's own error text open.
    EXPECT_EQ(outcome->failure().message.rfind(c.message_start, 0), 0u) << outcome->failure().message;
  }
}

TEST(StartUpFailures, SelectionRangesGoToTheLoopOnceTheirThreadIsGone) {
  auto [selection, selection_rx] = platform::channel<Message>();
  const Request request{RequestId(3), "textDocument/selectionRange", Json::object()};
  EXPECT_FALSE(route_incoming_message(selection, request).has_value());
  // With the receiver alive the channel takes the request and nothing comes back. Once it is
  // dropped, the same request is returned whole for the caller to handle.
  selection_rx.reset();
  auto back = route_incoming_message(selection, request);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(message_method(*back), "textDocument/selectionRange");
}

}  // namespace
}  // namespace orvane::server::lsp
