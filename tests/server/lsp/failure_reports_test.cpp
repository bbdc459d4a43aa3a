// The user window of the internal-error queue and the failed request's reply.
#include "server/lsp/failure_reports.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace orvane::server::lsp {
namespace {

namespace fs = std::filesystem;

// A file under either root is shown relative to it, so /ws/one/a.lua reads as a.lua; a file under
// neither keeps its full path.
const std::vector<fs::path> kTwoRoots = {"/ws/one", "/ws/two"};

workspace::InternalErrorReport report(workspace::IsolationPhase phase, std::optional<fs::path> file, std::string message = "boom") {
  return workspace::InternalErrorReport{std::move(phase), std::move(message), std::move(file)};
}

// The fixed text between the tracker's address and the failure text, which follows the open
// parenthesis.
const std::string kTail = ", with the language server's log. (";

// Only for tests that go through the recorded-error queue, which outlives a single test. It is
// emptied on both sides, so no report leaks in or out; the other tests pass their reports
// directly.
class FailureReports : public ::testing::Test {
 protected:
  void SetUp() override { (void)workspace::take_internal_errors(); }
  void TearDown() override { (void)workspace::take_internal_errors(); }
};

// A report's key is its file and phase together. The second analyzing report repeats the first and
// is dropped, while the hover failure in the same file has another phase and becomes the "1 more".
TEST(InternalErrorWindow, DuplicatesAreCountedOnce) {
  InternalErrorReportState state;
  auto text = compose_internal_error_message(
      {report(workspace::IsolationPhase::analyzing(), "/ws/one/a.lua"), report(workspace::IsolationPhase::analyzing(), "/ws/one/a.lua"),
       report(workspace::IsolationPhase::answering("textDocument/hover"), "/ws/one/a.lua")},
      kTwoRoots, state);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "orvane_ls hit an internal error analyzing a.lua. Its diagnostics and other features are "
                   "unavailable until it changes. Please report it at " +
                       std::string(kIssueTrackerAddress) + kTail +
                       "boom) It hit 1 more internal error too (a.lua): see the log.");
  // The same keys on a later turn show nothing.
  EXPECT_FALSE(compose_internal_error_message({report(workspace::IsolationPhase::analyzing(), "/ws/one/a.lua")}, kTwoRoots, state));
  // The repeated report opened no window, so it uses up none of the run's allowance.
  EXPECT_EQ(state.windows_shown, 1);
}

TEST(InternalErrorWindow, FurtherReportsNameAtMostThreeFiles) {
  InternalErrorReportState state;
  // The first report leads the message and the rest are only counted. This one has no file, so all
  // five files below fall under the further errors: three are named and the ellipsis stands for f3
  // and f4.
  std::vector<workspace::InternalErrorReport> reports = {report(workspace::IsolationPhase::rebuilding_index(), std::nullopt)};
  for (int i = 0; i < 5; ++i) {
    reports.push_back(report(workspace::IsolationPhase::analyzing(), fs::path(fmt::format("/ws/two/f{}.lua", i))));
  }
  auto text = compose_internal_error_message(reports, kTwoRoots, state);
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->starts_with("orvane_ls hit an internal error rebuilding the cross-file index. Other files may "
                                "see out-of-date declarations until the next change. Please report"));
  EXPECT_TRUE(text->ends_with("boom) It hit 5 more internal errors too (f0.lua, f1.lua, f2.lua, \u2026): see the log."));

  // Further reports without files raise the count but name nothing.
  auto no_names = compose_internal_error_message(
      {report(workspace::IsolationPhase::answering("a"), std::nullopt), report(workspace::IsolationPhase::answering("b"), std::nullopt),
       report(workspace::IsolationPhase::answering("c"), "/elsewhere/x.lua")},
      kTwoRoots, state);
  // "a" leads, leaving two: "b" has no file and adds only to the count, while "c" is named by its
  // full path, being outside both roots.
  ASSERT_TRUE(no_names);
  EXPECT_TRUE(no_names->starts_with("orvane_ls hit an internal error answering a. Please report"));
  EXPECT_TRUE(no_names->ends_with("It hit 2 more internal errors too (/elsewhere/x.lua): see the log."));
  auto none = compose_internal_error_message(
      {report(workspace::IsolationPhase::answering("d"), std::nullopt), report(workspace::IsolationPhase::answering("e"), std::nullopt)},
      kTwoRoots, state);
  // With no file to name, the parentheses are left out altogether.
  EXPECT_TRUE(none->ends_with("It hit 1 more internal error too: see the log."));
}

