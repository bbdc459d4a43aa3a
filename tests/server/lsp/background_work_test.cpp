// Work beside the main loop: warm-up progress, workspace diagnostics from the warm cache,
// definition files analysed off the loop, and declaration changes that reach other documents.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>

#include "harness_client.hpp"
#include "engine/pre_globals/blob/stub_files_on_disk.hpp"
#include "server/lsp/stub_paths.hpp"

namespace orvane::server::lsp {
namespace {

using namespace harness;

const Json kRefresh = {{"workspace", {{"diagnostics", {{"refreshSupport", true}}}}},
                       {"textDocument", {{"diagnostic", Json::object()}}}};

// The `$/progress` values of one token, in order, from the messages seen.
std::vector<Json> progress_of(const std::vector<Message>& messages, const Json& token) {
  std::vector<Json> values;
  for (const auto& m : messages) {
    const auto* n = std::get_if<Notification>(&m);
    if (n && n->method == "$/progress" && n->params["token"] == token) values.push_back(n->params["value"]);
  }
  return values;
}

TEST(BackgroundWork, WarmUpShowsCheckingDiagnosticsUntilItReportsBack) {
  TempDir root;
  root.write("a.lua", "local a = 1\n");
  root.write("b.lua", "local b = 2\n");
  Json caps = kRefresh;
  caps["window"] = {{"workDoneProgress", true}};
  Client client(caps, root);
  auto create = client.wait_request("window/workDoneProgress/create");
  while (create.params["token"] == "orvane_ls/loading") create = client.wait_request("window/workDoneProgress/create");
  const Json token = create.params["token"];
  client.wait_request("workspace/diagnostic/refresh");
  client.shutdown();
  auto values = progress_of(client.drain_for(50ms), token);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0]["kind"], "begin");
  EXPECT_EQ(values[0]["title"], "orvane_ls: Checking diagnostics");
  EXPECT_EQ(values[0]["message"], "2 files");
  EXPECT_EQ(values[1], (Json{{"kind", "end"}, {"message", "Ready"}}));
}

std::map<std::string, Json> reports_by_uri(const Json& answer) {
  std::map<std::string, Json> out;
  for (const auto& report : answer["items"]) {
    EXPECT_EQ(report["kind"], "full");
    EXPECT_TRUE(report["version"].is_null());
    EXPECT_FALSE(report.contains("resultId"));
    out[report["uri"].get<std::string>()] = report["items"];
  }
  return out;
}

TEST(BackgroundWork, WorkspaceDiagnosticsComeFromTheWarmCacheAndLeaveOpenFilesOut) {
  TempDir root;
  root.write("bad.lua", "local x = = 1\n");
  root.write("good.lua", "local y = 2\nreturn y\n");
  // No refresh support: the loop starts no warm-up of its own; the first request asks for one.
  StartOptions options;
  options.loop.debounce = 300ms;  // the unanalysed close below must beat the quiet period
  Client client(Json::object(), root, "test-client", options);
  auto first = client.request("workspace/diagnostic", {{"previousResultIds", Json::array()}});
  EXPECT_EQ(first["items"], Json::array());
  std::map<std::string, Json> reports;
  for (int attempt = 0; attempt < 200 && reports.empty(); ++attempt) {
    std::this_thread::sleep_for(10ms);
    reports = reports_by_uri(client.request("workspace/diagnostic", {{"previousResultIds", Json::array()}}));
  }
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_FALSE(reports[root.uri("bad.lua")].empty());
  EXPECT_EQ(reports[root.uri("good.lua")], Json::array());

  // An open file is left to the document pulls.
  const std::string good = root.uri("good.lua"), bad = root.uri("bad.lua");
  client.notify("textDocument/didOpen", open_params(good, "local y = 2\nreturn y\n"));
  reports = reports_by_uri(client.request("workspace/diagnostic", {{"previousResultIds", Json::array()}}));
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_TRUE(reports.contains(bad));

  // Closed after its analysis: the file keeps the list of its last analysed text.
  client.notify("textDocument/didChange", change_params(good, 0, 0, 0, "local = "));
  client.wait_notification("textDocument/publishDiagnostics");  // at open
  client.wait_notification("textDocument/publishDiagnostics");  // shifted at once
  EXPECT_FALSE(client.wait_notification("textDocument/publishDiagnostics")["diagnostics"].empty());
  client.notify("textDocument/didClose", {{"textDocument", {{"uri", good}}}});
  // Closed with unanalysed edits: the file on disk counts, not the editor's text.
  client.notify("textDocument/didOpen", open_params(bad, "local x = = 1\n"));
  client.notify("textDocument/didChange", change_params(bad, 0, 0, 13, "local x = 1"));
  client.notify("textDocument/didClose", {{"textDocument", {{"uri", bad}}}});
  reports = reports_by_uri(client.request("workspace/diagnostic", {{"previousResultIds", Json::array()}}));
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_FALSE(reports[good].empty());
  EXPECT_FALSE(reports[bad].empty());
  client.shutdown();
}

