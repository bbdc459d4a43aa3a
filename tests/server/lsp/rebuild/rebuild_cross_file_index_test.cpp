// The incremental rebuild of one file: what each kind of edit tells the caller, and what it
// leaves in the per-file tables.
#include "server/lsp/rebuild/rebuild_cross_file_index.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "server/lsp/main_loop/state.hpp"
#include "syntax/parser.hpp"
#include "workspace/failure_isolation.hpp"
#include "workspace/rebuild/declaration_scans.hpp"

namespace orvane::server::lsp {
namespace {


const std::filesystem::path kFile = "/w/a.lua";

struct IndexFixture {
  ServerState state;
  IndexFixture() { state.roots = {"/w"}; }
  workspace::WarmScope rebuild(const std::string& text, const std::filesystem::path& path = kFile) {
    auto tree = syntax::parser::parse(text);
    return rebuild_cross_file_index(state, path, tree);
  }
};

struct OutcomeCase {
  const char* what;
  const char* before;
  const char* after;
  workspace::WarmScope expected;
  bool display_refresh;
};

TEST(RebuildCrossFileIndex, OutcomeOfEachKindOfEdit) {
  const char* described = "---Adds.\n---@param x number\nfunction Add(x) return x end\n";
  const char* alias = "---@alias Mode 'a'|'b'\nlocal m\n";
  const OutcomeCase cases[] = {
      {"body edit", "function A() return 1 end\n", "function A() return 2 end\n", workspace::WarmScope::unchanged(), false},
      {"rename", "function A() end\nfunction C() end\n", "function B() end\nfunction C() end\n",
       workspace::WarmScope::incremental({"A", "B"}), false},
      // Both names keep one equal record each; the lists still differ by position.
      {"reorder", "function A() end\nfunction B() end\n", "function B() end\nfunction A() end\n",
       workspace::WarmScope::incremental({}), false},
      {"moved down", described, "\n\n-- note\n---Adds.\n---@param x number\nfunction Add(x) return x end\n",
       workspace::WarmScope::unchanged(), false},
      {"description only", described, "---Adds two.\n---@param x number\nfunction Add(x) return x end\n",
       workspace::WarmScope::unchanged(), true},
      {"class description only", "---@class P\nlocal P = {}\n", "---A point.\n---@class P\nlocal P = {}\n",
       workspace::WarmScope::unchanged(), true},
      {"alias moved", alias, "\n\n---@alias Mode 'a'|'b'\nlocal m\n", workspace::WarmScope::unchanged(), false},
      {"alias changed", alias, "---@alias Mode 'a'|'c'\nlocal m\n", workspace::WarmScope::incremental({"Mode"}), false},
      {"class field retyped", "---@class P\n---@field x number\nlocal P = {}\n",
       "---@class P\n---@field x string\nlocal P = {}\n", workspace::WarmScope::incremental({"P"}), false},
      {"event added", "local x = 1\n", "---@event LOADED \"ADDON_LOADED\"\nlocal x = 1\n", workspace::WarmScope::full(), false},
      {"event description only", "---Loaded.\n---@event LOADED \"ADDON_LOADED\"\nlocal x = 1\n",
       "---Done loading.\n---@event LOADED \"ADDON_LOADED\"\nlocal x = 1\n", workspace::WarmScope::unchanged(), true},
  };
  for (const auto& c : cases) {
    IndexFixture f;
    f.rebuild(c.before);
    f.state.display_refresh_wanted = false;
    EXPECT_EQ(f.rebuild(c.after), c.expected) << c.what;
    EXPECT_EQ(f.state.display_refresh_wanted, c.display_refresh) << c.what;
  }
}

TEST(RebuildCrossFileIndex, NewFilesAndFilesOutsideTheWorkspace) {
  IndexFixture f;
  // Outside every root and never indexed: nothing is touched.
  EXPECT_EQ(f.rebuild("function A() end\n", "/elsewhere/b.lua"), workspace::WarmScope::unchanged());
  EXPECT_FALSE(f.state.globals_by_file.contains("/elsewhere/b.lua"));

  // New to the index but declaring nothing: its empty entries are stored, and nothing other
  // files see changed.
  EXPECT_EQ(f.rebuild("local x = 1\n"), workspace::WarmScope::unchanged());
  EXPECT_TRUE(f.state.globals_by_file.contains(kFile.string()));
  EXPECT_TRUE(f.state.classes_by_file.contains(kFile.string()));
  EXPECT_TRUE(f.state.aliases_by_file.contains(kFile.string()));

  IndexFixture g;
  EXPECT_EQ(g.rebuild("function A() end\n---@class K\nlocal K = {}\n"), workspace::WarmScope::incremental({"A", "K"}));
  ASSERT_EQ(g.state.merged_globals.size(), 1u);
  ASSERT_EQ(g.state.merged_classes.size(), 1u);
  // Records with a site carry the file's path.
  EXPECT_EQ(g.state.merged_classes[0].origin, kFile);
}

TEST(RebuildCrossFileIndex, TablesFollowTheText) {
  IndexFixture f;
  f.state.open_texts->texts[kFile.string()] = "open";
  f.rebuild("---@event LOADED \"ADDON_LOADED\"\n---@class K\nlocal K = {}\n_G['Prefix_' .. k] = 1\n");
  const std::string key = kFile.string();
  EXPECT_TRUE(f.state.events_by_file.contains(key));
  EXPECT_EQ(f.state.global_patterns_by_file[key], (std::vector<std::string>{"Prefix_*"}));
  EXPECT_TRUE(f.state.shared_config_set()->index_globals().matches("Prefix_x"));
  ASSERT_TRUE(f.state.shared_texts_by_file.contains(key));

  f.state.open_texts->texts.clear();
  f.rebuild("local x = 1\n");
  EXPECT_FALSE(f.state.events_by_file.contains(key));
  EXPECT_FALSE(f.state.global_patterns_by_file.contains(key));
  EXPECT_FALSE(f.state.shared_config_set()->index_globals().matches("Prefix_x"));
  EXPECT_FALSE(f.state.shared_texts_by_file.contains(key));
  EXPECT_TRUE(f.state.classes_by_file.at(key).empty());
  EXPECT_TRUE(f.state.merged_classes.empty());
}

TEST(RebuildCrossFileIndex, AFailedScanKeepsTheFileAsItWas) {
  IndexFixture f;
  f.rebuild("function A() end\n");
  auto before = f.state.globals_by_file;
  (void)workspace::take_internal_errors();
  {
    workspace::ScopedDeclarationScanner failing(
        [](auto&&...) -> workspace::DeclarationScans { throw std::runtime_error("scan broke"); });
    auto tree = syntax::parser::parse("function B() end\n");
    auto rebuilt = rebuild_file_index(f.state, kFile, tree);
    EXPECT_EQ(rebuilt.scope, workspace::WarmScope::unchanged());
    EXPECT_FALSE(rebuilt.declarations_stored);
  }
  EXPECT_EQ(f.state.globals_by_file, before);
  auto reports = workspace::take_internal_errors();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].phase, workspace::IsolationPhase::scanning_declarations());
  EXPECT_EQ(reports[0].file, kFile);
}

}  // namespace
}  // namespace orvane::server::lsp
