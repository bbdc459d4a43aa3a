// Rule findings as protocol records under the file's configuration.
#include "server/lsp/analysis_diagnostics.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "server/lsp/uri.hpp"
#include "support/temp_dir.hpp"

namespace orvane::server::lsp {
namespace {

namespace fs = std::filesystem;

// (code, severity) of each record, in order.
std::vector<std::pair<std::string, int>> codes_and_severities(const Json& records) {
  std::vector<std::pair<std::string, int>> out;
  // A record without a code is listed as "syntax". Severity has no such default, so each record
  // must carry one.
  for (const auto& r : records) out.emplace_back(r.value("code", "syntax"), r["severity"].get<int>());
  return out;
}

TEST(AnalysisDiagnostics, ConfigurationDecidesWhichFindingsShowAndHow) {
  test::TempDir dir;
  const fs::path root = dir.path() / "addon";
  dir.write("addon/.orvanerc.json", R"({
  "diagnostics": {
    "enable": ["unknown-local-type"],
    "disable": ["unused-local"],
    "severity": { "undefined-global": "hint" }
  },
  "library": ["Libs"]
})");
  // The loader reads the configuration from disk, so the file has to be written first. Only the
  // addon folder is a root, which leaves a.lua beside it outside every root.
  workspace::WorkspaceScan scan;
  scan.folders = {root};
  const auto project = workspace::make_project_config_loader()->load(scan, nullptr);

  // An undefined global (warning), an unused local (hint) and a local of unknown type (off by default).
  const std::string text = "local v = x.Foo\n";
  struct Case {
    const char* name;
    const workspace::ConfigView* config;
    fs::path path;
    std::vector<std::pair<std::string, int>> expected;
  };
  // In the protocol 2 is a warning and 4 a hint. Under the configured root, undefined-global drops
  // from 2 to 4, unused-local goes away and unknown-local-type appears. The library file has the
  // same text but yields no records.
  const Case cases[] = {
      {"no configuration", nullptr, root / "a.lua", {{"undefined-global", 2}, {"unused-local", 4}}},
      {"outside every root", project.get(), dir.path() / "a.lua", {{"undefined-global", 2}, {"unused-local", 4}}},
      {"configured root", project.get(), root / "a.lua", {{"unknown-local-type", 4}, {"undefined-global", 4}}},
      {"library file", project.get(), root / "Libs" / "a.lua", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto analysis = make_pipeline_analyzer()->analyze(c.path, text, c.config, nullptr, AnalysisPlugins{});
    const auto uri = path_to_file_uri(c.path.string());
    ASSERT_TRUE(uri);
    // The configuration is needed here as well as in the analysis, and it must be the same one for
    // both.
    auto records = analysis_protocol_diagnostics(c.config, c.path, *uri, text, *analysis);
    EXPECT_EQ(codes_and_severities(records), c.expected) << records.dump();
  }
}

}  // namespace
}  // namespace orvane::server::lsp