// Points the stub folder at a temporary folder for one test.
struct StubFolderOverride {
  explicit StubFolderOverride(const fs::path& folder) { ::setenv("ORVANE_LS_STUB_DIR", folder.c_str(), 1); }
  ~StubFolderOverride() { ::unsetenv("ORVANE_LS_STUB_DIR"); }
};

TEST(BackgroundWork, DefinitionFilesOutsideTheWorkspaceAreAnalysedOffTheLoop) {
  TempDir root;
  TempDir elsewhere;
  StubFolderOverride stubs(elsewhere.path / "stubs");
  Client client(Json::object(), root);

  // A meta file outside the workspace gets its diagnostics once the background analysis is back.
  const std::string meta = elsewhere.uri("api.lua");
  client.notify("textDocument/didOpen", open_params(meta, "-- generated\n---@meta\nlocal = 1\n"));
  auto published = client.wait_notification("textDocument/publishDiagnostics");
  EXPECT_EQ(published["uri"], meta);
  EXPECT_FALSE(published["diagnostics"].empty());

  // A stub file is analysed too, but never published.
  const std::string stub = *path_to_file_uri((engine::pre_globals::blob::stub_materialize_dir() / "Frame.lua").string());
  client.notify("textDocument/didOpen", open_params(stub, "local = 1\n"));
  auto pulled = client.request("textDocument/diagnostic", {{"textDocument", {{"uri", stub}}}});
  for (int attempt = 0; attempt < 200 && pulled["items"].empty(); ++attempt) {
    std::this_thread::sleep_for(5ms);
    pulled = client.request("textDocument/diagnostic", {{"textDocument", {{"uri", stub}}}});
  }
  EXPECT_FALSE(pulled["items"].empty());
  for (const auto& m : client.drain_for(100ms)) {
    const auto* n = std::get_if<Notification>(&m);
    EXPECT_FALSE(n && n->method == "textDocument/publishDiagnostics" && n->params["uri"] == stub);
  }

  // The marker on the sixth line does not count: an ordinary document, analysed at once.
  const std::string late = elsewhere.uri("late.lua");
  client.notify("textDocument/didOpen", open_params(late, "\n\n\n\n\n---@meta\nlocal = 1\n"));
  EXPECT_EQ(client.wait_notification("textDocument/publishDiagnostics")["uri"], late);
  client.shutdown();
}

TEST(StubPaths, MetaMarkerInTheFirstFiveLines) {
  struct Case {
    const char* text;
    bool meta;
  };
  for (const auto& c : {Case{"---@meta\n", true}, Case{"  ---@meta  \r\nlocal a\n", true},
                        Case{"\n\n\n\n---@meta Lib\n", true}, Case{"\n\n\n\n\n---@meta\n", false},
                        Case{"---@metadata\n", false}, Case{"-- ---@meta\n", false}, Case{"", false},
                        Case{"\n\t---@meta\t\n", true}, Case{"---@meta\tlib\n", false}}) {
    EXPECT_EQ(is_meta_text(c.text), c.meta) << c.text;
  }
}

TEST(StubPaths, FilesInTheStubFoldersAsWrittenOrThroughLinks) {
  TempDir elsewhere;
  StubFolderOverride stubs(elsewhere.path / "stubs");
  const fs::path version = engine::pre_globals::blob::stub_materialize_dir();
  EXPECT_TRUE(is_stub_path(*path_to_file_uri((version / "vendor/Frame.lua").string())));
  EXPECT_TRUE(is_stub_path(*path_to_file_uri(std::string(ORVANE_SOURCE_DIR) + "/stubs/overrides/x.lua")));
  // A file reached through a link to the version folder counts once resolved.
  fs::create_directories(version / "vendor");
  std::ofstream(version / "vendor/Frame.lua") << "-- stub\n";
  fs::create_directory_symlink(version, elsewhere.path / "link");
  EXPECT_TRUE(is_stub_path(elsewhere.uri("link/vendor/Frame.lua")));
  EXPECT_FALSE(is_stub_path(elsewhere.uri("link/vendor/Missing.lua")));
  EXPECT_FALSE(is_stub_path(elsewhere.uri("api.lua")));
  EXPECT_FALSE(is_stub_path("untitled:Untitled-1"));
}

