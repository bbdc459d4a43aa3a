// The server's document analyzer: which settings and store an analysis runs with.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "server/lsp/seams/document_analyzer.hpp"
#include "support/temp_dir.hpp"

namespace orvane::server::lsp {
namespace {

namespace fs = std::filesystem;

// A view that keeps the default answers, so it has no settings for the analysis.
class BareView final : public ConfigView {
 public:
  std::set<std::string> disabled_codes_for(const fs::path&) const override { return {}; }
  std::map<std::string, std::uint32_t> severity_overrides_for(const fs::path&) const override { return {}; }
  bool is_excluded_path(const fs::path&) const override { return false; }
  std::vector<fs::path> plugin_paths() const override { return {}; }
  const std::vector<ConfigFileReport>& reports() const override { return none_; }

 private:
  std::vector<ConfigFileReport> none_;
};

std::vector<std::pair<std::string, std::uint64_t>> codes_and_starts(const DocumentAnalysis& analysis) {
  std::vector<std::pair<std::string, std::uint64_t>> out;
  for (const auto& d : analysis.diagnostics) out.emplace_back(std::string(d.code), d.start);
  return out;
}

TEST(PipelineAnalyzer, SettingsComeFromTheFilesRootAndDefaultsElsewhere) {
  test::TempDir dir;
  const fs::path root = dir.path() / "addon";
  dir.write("addon/.orvanerc.json", R"({ "globals": { "read": ["KnownGlobal"] }, "diagnostics": { "disable": ["unused-local"] } })");
  WorkspaceScan scan;
  scan.folders = {root};
  const auto project = make_project_config_loader()->load(scan, nullptr);
  const BareView bare;

  // "KnownGlobal" starts at byte 17, "local" at 0 ("unused" at 6).
  const std::string text = "local unused = 1\nKnownGlobal()\n";
  const std::pair<std::string, std::uint64_t> undefined{"undefined-global", 17}, unused{"unused-local", 6};
  struct Case {
    const char* name;
    fs::path path;
    const ConfigView* config;
    StoreRef store;
    std::vector<std::pair<std::string, std::uint64_t>> expected;
  };
  const Case cases[] = {
      // The root's read list makes the name known; disabled codes are still reported here,
      // since configuration filters the records only when they are rendered.
      {"configured file", root / "a.lua", project.get(), empty_store(), {unused}},
      {"file outside every root", dir.path() / "other.lua", project.get(), empty_store(), {undefined, unused}},
      {"document without a file", fs::path(), project.get(), empty_store(), {undefined, unused}},
      {"no configuration loaded", root / "a.lua", nullptr, nullptr, {undefined, unused}},
      {"view without settings", root / "a.lua", &bare, empty_store(), {undefined, unused}},
  };
  const auto analyzer = make_pipeline_analyzer();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto analysis = analyzer->analyze(c.path, text, c.config, c.store);
    ASSERT_TRUE(analysis->tree);
    EXPECT_EQ(analysis->tree->source(), text);
    EXPECT_EQ(codes_and_starts(*analysis), c.expected);
  }
}

TEST(PipelineAnalyzer, KeepsTheDirectivesAndTheSyntaxErrors) {
  const std::string text = "---@diagnostic disable-next-line: undefined-global\nlocal x = = 1\n";
  auto analysis = make_pipeline_analyzer()->analyze(fs::path(), text, nullptr, nullptr);
  ASSERT_EQ(analysis->directives.size(), 1u);
  EXPECT_EQ(analysis->directives[0].codes, std::vector<std::string>{"undefined-global"});
  EXPECT_FALSE(analysis->tree->errors().empty());
}

}  // namespace
}  // namespace orvane::server::lsp
