// Taking a built workspace index into the state: tables, texts, hashes and the configuration.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "workspace/rebuild/change_tests.hpp"
#include "server/lsp/main_loop/workspace_tables.hpp"
#include "workspace/config/config_with_set.hpp"

namespace orvane::server::lsp {
namespace {

namespace ann = engine::annotations;

// Builds by hand what a scan of two Lua files and one XML file would deliver, so adoption can be
// tested without touching a disk. Only the patterns and mixins vary between callers.
workspace::WorkspaceIndexBuild index_with_patterns(workspace::PathTable<std::vector<std::string>> patterns,
                                        std::set<std::string> mixins = {}) {
  workspace::WorkspaceIndexBuild build;
  build.files = 2;
  ann::ExternalGlobal g;
  g.name = "Shared";
  build.index.globals_by_file["/w/b.lua"] = {g};
  // An empty list still counts as an entry: globals_by_file ends up with two files while
  // merged_globals holds only the one record of b.lua.
  build.index.globals_by_file["/w/a.lua"] = {};
  build.index.global_patterns_by_file = std::move(patterns);
  build.index.xml_mixin_names = std::move(mixins);
  // Unreadable files reach adoption from two places, the index and the build itself; the state
  // must end up with both in one map.
  build.index.unreadable = {{"/w/broken.lua", "Permission denied"}};
  build.unreadable_files = {{"/w/bad.xml", "not UTF-8"}};
  // The CRLF ending is deliberate. The test expects the hash of "x = 1\n", which matches only when
  // line endings are left out of the hash.
  build.texts["/w/a.lua"] = std::make_shared<const std::string>("x = 1\r\n");
  // This text is kept like the Lua one, giving two shared texts, but the expected hash table names
  // a.lua alone.
  build.texts["/w/ui.xml"] = std::make_shared<const std::string>("<Ui/>");
  return build;
}

TEST(AdoptWorkspaceIndex, MovesTheTablesAndHandsPatternsAndMixinsToANewConfiguration) {
  ServerState state;
  state.config = workspace::view_with_config_set(nullptr, {});
  // Holds the earlier view alive, as another reader would, so the end of the test can show that
  // adoption put a new view in place and did not edit this one.
  const auto old_view = state.config;
  // A leftover from an earlier scan. It has to be gone afterwards, which shows the map is replaced
  // and not added to.
  state.unreadable_files = {{"/w/gone.lua", "stale"}};

  adopt_workspace_index(state, index_with_patterns({{"/w/b.lua", {"Frame_*", "Row?"}}, {"/w/a.lua", {"Row?", "Tab*"}}},
                                                   {"MixinA", "MixinB"}));

  EXPECT_EQ(state.globals_by_file.size(), 2u);
  ASSERT_EQ(state.merged_globals.size(), 1u);
  EXPECT_EQ(state.merged_globals[0].name, "Shared");
  EXPECT_EQ(state.unreadable_files,
            (workspace::UnreadableMap{{"/w/bad.xml", "not UTF-8"}, {"/w/broken.lua", "Permission denied"}}));
  EXPECT_EQ(state.shared_texts_by_file.size(), 2u);
  EXPECT_EQ(state.file_hashes, (workspace::PathTable<std::uint64_t>{{"/w/a.lua", workspace::hash_text_ignoring_line_endings("x = 1\n")}}));

  // Path order, each pattern once.
  EXPECT_EQ(global_patterns_union(state.global_patterns_by_file),
            (std::vector<std::string>{"Row?", "Tab*", "Frame_*"}));
  const engine::config::ConfigSet& set = state.config->config_set();
  // The patterns arrive as index globals, while the mixin names go into the separate declared
  // globals.
  EXPECT_TRUE(set.index_globals().matches("Frame_Main"));
  EXPECT_TRUE(set.index_globals().matches("Tab1"));
  EXPECT_TRUE(set.declared_globals().matches("MixinA"));
  // The view other threads may hold is not changed.
  EXPECT_TRUE(old_view->config_set().index_globals().empty());
  EXPECT_TRUE(old_view->config_set().declared_globals().empty());
}

TEST(AdoptWorkspaceIndex, WithoutPatternsTheEarlierOnesStayAndWithNothingTheViewIsKept) {
  ServerState state;
  state.config = workspace::view_with_config_set(nullptr, {});
  const auto view = state.config;
  adopt_workspace_index(state, index_with_patterns({}));
  // Pointer equality: with no patterns, no mixins and no earlier patterns there is nothing to hand
  // over, so the same view object stays.
  EXPECT_EQ(state.config, view);

  // The third argument carries the earlier patterns, used here because the build brings none of
  // its own.
  adopt_workspace_index(state, index_with_patterns({}), {"Old_*"});
  EXPECT_TRUE(state.config->config_set().index_globals().matches("Old_1"));
  adopt_workspace_index(state, index_with_patterns({{"/w/a.lua", {"New_*"}}}), {"Old_*"});
  // Patterns found by the build replace the earlier ones outright; the two lists are not joined.
  EXPECT_FALSE(state.config->config_set().index_globals().matches("Old_1"));
  EXPECT_TRUE(state.config->config_set().index_globals().matches("New_1"));
}

}  // namespace
}  // namespace orvane::server::lsp

namespace orvane::server::lsp {
namespace harness_free {

// A folder of its own under the temporary directory, removed afterwards.
struct TempFolder {
  // The process id keeps test processes running at the same time apart. Two instances alive in one
  // process would share the folder.
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("orvane_config_with_set_" + std::to_string(::getpid()));
  TempFolder() { std::filesystem::create_directories(path); }
  ~TempFolder() {
    // The error_code overload reports a failed removal without throwing, which matters inside a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next load reads it.
  void write(const std::string& name, const std::string& text) const { std::ofstream(path / name) << text; }
};

}  // namespace harness_free
namespace {

TEST(ConfigWithSet, AReloadAfterAChangedSetStillKeepsTheLastGoodSettingsOfABrokenFile) {
  harness_free::TempFolder dir;
  dir.write(".orvanerc.json", R"({"framexml": false})");
  workspace::WorkspaceScan scan;
  scan.folders = {dir.path};
  const auto loader = workspace::make_project_config_loader();
  const auto loaded = loader->load(scan, nullptr);
  // A copy, so the pattern added below does not reach the loaded view.
  engine::config::ConfigSet changed = loaded->config_set();
  changed.replace_index_globals({"Frame_*"});
  const auto installed = workspace::view_with_config_set(loaded, std::move(changed));
  EXPECT_TRUE(installed->config_set().index_globals().matches("Frame_1"));
  // Same address, not just equal content: the view with the changed set still refers to the
  // reports of the view it was made from.
  EXPECT_EQ(&installed->reports(), &loaded->reports());

  // The trailing comma makes the JSON invalid, so this text cannot supply the setting.
  dir.write(".orvanerc.json", R"({"framexml": false,})");
  // The installed view is passed as the previous one. The false checked next has to come through
  // it, although it was made from a changed set and not by the loader.
  const auto reloaded = loader->load(scan, installed);
  EXPECT_FALSE(reloaded->config_set().framexml_for(dir.path / "a.lua"));
}

}  // namespace
}  // namespace orvane::server::lsp