// Declarations of any text that mentions "CHANGED" count as changed.
class ChangingUpkeep final : public WorkspaceUpkeep {
 public:
  std::shared_ptr<std::atomic<int>> updates = std::make_shared<std::atomic<int>>(0);
  void apply_display_refresh(DisplayRefreshResult, OpenDocuments&, ServerState&, const ClientFlags&) const override {}
  void spawn_display_refresh(ServerState&, platform::Sender<DisplayRefreshResult>,
                             platform::Sender<std::monostate>) const override {}
  void collect_open_document_references(const OpenDocuments&, ServerState&) const override {}
  void spawn_crossfile_check(ServerState&, platform::Sender<CrossFileResult>,
                             platform::Sender<std::monostate>) const override {}
  bool apply_crossfile_result(ServerState&, CrossFileResult) const override { return false; }
  void apply_warm_crossfile(ServerState&, std::any) const override {}
  std::set<std::string> affected_names(const ServerState&, std::set<std::string> changed) const override {
    return changed;
  }
  std::shared_ptr<const workspace::PreResolvedGlobals> build_workspace_globals(const ServerState&) const override {
    return workspace::empty_store();
  }
  IndexUpdate update_open_file(ServerState& state, const std::filesystem::path&,
                               const DocumentAnalysis& analysis) const override {
    ++*updates;
    if (analysis.tree->source().find("CHANGED") == std::string::npos) return {};
    state.rebuild_workspace_globals();
    return {true, workspace::WarmScope::incremental({"Addon"})};
  }
};

class CountingAnalyzer final : public DocumentAnalyzer {
 public:
  std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
  std::shared_ptr<std::map<std::string, int>> runs = std::make_shared<std::map<std::string, int>>();
  std::shared_ptr<const DocumentAnalysis> analyze(const fs::path& path, const std::string& text, const workspace::ConfigView* config,
                                                  const workspace::StoreRef& store, const AnalysisPlugins& plugins) const override {
    {
      std::lock_guard lock(*mutex);
      ++(*runs)[path.filename().string()];
    }
    return inner_->analyze(path, text, config, store, plugins);
  }
  int count(const std::string& name) const {
    std::lock_guard lock(*mutex);
    auto it = runs->find(name);
    return it == runs->end() ? 0 : it->second;
  }

 private:
  std::shared_ptr<const DocumentAnalyzer> inner_ = make_pipeline_analyzer();
};

TEST(BackgroundWork, ChangedDeclarationsReanalyseOtherDocumentsAndStartOneWarmUp) {
  TempDir root;
  root.write("a.lua", "local a = 1\n");
  root.write("b.lua", "local b = Addon\n");
  root.write("c.lua", "local c = 3\n");
  auto upkeep = std::make_shared<ChangingUpkeep>();
  auto analyzer = std::make_shared<CountingAnalyzer>();
  StartOptions options;
  options.services.upkeep = upkeep;
  options.services.analyzer = analyzer;
  Client client(kRefresh, root, "test-client", options);
  client.wait_request("workspace/diagnostic/refresh");  // the start-up warm-up is back
  const std::string a = root.uri("a.lua"), b = root.uri("b.lua");
  client.notify("textDocument/didOpen", open_params(a, "local a = 1\n"));
  client.notify("textDocument/didOpen", open_params(b, "local b = Addon\n"));
  client.wait_for_loop();
  const int a_before = analyzer->count("a.lua");
  const int b_before = analyzer->count("b.lua");
  const int c_before = analyzer->count("c.lua");

  client.notify("textDocument/didChange", change_params(a, 0, 0, 0, "-- CHANGED\n"));
  // A refresh for the edit; the one for the warm-up the declaration change started may be
  // folded into it when the warm-up ends while the loop is still debouncing.
  client.wait_request("workspace/diagnostic/refresh");
  for (int attempt = 0; attempt < 2000 && analyzer->count("b.lua") < b_before + 2; ++attempt) {
    std::this_thread::sleep_for(5ms);
  }
  // b was marked dirty and analysed again in the next phase, and the warm-up analysed it again
  // because it names the changed "Addon"; a and c do not, so the warm-up kept their lists.
  EXPECT_EQ(analyzer->count("b.lua"), b_before + 2);
  EXPECT_EQ(analyzer->count("a.lua"), a_before + 1);
  EXPECT_EQ(analyzer->count("c.lua"), c_before);
  client.shutdown();
}

TEST(BackgroundWork, UnreadableWorkspaceFileIsShownOnceAtStartUp) {
  TempDir root;
  root.write("good.lua", "local a = 1\n");
  root.write("wide.lua", std::string("\xFF\xFE" "l\0o\0c\0a\0l\0", 12));
  Client client(Json::object(), root);
  auto shown = client.wait_notification("window/showMessage");
  EXPECT_EQ(shown["type"], 2);
  const std::string text = shown["message"].get<std::string>();
  EXPECT_NE(text.find("wide.lua"), std::string::npos) << text;
  EXPECT_EQ(text.find("good.lua"), std::string::npos) << text;
  client.shutdown();
  for (const auto& m : client.drain_for(50ms)) {
    const auto* n = std::get_if<Notification>(&m);
    EXPECT_FALSE(n && n->method == "window/showMessage") << n->params;
  }
}

}  // namespace
}  // namespace orvane::server::lsp
