// The server's document analyzer: which settings and store an analysis runs with.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "server/lsp/seams/document_analyzer.hpp"
#include "server/lsp/uri.hpp"
#include "support/temp_dir.hpp"

namespace orvane::server::lsp {
namespace {

namespace fs = std::filesystem;

// A view that keeps the default answers, so it has no settings for the analysis.
class BareView final : public workspace::ConfigView {
 public:
  std::set<std::string> disabled_codes_for(const fs::path&) const override { return {}; }
  std::map<std::string, std::uint32_t> severity_overrides_for(const fs::path&) const override { return {}; }
  bool is_excluded_path(const fs::path&) const override { return false; }
  std::vector<fs::path> plugin_paths() const override { return {}; }
  const std::vector<workspace::ConfigFileReport>& reports() const override { return none_; }

 private:
  // reports() returns a reference, so the empty list has to be a member that lives as long as the
  // view; a temporary would dangle.
  std::vector<workspace::ConfigFileReport> none_;
};

// Keeps the analyzer's order and drops message, end and severity, so a comparison with the result
// depends on the order but not on those fields.
std::vector<std::pair<std::string, std::uint64_t>> codes_and_starts(const DocumentAnalysis& analysis) {
  std::vector<std::pair<std::string, std::uint64_t>> out;
  for (const auto& d : analysis.diagnostics) out.emplace_back(std::string(d.code), d.start);
  return out;
}

TEST(PipelineAnalyzer, SettingsComeFromTheFilesRootAndDefaultsElsewhere) {
  test::TempDir dir;
  const fs::path root = dir.path() / "addon";
  dir.write("addon/.orvanerc.json", R"({ "globals": { "read": ["KnownGlobal"] }, "diagnostics": { "disable": ["unused-local"] } })");
  workspace::WorkspaceScan scan;
  scan.folders = {root};
  // The cases below hold only raw pointers to this configuration and to the bare view, so both
  // have to stay alive until the loop ends.
  const auto project = workspace::make_project_config_loader()->load(scan, nullptr);
  const BareView bare;

  // "KnownGlobal" starts at byte 17, "local" at 0 ("unused" at 6).
  const std::string text = "local unused = 1\nKnownGlobal()\n";
  // The expected lists name the undefined global at 17 before the unused local at 6: the
  // analyzer's list is not sorted by offset, and swapping the two would fail the comparison.
  const std::pair<std::string, std::uint64_t> undefined{"undefined-global", 17}, unused{"unused-local", 6};
  struct Case {
    const char* name;
    fs::path path;
    const workspace::ConfigView* config;
    workspace::StoreRef store;
    std::vector<std::pair<std::string, std::uint64_t>> expected;
  };
  // Only the first case joins a path under the root with the loaded view. The others change the
  // path or the view, so each shows one way in which the read list no longer applies.
  const Case cases[] = {
      // The root's read list makes the name known; disabled codes are still reported here,
      // since configuration filters the records only when they are rendered.
      {"configured file", root / "a.lua", project.get(), workspace::empty_store(), {unused}},
      {"file outside every root", dir.path() / "other.lua", project.get(), workspace::empty_store(), {undefined, unused}},
      {"document without a file", fs::path(), project.get(), workspace::empty_store(), {undefined, unused}},
      {"no configuration loaded", root / "a.lua", nullptr, nullptr, {undefined, unused}},
      {"view without settings", root / "a.lua", &bare, workspace::empty_store(), {undefined, unused}},
  };
  // One analyzer serves all the cases, the configured one first, so a read list carried over from
  // it would show as a missing undefined-global in the next case.
  const auto analyzer = make_pipeline_analyzer();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto analysis = analyzer->analyze(c.path, text, c.config, c.store, AnalysisPlugins{});
    // The assertion leaves the test here, before the next line could dereference a null tree.
    ASSERT_TRUE(analysis->tree);
    EXPECT_EQ(analysis->tree->source(), text);
    EXPECT_EQ(codes_and_starts(*analysis), c.expected);
  }
}

// The doubled equals sign breaks the second line, yet the directive above it must survive. The
// empty path and the null configuration and store show that neither result depends on them.
TEST(PipelineAnalyzer, KeepsTheDirectivesAndTheSyntaxErrors) {
  const std::string text = "---@diagnostic disable-next-line: undefined-global\nlocal x = = 1\n";
  auto analysis = make_pipeline_analyzer()->analyze(fs::path(), text, nullptr, nullptr, AnalysisPlugins{});
  ASSERT_EQ(analysis->directives.size(), 1u);
  EXPECT_EQ(analysis->directives[0].codes, std::vector<std::string>{"undefined-global"});
  EXPECT_FALSE(analysis->tree->errors().empty());
}

// Records every run and reports one diagnostic per run.
class RecordingPluginHost final : public PluginHost {
 public:
  // Owns copies of the arguments, because the host gets references and the test reads them after
  // analyze() has returned.
  struct Run {
    std::string text, uri, file_name;
    std::vector<fs::path> plugin_paths;
    std::vector<std::string> analysis_codes;
  };
  // The interface makes run_loaded_plugins const, so the log has to be mutable to be written from
  // it.
  mutable std::vector<Run> runs;
  std::vector<LoadedPlugin> load_plugins(const std::vector<fs::path>&, const engine::config::ConfigSet&, bool) const override { return {}; }
  std::vector<PluginDiagnostic> run_loaded_plugins(const std::vector<LoadedPlugin>&,
                                                   const engine::analysis::FileAnalysis& analysis,
                                                   const std::string& text, const std::string& uri,
                                                   const std::string& file_name,
                                                   const std::vector<fs::path>& plugin_paths) const override {
    // The values fill Run by position. The first three are all strings, so a swapped pair would
    // still compile and only fail in the expectations.
    runs.push_back({text, uri, file_name, plugin_paths, analysis.plugin_codes});
    // Bytes 0 to 5 with severity 2. Since every call returns a record, an empty plug-in list in a
    // test means that the host was not called.
    return {PluginDiagnostic{"my-check", "seen", 0, 5, 2}};
  }
};

TEST(PipelineAnalyzer, KeepsTheFileAnalysisItsCodesAndWhatItRead) {
  const std::string text = "---@diagnostic disable-next-line: my-check\nlocal x = 1\nreturn x\n";
  // The handle is kept because the check below compares shared pointers, that is addresses: an
  // equal copy of the store would not pass.
  const workspace::StoreRef store = std::make_shared<const workspace::PreResolvedGlobals>(workspace::PreResolvedGlobals::empty());
  auto analysis = make_pipeline_analyzer()->analyze(fs::path("/w/a.lua"), text, nullptr, store,
                                                    AnalysisPlugins{{"my-check"}});
  ASSERT_TRUE(analysis->file);
  EXPECT_EQ(analysis->file->shared, store);
  EXPECT_EQ(analysis->file->plugin_codes, std::vector<std::string>{"my-check"});
  // The plug-in's code is known, so its directive is no unknown code.
  for (const auto& d : analysis->diagnostics) EXPECT_NE(d.code, "unknown-diag-code");
  // A file on its own reads no other file.
  EXPECT_TRUE(analysis->files_read.empty());
  // Off the main loop no plug-in runs.
  EXPECT_TRUE(analysis->plugin_diagnostics.empty());

  // The same text without the code must give the warning. This proves that the loop above passes
  // because the code was known, not because directives went unchecked.
  auto without_codes = make_pipeline_analyzer()->analyze(fs::path("/w/a.lua"), text, nullptr, store, AnalysisPlugins{});
  bool unknown = false;
  for (const auto& d : without_codes->diagnostics) unknown = unknown || d.code == "unknown-diag-code";
  EXPECT_TRUE(unknown);
}

TEST(PipelineAnalyzer, RunsThePluginsOncePerAnalysisWithTheFilesPluginList) {
  test::TempDir dir;
  const fs::path root = dir.path() / "addon";
  dir.write("addon/.orvanerc.json", R"({ "plugins": ["check.lua"] })");
  workspace::WorkspaceScan scan;
  scan.folders = {root};
  const auto project = workspace::make_project_config_loader()->load(scan, nullptr);
  RecordingPluginHost host;
  std::vector<LoadedPlugin> loaded;
  loaded.emplace_back("my-check", root / "check.lua", nullptr, server::plugins::LuaRef());
  // Holds the addresses of the host and the list, so both must outlive every analysis that uses
  // this value.
  AnalysisPlugins plugins{{"my-check"}, &host, &loaded};
  const fs::path file = root / "a.lua";

  auto analysis = make_pipeline_analyzer()->analyze(file, "return 1\n", project.get(), workspace::empty_store(), plugins);
  ASSERT_EQ(host.runs.size(), 1u);
  // Refers into the host's vector, so it is valid only until another run is recorded; the later
  // analysis must not record one.
  const auto& run = host.runs[0];
  EXPECT_EQ(run.text, "return 1\n");
  EXPECT_EQ(run.uri, *path_to_file_uri(file.string()));
  EXPECT_EQ(run.file_name, "a.lua");
  // The configuration says just "check.lua"; the host is given the path joined to the root that
  // holds the configuration.
  EXPECT_EQ(run.plugin_paths, std::vector<fs::path>{root / "check.lua"});
  EXPECT_EQ(run.analysis_codes, std::vector<std::string>{"my-check"});
  ASSERT_EQ(analysis->plugin_diagnostics.size(), 1u);
  EXPECT_EQ(analysis->plugin_diagnostics[0].code, "my-check");

  // Nothing loaded at start-up: the host is not asked.
  plugins.loaded = nullptr;
  EXPECT_TRUE(make_pipeline_analyzer()->analyze(file, "return 1\n", project.get(), workspace::empty_store(), plugins)
                  ->plugin_diagnostics.empty());
  // The count is still 1, so the empty result above comes from skipping the host and not from a
  // run that found nothing.
  EXPECT_EQ(host.runs.size(), 1u);
}

}  // namespace
}  // namespace orvane::server::lsp