TEST(InternalErrorWindow, FailureTextIsCutAtACharacterBoundary) {
  InternalErrorReportState state;
  // A plain cut at 300 bytes would keep half of the last character, which is not valid UTF-8. The
  // cut falls back to 299 bytes and then adds the ellipsis.
  std::string long_text = std::string(299, 'x') + "\xC3\xA9";  // 301 bytes, é spans 299..300
  auto text = compose_internal_error_message({report(workspace::IsolationPhase::answering("m"), std::nullopt, long_text)},
                                             kTwoRoots, state);
  EXPECT_TRUE(text->ends_with("(" + std::string(299, 'x') + "\u2026)"));
  // Exactly 300 bytes still fits, so the text stays whole and gets no ellipsis.
  std::string exact(300, 'y');
  auto whole = compose_internal_error_message({report(workspace::IsolationPhase::answering("n"), std::nullopt, exact)},
                                              kTwoRoots, state);
  EXPECT_TRUE(whole->ends_with("(" + exact + ")"));
}

TEST(InternalErrorWindow, AtMostFiveWindowsPerRun) {
  InternalErrorReportState state;
  for (int i = 0; i < 5; ++i) {
    // A new method name each time gives a new key, so the limit on windows is what is tested here,
    // not the dropping of duplicates.
    auto text = compose_internal_error_message({report(workspace::IsolationPhase::answering(fmt::format("m{}", i)), std::nullopt)},
                                               kTwoRoots, state);
    ASSERT_TRUE(text);
    // Only the fifth and last window announces that later errors go to the log alone.
    EXPECT_EQ(text->ends_with(" Further internal errors are only logged."), i == 4);
  }
  EXPECT_FALSE(compose_internal_error_message({report(workspace::IsolationPhase::answering("m9"), std::nullopt)}, kTwoRoots, state));
  // The key is recorded even when the limit keeps the window from showing. Keys hold the file
  // first, then the phase.
  EXPECT_TRUE(state.reported.count({std::nullopt, workspace::IsolationPhase::answering("m9")}));
}

TEST_F(FailureReports, ReportSendsOneErrorWindow) {
  auto [tx, rx] = platform::channel<Message>();
  InternalErrorReportState state;
  // Nothing has been recorded yet, so the call must send nothing, not an empty window.
  report_internal_errors(tx, kTwoRoots, state);
  EXPECT_EQ(rx.try_recv().status(), platform::RecvStatus::Empty);
  // Goes onto the queue, from which the next call takes it; the report is not handed over as an
  // argument.
  workspace::record_isolated_failure(workspace::IsolationPhase::applying_edit(), fs::path("/ws/one/sub/b.lua"), "bad range");
  report_internal_errors(tx, kTwoRoots, state);
  auto got = rx.try_recv();
  ASSERT_TRUE(got.ok());
  const auto& note = std::get<Notification>(*got);
  EXPECT_EQ(note.method, "window/showMessage");
  // In the Language Server Protocol, message type 1 is an error.
  EXPECT_EQ(note.params["type"], 1);
  EXPECT_TRUE(note.params["message"].get<std::string>().starts_with(
      "orvane_ls hit an internal error applying an edit to sub/b.lua. The server no longer knows its contents"));
}

TEST(RequestFilePath, TakesTheFirstObjectWithAUri) {
  auto p = [](const char* json) { return request_file_path(nlohmann::json::parse(json)); };
  EXPECT_EQ(p(R"({"textDocument": {"uri": "file:///a.lua"}, "item": {"uri": "file:///b.lua"}})"), fs::path("/a.lua"));
  EXPECT_EQ(p(R"({"item": {"uri": "file:///b.lua", "name": "f"}})"), fs::path("/b.lua"));
  // A "textDocument" that is not an object is passed over, and the search goes on to "data".
  EXPECT_EQ(p(R"({"textDocument": 3, "data": {"uri": "file:///c.lua"}})"), fs::path("/c.lua"));
  // The first object with a URI decides, even when that URI names no file on disk: the search does
  // not fall back to "item".
  EXPECT_EQ(p(R"({"textDocument": {"uri": "untitled:1"}, "item": {"uri": "file:///b.lua"}})"), std::nullopt);
  // Parameters may also be an array, which has no named members to search and gives no path.
  EXPECT_EQ(p(R"([1])"), std::nullopt);
}

TEST(RequestFailure, ErrorReply) {
  auto r = internal_error_reply(RequestId(3), "textDocument/hover", fs::path("/ws/a.lua"));
  // The protocol's RequestFailed code: the request was well formed, but could not be carried out.
  EXPECT_EQ(r.error->code, -32803);
  // No workspace roots are passed in, so the file appears with its full path, unlike in the
  // window's text.
  EXPECT_EQ(r.error->message,
            "orvane_ls hit an internal error answering textDocument/hover for /ws/a.lua; see the language server's log");
}

}  // namespace
}  // namespace orvane::server::lsp
