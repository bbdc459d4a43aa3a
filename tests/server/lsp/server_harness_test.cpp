// The server end to end over an in-memory connection and a temporary workspace.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <atomic>
#include <mutex>
#include <thread>

#include "server/lsp/capabilities.hpp"
#include "server/lsp/handshake.hpp"
#include "platform/invariant.hpp"
#include "server/lsp/main_loop/off_loop_analysis.hpp"
#include "server/lsp/main_loop/start_up.hpp"
#include "server/lsp/uri.hpp"
#include "harness_client.hpp"

namespace orvane::server::lsp {
namespace {

using namespace harness;

// Two clients run one after the other on the same root; the inner blocks end the first before the
// second starts. The second differs in its watcher capability and its name, and gets other
// answers.
TEST(ServerHarness, HandshakeAnnouncesCapabilitiesAndShutsDown) {
  TempDir root;
  {
    Client client(Json::object(), root);
    const auto& caps = client.init_result["capabilities"];
    EXPECT_EQ(caps["positionEncoding"], "utf-16");
    EXPECT_EQ(caps["diagnosticProvider"]["workspaceDiagnostics"], true);
    EXPECT_EQ(client.init_result["serverInfo"]["name"], "orvane_ls");
    client.shutdown();
  }
  {
    Client client({{"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}}}, root,
                  "Neovim");
    // The client that calls itself "Neovim" isn't offered workspace diagnostics, while the default
    // one above is.
    EXPECT_EQ(client.init_result["capabilities"]["diagnosticProvider"]["workspaceDiagnostics"], false);
    auto r = client.wait_request("client/registerCapability");
    EXPECT_EQ(r.id, RequestId("register-file-watchers"));
    auto watchers = r.params["registrations"][0]["registerOptions"]["watchers"];
    // The count must hold before `watchers[3]` is read. It also fails when a pattern is added or
    // dropped without a change here.
    ASSERT_EQ(watchers.size(), 4u);
    EXPECT_EQ(watchers[0]["globPattern"], "**/*.lua");
    EXPECT_EQ(watchers[3]["globPattern"], "**/*.toc");
    client.shutdown();
  }
}

// An announced method is answered from its handler once the document is analysed.
TEST(ServerHarness, AnnouncedHoverIsAnsweredFromTheAnalysis) {
  TempDir root;
  Client client(Json::object(), root);
  const std::string uri = root.uri("a.lua");
  client.notify("textDocument/didOpen", open_params(uri, "local alpha = 1\n"));
  // Character 7 lies inside `alpha`, which covers characters 6 to 10.
  const Json at = {{"textDocument", {{"uri", uri}}}, {"position", {{"line", 0}, {"character", 7}}}};
  EXPECT_EQ(client.init_result["capabilities"]["hoverProvider"], true);
  (void)next_messages(client, uri);
  EXPECT_EQ(client.request("textDocument/hover", at),
            Json({{"contents", {{"kind", "markdown"}, {"value", "```orvane-hover\n(local) alpha: number = 1\n```"}}}}));
  client.shutdown();
}

// Follows one document through its opening, a burst of edits and the analysis after it, then
// compares pushed and pulled lists for a second document.
TEST(ServerHarness, SyntaxErrorsPublishedFilteredAndDebounced) {
  TempDir root;
  StartOptions options;
  options.loop.debounce = 300ms;  // wide enough that a loaded machine still sends the burst inside it
  Client client(Json::object(), root, "test-client", options);
  const std::string uri = root.uri("a.lua");
  // "é" is two UTF-8 bytes and one UTF-16 unit: the range shows the encoding.
  client.notify("textDocument/didOpen", open_params(uri, "local s = \"é\" x = = 1\n"));
  auto published = client.wait_notification("textDocument/publishDiagnostics");
  EXPECT_EQ(published["uri"], uri);
  ASSERT_FALSE(published["diagnostics"].empty());
  auto d = published["diagnostics"][0];
  EXPECT_EQ(d["severity"], 1);
  EXPECT_EQ(d["source"], "orvane_ls");
  // Syntax problems carry no `code`. Other tests here tell them from rule findings by that, as
  // `codes_and_lines` does.
  EXPECT_FALSE(d.contains("code"));
  EXPECT_EQ(d["range"]["start"]["character"], 18);  // the second "=": byte 19, UTF-16 unit 18

  // A burst of edits: each is republished at once (shifted), the analysis once after the quiet period.
  for (int i = 0; i < 5; ++i) client.notify("textDocument/didChange", change_params(uri, 1, 0, 0, "x"));
  client.notify("textDocument/didChange",
                {{"textDocument", {{"uri", uri}, {"version", 3}}},
                 {"contentChanges", Json::array({{{"range",
                                                   {{"start", {{"line", 0}, {"character", 0}}},
                                                    {"end", {{"line", 1}, {"character", 5}}}}},
                                                  {"text", "return 1\n"}}})}});
  // Six immediate republishes, then one after the reanalysis, and nothing more.
  Json last;
  // Waiting for exactly seven lists leaves the reanalysed one in `last`. A missing list would fail
  // the wait, and an extra one turns up in the drain below.
  for (int i = 0; i < 7; ++i) last = client.wait_notification("textDocument/publishDiagnostics");
  EXPECT_EQ(last["diagnostics"], Json::array());
  // 400 ms outlasts the 300 ms debounce, so a second delayed analysis would still show up here.
  for (auto& m : client.drain_for(400ms)) {
    auto* n = std::get_if<Notification>(&m);
    EXPECT_FALSE(n && n->method == "textDocument/publishDiagnostics") << n->params;
  }

  // A directive silences syntax problems on the next line only.
  const std::string uri2 = root.uri("b.lua");
  client.notify("textDocument/didOpen",
                open_params(uri2, "---@diagnostic disable-next-line: syntax\nend\nend\n"));
  published = client.wait_notification("textDocument/publishDiagnostics");
  ASSERT_EQ(published["diagnostics"].size(), 1u);
  EXPECT_EQ(published["diagnostics"][0]["range"]["start"]["line"], 2);

  // Pulled diagnostics give the same records.
  auto pulled = client.request("textDocument/diagnostic", {{"textDocument", {{"uri", uri2}}}});
  EXPECT_EQ(pulled["kind"], "full");
  EXPECT_EQ(pulled["items"], published["diagnostics"]);
  client.shutdown();
}

// The code and the start line of each record, in order.
std::vector<std::pair<std::string, int>> codes_and_lines(const Json& records) {
  std::vector<std::pair<std::string, int>> out;
  // A record without a `code` is a syntax problem and is listed as "syntax". A null or empty list
  // gives an empty result.
  for (const auto& r : records) out.emplace_back(r.value("code", "syntax"), r["range"]["start"]["line"].get<int>());
  return out;
}

// Runs one text through the warm-up, the push and the pull, as a workspace file, as library code
// and as an untitled document. The three routes must agree wherever the same settings apply.
TEST(ServerHarness, RuleFindingsFollowTheFileSettingsDirectivesAndLibraryClaims) {
  TempDir root;
  root.write(".orvanerc.json", R"({
  "diagnostics": { "disable": ["unused-local"], "severity": { "undefined-global": "error" } },
  "globals": { "read": ["KnownGlobal"] },
  "library": ["Libs"]
})");
  const std::string text =
      "local unused = 1\n"
      "---@diagnostic disable-next-line: undefined-global\n"
      "missingOne()\n"
      "missingTwo()\n"
      "KnownGlobal()\n";
  root.write("closed.lua", text);
  root.write("Libs/lib.lua", text);
  Client client(Json::object(), root);
  // Inside the configured root: the unused local is off, the read global is known, the
  // directive silences its line and the other undefined global is raised to an error.
  const std::vector<std::pair<std::string, int>> configured = {{"undefined-global", 3}};

  // The warm-up of the closed files (asked for by the first workspace request).
  client.request("workspace/diagnostic", {{"previousResultIds", Json::array()}});
  std::map<std::string, Json> warm;
  // The warm-up runs in the background, so the test polls, with at most 1000 pauses of 10 ms. It
  // stops at the first answer that has reports, so both files must be in that one answer.
  for (int attempt = 0; attempt < 1000 && warm.empty(); ++attempt) {
    std::this_thread::sleep_for(10ms);
    const Json answer = client.request("workspace/diagnostic", {{"previousResultIds", Json::array()}});
    for (const auto& report : answer["items"]) warm[report["uri"].get<std::string>()] = report["items"];
  }
  // For a URI that wasn't reported, `operator[]` adds a null. That reads as an empty list and
  // fails the comparison.
  EXPECT_EQ(codes_and_lines(warm[root.uri("closed.lua")]), configured);
  // Null isn't equal to an empty array, so the library file must really be reported, with no
  // items.
  EXPECT_EQ(warm[root.uri("Libs/lib.lua")], Json::array());

  struct Case {
    std::string uri;
    std::vector<std::pair<std::string, int>> expected;
  };
  const Case cases[] = {
      {root.uri("a.lua"), configured},
      // Library code gets nothing, whatever its findings.
      {root.uri("Libs/lib.lua"), {}},
      // A document without a file has no settings: every default rule, no overrides.
      {"untitled:Untitled-1", {{"undefined-global", 3}, {"undefined-global", 4}, {"unused-local", 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    client.notify("textDocument/didOpen", open_params(c.uri, text));
    auto pushed = client.wait_notification("textDocument/publishDiagnostics");
    // Stops the test if a list for another document arrives first, since the checks after it would
    // then compare the wrong records.
    ASSERT_EQ(pushed["uri"], c.uri);
    EXPECT_EQ(codes_and_lines(pushed["diagnostics"]), c.expected);
    auto pulled = client.request("textDocument/diagnostic", {{"textDocument", {{"uri", c.uri}}}});
    EXPECT_EQ(pulled["items"], pushed["diagnostics"]);
  }
  auto opened = client.request("textDocument/diagnostic", {{"textDocument", {{"uri", root.uri("a.lua")}}}});
  ASSERT_EQ(opened["items"].size(), 1u);
  const Json& finding = opened["items"][0];
  // Severity 1 is an error in the protocol, so the override from the settings file has been
  // applied.
  EXPECT_EQ(finding["severity"], 1);
  EXPECT_EQ(finding["message"], "undefined global 'missingTwo'");
  // The end is exclusive: `missingTwo` has ten characters, so the range runs from 0 to 10 and
  // leaves out the parentheses.
  EXPECT_EQ(finding["range"], (Json{{"start", {{"line", 3}, {"character", 0}}}, {"end", {{"line", 3}, {"character", 10}}}}));
  // A closed file is read and analysed with the same settings.
  auto closed = client.request("textDocument/diagnostic", {{"textDocument", {{"uri", root.uri("closed.lua")}}}});
  // closed.lua holds the same text as a.lua, so whole records can be compared, with their messages
  // and ranges and not just their codes.
  EXPECT_EQ(closed["items"], opened["items"]);
  EXPECT_EQ(warm[root.uri("closed.lua")], opened["items"]);
  client.shutdown();
}

// Several documents become dirty at once, and the analysis of each must still arrive.
TEST(ServerHarness, ManyDirtyDocumentsAreReanalysedInSteps) {
  TempDir root;
  Client client(Json::object(), root);
  std::vector<std::string> uris;
  for (int i = 0; i < 5; ++i) {
    uris.push_back(root.uri("f" + std::to_string(i) + ".lua"));
    client.notify("textDocument/didOpen", open_params(uris.back(), "local a = 1\n"));
    // Takes the list of the opening off the connection, so that the ten lists counted below all
    // come from the edits.
    client.wait_notification("textDocument/publishDiagnostics");
  }
  // Characters 10 to 11 are the `1`, so the line becomes `local a = = =`, a syntax error.
  for (const auto& uri : uris) client.notify("textDocument/didChange", change_params(uri, 0, 10, 11, "= ="));
  // Five immediate (empty: only coded records survive a shift), then five reanalysed lists.
  std::map<std::string, int> errors;
  for (int i = 0; i < 10; ++i) {
    auto p = client.wait_notification("textDocument/publishDiagnostics");
    // A later list replaces the earlier count for the same URI. The 0 of the immediate list gives
    // way to the count of the reanalysis.
    errors[p["uri"]] = static_cast<int>(p["diagnostics"].size());
  }
  // Ten lists alone could come from fewer documents; five keys show that each of the five was
  // heard from.
  ASSERT_EQ(errors.size(), 5u);
  for (const auto& [uri, count] : errors) EXPECT_GT(count, 0) << uri;
  client.shutdown();
}

TEST(ServerHarness, BrokenEditQuarantinesAndSelectionRangesStillAnswer) {
  TempDir root;
  // With UTF-8 agreed on, characters count bytes. A position can then fall inside "é", which the
  // edit further down relies on.
  Client client({{"general", {{"positionEncodings", {"utf-8"}}}}}, root);
  const std::string uri = root.uri("a.lua");
  client.notify("textDocument/didOpen", open_params(uri, "local alpha = \"\xC3\xA9\"\n"));
  client.wait_notification("textDocument/publishDiagnostics");
  auto ranges = client.request("textDocument/selectionRange",
                               {{"textDocument", {{"uri", uri}}}, {"positions", {{{"line", 0}, {"character", 8}}}}});
  ASSERT_EQ(ranges.size(), 1u);
  // Character 8 is inside `alpha`, and the innermost range is that whole name: bytes 6 to 11, end
  // exclusive.
  EXPECT_EQ(ranges[0]["range"]["start"]["character"], 6);
  EXPECT_EQ(ranges[0]["range"]["end"]["character"], 11);
  EXPECT_TRUE(ranges[0].contains("parent"));
  // Parameters of the wrong shape, an array in place of an object, get an empty list and not an
  // error.
  EXPECT_EQ(client.request("textDocument/selectionRange", Json::array()), Json::array());

  // An edit inside the two bytes of "é": the document is reset and the client sees empty diagnostics.
  client.notify("textDocument/didChange", change_params(uri, 0, 16, 16, "x"));
  auto published = client.wait_notification("textDocument/publishDiagnostics");
  EXPECT_EQ(published["diagnostics"], Json::array());
  // The pull must agree with the push: the document that was reset still answers, with nothing to
  // report.
  auto pulled = client.request("textDocument/diagnostic", {{"textDocument", {{"uri", uri}}}});
  EXPECT_EQ(pulled["items"], Json::array());
  client.shutdown();
}

// Reads a file that the client never opens, and follows the progress messages that a client with
// `workDoneProgress` gets while the workspace loads.
TEST(ServerHarness, ClosedFilesArePulledFromDiskAndLoadingShowsProgress) {
  TempDir root;
  root.write("closed.lua", "local x = = 1\n");
  Client client({{"window", {{"workDoneProgress", true}}}}, root);
  // The token has to be created by a request before `$/progress` may use it, so this is awaited
  // first.
  auto create = client.wait_request("window/workDoneProgress/create");
  EXPECT_EQ(create.id, RequestId(0));
  EXPECT_EQ(create.params["token"], "orvane_ls/loading");
  std::vector<std::string> kinds;
  for (int i = 0; i < 3; ++i) {
    auto progress = client.wait_notification("$/progress");
    EXPECT_EQ(progress["token"], "orvane_ls/loading");
    kinds.push_back(progress["value"]["kind"]);
  }
  // The order is part of the check: one `begin`, one `report` and one `end`, all under the same
  // token.
  EXPECT_EQ(kinds, (std::vector<std::string>{"begin", "report", "end"}));
  auto pulled = client.request("textDocument/diagnostic", {{"textDocument", {{"uri", root.uri("closed.lua")}}}});
  EXPECT_FALSE(pulled["items"].empty());
  // A file that doesn't exist is answered with an empty list, not with an error.
  pulled = client.request("textDocument/diagnostic", {{"textDocument", {{"uri", root.uri("missing.lua")}}}});
  EXPECT_EQ(pulled["items"], Json::array());
  client.shutdown();
}

// The client offers no watcher registration and sends no change notification, so the new list can
// only come from the server noticing the write itself.
TEST(ServerHarness, OwnWatcherTriggersARescan) {
  // Tries a watcher first, because the test can't pass on a system where none can be started.
  if (!file_watcher::FileWatcher::start()) GTEST_SKIP() << "no file-system notifications here";
  TempDir root;
  Client client(Json::object(), root);
  // If the file were written earlier, the start-up load could find it and the test would pass
  // without any watcher.
  client.wait_for_loop();  // start-up is over
  // This is valid JSON with a number where an object belongs, so the problem reported is one of
  // content and not of syntax.
  root.write(".orvanerc.json", "{ \"diagnostics\": 5 }\n");
  auto published = client.wait_notification("textDocument/publishDiagnostics");
  EXPECT_EQ(published["uri"], root.uri(".orvanerc.json"));
  EXPECT_FALSE(published["diagnostics"].empty());
  client.shutdown();
}

TEST(ServerHarness, AddedWorkspaceFolderIsScanned) {
  TempDir root, other;
  // Written before the folder is announced, so the scan of the added folder has to find it; no
  // later change points to it.
  other.write(".orvanerc.json", "[1, 2]\n");
  Client client(Json::object(), root);
  client.notify("workspace/didChangeWorkspaceFolders",
                {{"event", {{"added", Json::array({{{"uri", other.uri()}, {"name", "other"}}})},
                            {"removed", Json::array()}}}});
  auto published = client.wait_notification("textDocument/publishDiagnostics");
  EXPECT_EQ(published["uri"], other.uri(".orvanerc.json"));
  EXPECT_EQ(published["diagnostics"].size(), 1u);
  client.shutdown();
}

// A broken settings file must show up both as a diagnostic on the file and as a message to the
// user. The diagnostic goes away once the file is mended.
TEST(ServerHarness, BrokenConfigurationReportedThenWithdrawn) {
  TempDir root;
  root.write(".orvanerc.json", "{\n  \"diagnostics\": {\n    oops\n}\n");
  Client client(Json::object(), root);
  auto published = client.wait_notification("textDocument/publishDiagnostics");
  EXPECT_EQ(published["uri"], root.uri(".orvanerc.json"));
  ASSERT_EQ(published["diagnostics"].size(), 1u);
  EXPECT_EQ(published["diagnostics"][0]["severity"], 1);
  auto shown = client.wait_notification("window/showMessage");
  const std::string text = shown["message"];
  EXPECT_TRUE(text.starts_with("orvane_ls couldn't load .orvanerc.json: ")) << text;
  // The line in the message counts from 1: `oops` is on the third line of the file. Positions in
  // diagnostics count from 0.
  EXPECT_NE(text.find(" (line 3). Until it's fixed, files in the workspace use the default settings."),
            std::string::npos)
      << text;

  root.write(".orvanerc.json", "{}\n");
  // Type 2 means "changed" in the protocol. The file is rewritten first, so that the server reads
  // the mended text when this arrives.
  client.notify("workspace/didChangeWatchedFiles",
                {{"changes", Json::array({{{"uri", root.uri(".orvanerc.json")}, {"type", 2}}})}});
  published = client.wait_notification("textDocument/publishDiagnostics");
  // An empty list is how a server withdraws what it published before; sending nothing would leave
  // the old problem on display.
  EXPECT_EQ(published["diagnostics"], Json::array());
  client.shutdown();
}

// Parses like the server, but blocks while `hold` is set and breaks on texts containing "BOOM".
class ControlledAnalyzer final : public DocumentAnalyzer {
 public:
  // The flags sit behind shared pointers so that the const `analyze` can set them and a test can
  // keep one beyond the analyzer. They are atomic because the test and the analysis use them from
  // different threads.
  std::shared_ptr<std::atomic<bool>> hold = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> entered = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<const DocumentAnalysis> analyze(const fs::path& path, const std::string& text, const workspace::ConfigView* config,
                                                  const workspace::StoreRef& store, const AnalysisPlugins& plugins) const override {
    if (text.find("BOOM") != std::string::npos) platform::invariant_stop("analysis blew up");
    // The block applies to texts containing "SLOW" and no others, so other documents are analysed
    // as usual even while `hold` is set.
    if (text.find("SLOW") != std::string::npos) {
      // Set before the wait: a test that sees `entered` knows the analysis has begun and, with
      // `hold` set, that it stays there.
      entered->store(true);
      while (hold->load()) std::this_thread::sleep_for(1ms);
    }
    return inner_->analyze(path, text, config, store, plugins);
  }

 private:
  std::shared_ptr<const DocumentAnalyzer> inner_ = make_pipeline_analyzer();
};

// A server whose main loop is held inside the analysis of an edit to "a.lua" until released.
struct BusyLoop {
  TempDir root;
  std::shared_ptr<ControlledAnalyzer> analyzer = std::make_shared<ControlledAnalyzer>();
  Client client{Json::object(), root, "test-client", options_with(analyzer)};
  const std::string uri = root.uri("a.lua");

  BusyLoop() {
    // This text has no "SLOW", so the document is analysed normally first and the server knows it
    // before the loop is held.
    client.notify("textDocument/didOpen", open_params(uri, "local alpha = 1\n"));
    client.wait_notification("textDocument/publishDiagnostics");
    // Must come before the edit, or the analysis could run through without stopping.
    analyzer->hold->store(true);
    client.notify("textDocument/didChange", change_params(uri, 0, 0, 0, "-- SLOW\n"));
    while (!analyzer->entered->load()) std::this_thread::sleep_for(1ms);
  }
  // Also on the way out of a failed assertion, so the server can end.
  ~BusyLoop() { release(); }
  void release() { analyzer->hold->store(false); }

  // Static because it is called while the members are still being initialised; it depends on its
  // argument alone.
  static StartOptions options_with(std::shared_ptr<ControlledAnalyzer> analyzer) {
    StartOptions options;
    options.services.analyzer = std::move(analyzer);
    return options;
  }
};

TEST(ServerHarness, SelectionRangesAnsweredWhileTheLoopIsBusy) {
  BusyLoop busy;
  auto& client = busy.client;
  const std::string& uri = busy.uri;
  // The main loop is stuck in the analysis; the selection thread still answers.
  auto ranges = client.request("textDocument/selectionRange",
                               {{"textDocument", {{"uri", uri}}}, {"positions", {{{"line", 1}, {"character", 8}}}}});
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0]["range"]["start"], (Json{{"line", 1}, {"character", 6}}));
  // `shutdown` is answered by the main loop, which has to be free again first.
  busy.release();
  client.shutdown();
}

TEST(ServerHarness, ShutdownQueuedBehindARequestLeavesItUnanswered) {
  BusyLoop busy;
  auto& client = busy.client;
  const std::string& uri = busy.uri;
  // Both wait while the loop is busy, then meet in one batch: only `shutdown` is answered.
  client.notify_request(RequestId(7), "textDocument/hover", {{"textDocument", {{"uri", uri}}}});
  client.notify_request(RequestId(8), "shutdown", nullptr);
  busy.release();
  EXPECT_TRUE(client.wait_response(RequestId(8)).is_null());
  // Looks for a late answer to request 7 after the one to `shutdown`. The loop below looks through
  // the messages already received, where an earlier answer would be.
  for (const auto& m : client.drain_for(100ms)) {
    const auto* r = std::get_if<Response>(&m);
    // `get_if` gives null for other kinds of message and a response may lack an id, so both are
    // checked before the id is read.
    EXPECT_FALSE(r && r->id && *r->id == RequestId(7));
  }
  for (const auto& m : client.seen) {
    const auto* r = std::get_if<Response>(&m);
    EXPECT_FALSE(r && r->id && *r->id == RequestId(7));
  }
}

// A workspace document of a megabyte or more is analysed on a thread of its own: while its
// analysis is held, after the opening and after an edit, the loop answers requests and `shutdown`.
TEST(ServerHarness, LargeDocumentsAreAnalysedOffTheLoop) {
  TempDir root;
  auto analyzer = std::make_shared<ControlledAnalyzer>();
  StartOptions options;
  options.services.analyzer = analyzer;
  Client client(Json::object(), root, "test-client", options);
  // Declared after `client` and so destroyed before it: when an assertion leaves the test early,
  // the held analysis is let go before the client is taken down.
  struct Release {
    std::shared_ptr<std::atomic<bool>> hold;
    ~Release() { hold->store(false); }
  } release{analyzer->hold};
  const std::string uri = root.uri("big.lua");
  std::string text = "-- SLOW\nlocal x = = 1\n";
  // Each filler line has 80 bytes: 3 for the dashes and space, 76 for the letters and 1 for the
  // line break. The text thus passes the limit by less than 80 bytes.
  const std::string filler = "-- " + std::string(76, 'x') + "\n";
  while (text.size() < kOffLoopAnalysisBytes) text += filler;
  const auto held_analysis = [&] {
    while (!analyzer->entered->load()) std::this_thread::sleep_for(1ms);
    // Clears the flag so that the next call waits for a new analysis and doesn't return on the old
    // one.
    analyzer->entered->store(false);
  };

  analyzer->hold->store(true);
  client.notify("textDocument/didOpen", open_params(uri, text));
  held_analysis();
  const Json at = {{"textDocument", {{"uri", uri}}}, {"position", {{"line", 1}, {"character", 6}}}};
  // Hover has nothing to draw on before the first analysis, so it answers null at once and doesn't
  // wait for the held thread.
  EXPECT_TRUE(client.request("textDocument/hover", at).is_null());
  // Nothing is known of the document yet.
  EXPECT_EQ(client.request("textDocument/diagnostic", {{"textDocument", {{"uri", uri}}}})["items"], Json::array());
  // An edit mends line 2 meanwhile: the analysis of the opened text is dropped, the new text's
  // comes after it, and no list ever shows the mended syntax error.
  client.notify("textDocument/didChange", change_params(uri, 1, 0, 13, "local x = 1"));
  analyzer->hold->store(false);
  bool analysed = false;
  // The number of lists isn't fixed, so the test reads until `unused-local` appears, which shows
  // that the mended text has been analysed.
  while (!analysed) {
    const Json published = client.wait_notification("textDocument/publishDiagnostics");
    EXPECT_EQ(published["uri"], uri);
    for (const Json& d : published["diagnostics"]) {
      // Syntax problems have no `code`, so a record without one would be the mended error showing
      // up again.
      EXPECT_TRUE(d.contains("code")) << d;
      analysed = analysed || d.value("code", "") == "unused-local";
    }
  }

  // The analysis of the mended text also contained "SLOW" and has set the flag again. Left set, it
  // would let `held_analysis` return before the next edit is being analysed.
  analyzer->entered->store(false);
  analyzer->hold->store(true);
  client.notify("textDocument/didChange", change_params(uri, 1, 0, 0, "local y = 2\n"));
  held_analysis();
  // The analysis is still held here, so this returns only if `shutdown` doesn't wait for it.
  // `release` lets the thread go afterwards.
  client.shutdown();
}

// An analysis that breaks must cost no more than the findings of that one document: the lists stay
// empty, the user is told which file it was, and the server goes on answering.
TEST(ServerHarness, FailingAnalysisIsIsolatedAndReported) {
  TempDir root;
  StartOptions options;
  options.services.analyzer = std::make_shared<ControlledAnalyzer>();
  Client client(Json::object(), root, "test-client", options);
  const std::string uri = root.uri("boom.lua");
  client.notify("textDocument/didOpen", open_params(uri, "-- BOOM\n"));
  EXPECT_EQ(client.wait_notification("textDocument/publishDiagnostics")["diagnostics"], Json::array());
  // The loop keeps serving and shows the failure once.
  client.wait_for_loop();
  auto shown = client.wait_notification("window/showMessage");
  EXPECT_NE(shown["message"].get<std::string>().find("boom.lua"), std::string::npos) << shown;
  auto pulled = client.request("textDocument/diagnostic", {{"textDocument", {{"uri", uri}}}});
  EXPECT_EQ(pulled["items"], Json::array());
  // An unknown method gets an error as its answer, which also shows that the server still handles
  // requests after the failure.
  auto unknown = client.request("orvane/noSuchMethod", Json::object());
  EXPECT_TRUE(unknown.contains("error"));
  client.shutdown();
}

TEST(ServerHarness, StartUpWarmUpAsksForDiagnosticRefreshOnlyWhenItCan) {
  // Both parts are needed: `refreshSupport` lets the server ask for a refresh, and the
  // `diagnostic` entry says that the client can pull.
  const Json refresh = {{"workspace", {{"diagnostics", {{"refreshSupport", true}}}}},
                        {"textDocument", {{"diagnostic", Json::object()}}}};
  TempDir with_files;
  with_files.write("a.lua", "local x = = 1\n");
  {
    Client client(refresh, with_files);
    auto r = client.wait_request("workspace/diagnostic/refresh");
    EXPECT_TRUE(r.params.is_null());
    client.shutdown();
  }
  // No workspace file, or a client without refresh support: no warm-up, no refresh request.
  TempDir empty;
  struct Case {
    Json capabilities;
    // A pointer, so that the cases share the two directories made above and don't own one.
    const TempDir* root;
  };
  // Each case takes away one condition: the first has the capabilities but no files, the second
  // has files but no capabilities.
  for (const auto& c : {Case{refresh, &empty}, Case{Json::object(), &with_files}}) {
    Client client(c.capabilities, *c.root);
    // Start-up must be over before the absence of a refresh request means anything.
    client.wait_for_loop();
    client.shutdown();
    EXPECT_FALSE(saw_request(client.drain_for(50ms), "workspace/diagnostic/refresh"));
  }
}

TEST(ServerHarness, AClientThatCannotPullGetsItsDiagnosticsPushed) {
  // Refresh support alone: a refresh would ask for a pull this client never makes.
  const Json refresh_only = {{"workspace", {{"diagnostics", {{"refreshSupport", true}}}}}};
  TempDir root;
  root.write("a.lua", "local x = = 1\n");
  Client client(refresh_only, root);
  client.notify("textDocument/didOpen", open_params(root.uri("a.lua"), "local x = = 1\n"));
  // The document is open with a syntax error, and the findings have to arrive without the client
  // asking for them.
  auto published = client.wait_notification("textDocument/publishDiagnostics");
  EXPECT_EQ(published["uri"], root.uri("a.lua"));
  EXPECT_FALSE(published["diagnostics"].empty());
  client.shutdown();
  EXPECT_FALSE(saw_request(client.drain_for(50ms), "workspace/diagnostic/refresh"));
}

// Delays the loading by 100 ms, so that a loop which answered before the stubs were there would be
// caught with `loaded` still false.
class SlowStubs final : public workspace::StubProvider {
 public:
  std::shared_ptr<std::atomic<bool>> loaded = std::make_shared<std::atomic<bool>>(false);
  workspace::StubsResult<workspace::LoadedStubs> load_stubs() const override {
    std::this_thread::sleep_for(100ms);
    // Set after the pause, so true means that the slow part of the loading is over.
    loaded->store(true);
    return workspace::empty_loaded_stubs();
  }
  void materialize_stub_files() const override {}
};

TEST(ServerHarness, StubsAreLoadedBeforeTheLoopAnswers) {
  TempDir root;
  root.write("a.lua", "local a = 1\n");
  auto stubs = std::make_shared<SlowStubs>();
  StartOptions options;
  options.services.stubs = stubs;
  Client client(Json::object(), root, "test-client", options);
  client.wait_for_loop();
  // Read right after the loop's first answer; a loop that didn't wait for the stubs would show
  // false here.
  EXPECT_TRUE(stubs->loaded->load());
  client.shutdown();
}

// Hands out its own store and records which store each analysis was given.
class OwnStubs final : public workspace::StubProvider {
 public:
  // The store is filled while it can still be changed and then handed over as a `StoreRef`. The
  // "StubMarker" entry lets a test recognise these stubs inside a store built on top of them.
  workspace::StoreRef store = [] {
    auto own = std::make_shared<workspace::PreResolvedGlobals>(workspace::PreResolvedGlobals::empty());
    own->alias_string_literals["StubMarker"] = {"stub"};
    return workspace::StoreRef(std::move(own));
  }();
  workspace::StubsResult<workspace::LoadedStubs> load_stubs() const override {
    return workspace::LoadedStubs{{}, store};
  }
  void materialize_stub_files() const override {}
};

class StoreRecordingAnalyzer final : public DocumentAnalyzer {
 public:
  // Guards `stores` between the analyses and the test. The shared pointer lets the const `analyze`
  // lock it.
  std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
  std::shared_ptr<std::vector<workspace::StoreRef>> stores = std::make_shared<std::vector<workspace::StoreRef>>();
  std::shared_ptr<const DocumentAnalysis> analyze(const fs::path& path, const std::string& text, const workspace::ConfigView* config,
                                                  const workspace::StoreRef& store, const AnalysisPlugins& plugins) const override {
    {
      // The inner block ends the lock before the real analysis starts, so analyses don't wait for
      // one another.
      std::lock_guard lock(*mutex);
      stores->push_back(store);
    }
    return inner_->analyze(path, text, config, store, plugins);
  }

 private:
  std::shared_ptr<const DocumentAnalyzer> inner_ = make_pipeline_analyzer();
};

TEST(ServerHarness, AnalysesReadTheLoadedStubStore) {
  TempDir root;
  root.write("closed.lua", "return 1\n");
  auto stubs = std::make_shared<OwnStubs>();
  auto analyzer = std::make_shared<StoreRecordingAnalyzer>();
  StartOptions options;
  options.services.stubs = stubs;
  options.services.analyzer = analyzer;
  Client client(Json::object(), root, "test-client", options);
  client.notify("textDocument/didOpen", open_params(root.uri("a.lua"), "return 2\n"));
  client.wait_notification("textDocument/publishDiagnostics");
  client.request("textDocument/diagnostic", {{"textDocument", {{"uri", root.uri("closed.lua")}}}});
  client.shutdown();
  std::lock_guard lock(*analyzer->mutex);
  // One analysis for the opened document and one for the pulled file. A further one, such as a
  // warm-up, would break the count.
  ASSERT_EQ(analyzer->stores->size(), 2u);
  // One workspace layer over the stubs, carrying the editor's texts and the configuration.
  const workspace::StoreRef& first = analyzer->stores->front();
  for (const auto& store : *analyzer->stores) {
    // Both analyses must have been given the same store, not two that were built alike.
    ASSERT_EQ(store, first);
    EXPECT_TRUE(store->alias_string_literals.contains("StubMarker"));
    EXPECT_TRUE(store->open_texts);
    EXPECT_TRUE(store->config);
  }
  auto open_text = first->open_texts->text_of((root.path / "a.lua").string());
  // a.lua was never written to disk, so this text can only have come from the editor.
  EXPECT_EQ(open_text, std::optional<std::string>("return 2\n"));
}

// Loads every configured plug-in under one code; each run reports one problem on the first word.
class OneProblemPlugins final : public PluginHost {
 public:
  // Counts the runs, including those without paths, which return before any finding is made.
  std::shared_ptr<std::atomic<int>> runs = std::make_shared<std::atomic<int>>(0);
  std::vector<LoadedPlugin> load_plugins(const std::vector<fs::path>& paths, const engine::config::ConfigSet&, bool) const override {
    std::vector<LoadedPlugin> out;
    // The paths aren't opened, so a configured plug-in needs no file on disk. The empty handles do
    // no harm because `run_loaded_plugins` ignores the loaded list.
    for (const auto& path : paths) out.emplace_back("my-check", path, nullptr, server::plugins::LuaRef());
    return out;
  }
  std::vector<PluginDiagnostic> run_loaded_plugins(const std::vector<LoadedPlugin>&, const engine::analysis::FileAnalysis&,
                                                   const std::string&, const std::string&, const std::string&,
                                                   const std::vector<fs::path>& paths) const override {
    ++*runs;
    if (paths.empty()) return {};
    return {PluginDiagnostic{"my-check", "plugin finding", 0, 5, 3}};
  }
};

// Rule findings and plug-in findings must arrive together in one pushed list.
TEST(ServerHarness, OpenedDocumentGetsRuleAndPluginFindingsThroughThePipeline) {
  TempDir root;
  root.write(".orvanerc.json", R"({ "plugins": ["check.lua"] })");
  auto plugins = std::make_shared<OneProblemPlugins>();
  StartOptions options;
  options.services.plugins = plugins;
  Client client(Json::object(), root, "test-client", options);
  // The plug-in's code is known to the directive check.
  const std::string text = "local unused = 1\n---@diagnostic disable-next-line: my-check\nmissing()\n";
  client.notify("textDocument/didOpen", open_params(root.uri("a.lua"), text));
  auto pushed = client.wait_notification("textDocument/publishDiagnostics");
  EXPECT_EQ(codes_and_lines(pushed["diagnostics"]),
            (std::vector<std::pair<std::string, int>>{{"undefined-global", 2}, {"unused-local", 0}, {"my-check", 0}}));
  EXPECT_EQ(plugins->runs->load(), 1);
  client.shutdown();
}

// Calls the handshake functions directly, without a server, on parameters that are partly
// malformed.
TEST(Handshake, ReadsFlagsEncodingAndRoots) {
  Json params = {{"rootUri", "not a uri"},
                 {"workspaceFolders", Json::array({{{"name", "x"}}, {{"uri", 5}}, {{"uri", "file:///a/b"}}})},
                 {"capabilities",
                  {{"general", {{"positionEncodings", {"utf-16", "utf-8"}}}},
                   {"window", {{"workDoneProgress", true}}},
                   {"workspace", {{"diagnostics", {{"refreshSupport", true}}}}},
                   {"textDocument", {{"diagnostic", Json::object()}}}}},
                 {"clientInfo", {{"name", "my nvim"}}}};
  // Repair comes before reading: the bad `rootUri` becomes null, and the two folders without a
  // string `uri` are dropped, which leaves one of three.
  repair_initialize_params(params);
  EXPECT_TRUE(params["rootUri"].is_null());
  EXPECT_EQ(params["workspaceFolders"].size(), 1u);
  auto s = read_initialize_settings(params);
  ASSERT_TRUE(s);
  // The client lists UTF-16 first, yet UTF-8 is chosen because it is offered at all.
  EXPECT_TRUE(s->utf8_positions);
  EXPECT_TRUE(s->flags.work_done_progress);
  EXPECT_TRUE(s->flags.diagnostic_refresh);
  EXPECT_TRUE(s->workspace_diagnostics);  // "nvim" is not "neovim"
  // Refresh support is of no use to a client that cannot pull.
  for (Json pull : {Json(nullptr), Json(true)}) {
    // A copy, so that the change made in one pass doesn't carry over into the next.
    Json without = params;
    if (pull.is_null()) {
      without["capabilities"].erase("textDocument");
    } else {
      without["capabilities"]["textDocument"]["diagnostic"] = pull;
    }
    EXPECT_FALSE(read_initialize_settings(without)->flags.diagnostic_refresh) << pull.dump();
  }

  Json upper = {{"capabilities", {{"general", {{"positionEncodings", {"UTF-8"}}}}}}};
  // The name is compared with regard to case, so "UTF-8" isn't taken as "utf-8".
  EXPECT_FALSE(read_initialize_settings(upper)->utf8_positions);
  // Parameters that aren't an object give no settings at all, while an object without most of its
  // fields, as above, is still read.
  EXPECT_FALSE(read_initialize_settings(Json::array()));

  std::vector<fs::path> folders = {"/a", "/a/b", "/c", "/a"};
  // `/a/b` goes because it lies below `/a`. Equal roots aren't nested in each other, so both `/a`
  // entries stay, in their given order.
  EXPECT_EQ(drop_nested_roots(folders), (std::vector<fs::path>{"/a", "/c", "/a"}));
}

}  // namespace
}  // namespace orvane::server::lsp
