// Workspace membership and configuration filters over a real workspace with a
// `.orvanerc.json` carrying "ignore" and "library" entries.
#include "server/lsp/workspace_membership.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <unistd.h>

#include "workspace/config/config_source.hpp"
#include "server/lsp/uri.hpp"

namespace orvane::server::lsp {
namespace {

namespace fs = std::filesystem;

// base/ws holds the configuration; base/shared is a library folder outside it;
// base/wsx is a sibling whose name begins with the root's name.
struct MembershipFolders {
  fs::path base = fs::temp_directory_path() / ("orvane_membership_" + std::to_string(::getpid()));
  fs::path ws = base / "ws";
  std::shared_ptr<const workspace::ConfigView> config;

  MembershipFolders() {
    fs::create_directories(ws);
    fs::create_directories(base / "shared");
    std::ofstream(ws / ".orvanerc.json") << R"({
  "ignore": ["vendor/**", "gen", "config/**"],
  "library": ["vendor/libs", "../shared", ")" + (ws / "gen" / "keep").string() + R"("]
})";
    workspace::WorkspaceScan scan;
    scan.folders = {ws};
    config = workspace::make_project_config_loader()->load(scan, nullptr);
  }
  ~MembershipFolders() {
    std::error_code ec;
    fs::remove_all(base, ec);
  }
  fs::path path(const std::string& rel) const { return base / rel; }
  std::string uri(const std::string& rel) const { return *path_to_file_uri(path(rel).string()); }
};

TEST(WorkspaceMembership, LoadedConfigurationHasItsRules) {
  MembershipFolders w;
  ASSERT_EQ(w.config->reports().size(), 1u);
  EXPECT_FALSE(w.config->reports()[0].load_error.has_value());
  EXPECT_EQ(w.config->external_library_paths(), (std::vector<fs::path>{w.path("shared"), w.path("ws/gen/keep")}));
}

TEST(WorkspaceMembership, UriFilters) {
  MembershipFolders w;
  struct Case {
    std::string uri;
    bool passes;
    bool excluded_document;
  } cases[] = {
      {"untitled:Untitled-1", false, false},
      {"https://example.com/ws/a.lua", false, false},
      {w.uri("ws/src/a.lua"), true, false},
      {w.uri("ws/vendor/other/a.lua"), false, true},
      // Excluded, but a root-relative library pattern claims it back.
      {w.uri("ws/vendor/libs/a.lua"), true, true},
      {w.uri("ws/gen/a.lua"), false, true},
      // Excluded, but the outside-root library test claims it back.
      {w.uri("ws/gen/keep/a.lua"), true, true},
      {w.uri("ws/.github/x.lua"), false, true},
      {w.uri("ws/config/.orvanerc.json"), false, true},
      {w.uri("shared/lib.lua"), true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(uri_passes_config_filters(c.uri, w.config.get()), c.passes) << c.uri;
    EXPECT_EQ(is_excluded_document(c.uri, w.config.get()), c.excluded_document) << c.uri;
  }
  // Without a configuration every file URI passes and nothing is excluded.
  EXPECT_TRUE(uri_passes_config_filters(w.uri("ws/gen/a.lua"), nullptr));
  EXPECT_FALSE(uri_passes_config_filters("untitled:x", nullptr));
  EXPECT_FALSE(is_excluded_document(w.uri("ws/gen/a.lua"), nullptr));
}

TEST(WorkspaceMembership, NoRootEntriesClaimNothing) {
  MembershipFolders w;
  workspace::WorkspaceScan scan;
  scan.folders = {w.path("shared")};  // holds no configuration file
  auto bare = workspace::make_project_config_loader()->load(scan, nullptr);
  for (const char* rel : {"ws/vendor/libs/a.lua", "shared/lib.lua", "ws/gen/keep/a.lua"}) {
    EXPECT_FALSE(bare->matches_library_patterns(w.path(rel))) << rel;
  }
  EXPECT_TRUE(bare->external_library_paths().empty());
  // The loaded one claims them.
  EXPECT_TRUE(w.config->matches_library_patterns(w.path("ws/vendor/libs/a.lua")));
  EXPECT_TRUE(w.config->matches_library_patterns(w.path("shared/lib.lua")));
  EXPECT_FALSE(w.config->matches_library_patterns(w.path("ws/src/a.lua")));
}

TEST(WorkspaceMembership, WorkspaceFiles) {
  MembershipFolders w;
  std::vector<fs::path> table = {w.path("ws/src/a.lua"), w.path("elsewhere/listed.lua"), w.path("ws/gen/old.lua")};
  std::sort(table.begin(), table.end());
  const std::vector<fs::path> roots = {w.ws};
  struct Case {
    std::string rel;
    bool member;
  } cases[] = {
      {"elsewhere/listed.lua", true},  // the table holds it, outside every root
      {"ws/gen/old.lua", true},        // the table is asked before any filter
      {"ws", true},                    // the root itself lies under the root
      {"ws/new.lua", true},
      {"wsx/a.lua", false},  // a sibling whose name begins with the root's name
      {"wsx", false},
      {"ws/gen/new.lua", false},
      {"ws/vendor/other/a.lua", false},
      {"ws/vendor/libs/a.lua", true},
      {"ws/gen/keep/a.lua", true},
      {"shared/lib.lua", true},  // under an outside-root library folder
      {"sharedx/lib.lua", false},
      {"elsewhere/other.lua", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_workspace_file(w.path(c.rel), table, roots, w.config.get()), c.member) << c.rel;
  }
  // Components, not text: a root written with a trailing separator names the same folder.
  const std::vector<fs::path> slashed = {fs::path(w.ws.string() + "/")};
  EXPECT_TRUE(is_workspace_file(w.path("ws/new.lua"), {}, slashed, w.config.get()));
  EXPECT_FALSE(is_workspace_file(w.path("wsx/a.lua"), {}, slashed, w.config.get()));
  // Without a configuration: the roots alone decide.
  EXPECT_TRUE(is_workspace_file(w.path("ws/gen/new.lua"), {}, roots, nullptr));
  EXPECT_FALSE(is_workspace_file(w.path("shared/lib.lua"), {}, roots, nullptr));
}

}  // namespace
}  // namespace orvane::server::lsp
