// Plug-ins on one file: which plug-ins the file's configuration names, and what they are told.
#include "server/lsp/plugins_on_file.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace orvane::server::lsp {
namespace {

namespace fs = std::filesystem;

// Checks how a file's path selects the plug-ins it is run with, what name the host is told, and
// which codes a loaded list yields. The host here runs no Lua: it counts calls and keeps the
// arguments of the last one, which the test reads after each call to run_plugins_on_file. One host
// serves the whole first test, so its expected counts build on the calls before them.
class CountingHost final : public PluginHost {
 public:
  mutable int runs = 0;
  mutable std::string file_name;
  mutable std::vector<fs::path> plugin_paths;
  std::vector<LoadedPlugin> load_plugins(const std::vector<fs::path>&, const engine::config::ConfigSet&, bool) const override { return {}; }
  std::vector<PluginDiagnostic> run_loaded_plugins(const std::vector<LoadedPlugin>&, const engine::analysis::FileAnalysis&,
                                                   const std::string&, const std::string&, const std::string& name,
                                                   const std::vector<fs::path>& paths) const override {
    ++runs;
    file_name = name;
    plugin_paths = paths;
    // One record per run, so a non-empty result shows that the host's answer was passed on.
    return {PluginDiagnostic{"c", "m", 1, 2, 3}};
  }
};

TEST(PluginsOnFile, FollowTheFilesRootAndTheLoadedList) {
  test::TempDir dir;
  dir.write(".orvanerc.json", R"({"plugins": ["p.lua"]})");
  engine::config::ConfigSet config;
  ASSERT_TRUE(config.load(dir.path()));
  const engine::analysis::FileAnalysis analysis;
  std::vector<LoadedPlugin> loaded;
  loaded.emplace_back("c", dir.path() / "p.lua", nullptr, server::plugins::LuaRef());

  CountingHost host;
  // The file sits one directory below the configuration and still gets its plug-in list.
  const auto in_root =
      run_plugins_on_file({{}, &host, &loaded}, config, analysis, "", "file:///x", dir.path() / "sub" / "f.lua");
  EXPECT_EQ(in_root.size(), 1u);
  EXPECT_EQ(host.file_name, "f.lua");
  EXPECT_EQ(host.plugin_paths, std::vector<fs::path>{dir.path() / "p.lua"});

  // Outside every root the list is empty: the host runs, but no plug-in is named.
  (void)run_plugins_on_file({{}, &host, &loaded}, config, analysis, "", "", fs::path("/elsewhere/g.lua"));
  EXPECT_EQ(host.runs, 2);
  EXPECT_TRUE(host.plugin_paths.empty());

  // A server that loaded no plug-in, or has no host, returns nothing whatever the file's root says.
  EXPECT_TRUE(run_plugins_on_file({{}, &host, nullptr}, config, analysis, "", "", dir.path() / "f.lua").empty());
  EXPECT_TRUE(run_plugins_on_file({{}, nullptr, &loaded}, config, analysis, "", "", dir.path() / "f.lua").empty());
  // The count stays at 2: with either pointer null the call returns before reaching the host.
  EXPECT_EQ(host.runs, 2);
}

// The name is not simply path::filename(), which gives ".." for "/w/.." and nothing for
// "/w/addon/". The byte 0xFF is not valid UTF-8 and becomes U+FFFD, the bytes EF BF BD.
TEST(PluginsOnFile, FileNameIsTheLastComponentAsText) {
  const std::pair<fs::path, std::string> cases[] = {
      {"/w/addon/core.lua", "core.lua"},
      {"", ""},
      {"/", ""},
      {"/w/..", ""},
      {"/w/addon/", "addon"},
      {fs::path(std::string("/w/bad\xff.lua")), "bad\xEF\xBF\xBD.lua"},
  };
  for (const auto& [path, name] : cases) {
    SCOPED_TRACE(path.string());
    EXPECT_EQ(plugin_file_name(path), name);
  }
}

TEST(PluginsOnFile, CodesOfTheLoadedList) {
  EXPECT_TRUE(loaded_plugin_codes(std::nullopt).empty());
  // in_place makes an optional that holds an empty vector; a plain one would hold nothing for the
  // arrow below to reach.
  std::optional<std::vector<LoadedPlugin>> loaded{std::in_place};
  loaded->emplace_back("b-check", "/p/b.lua", nullptr, server::plugins::LuaRef());
  loaded->emplace_back("a-check", "/p/a.lua", nullptr, server::plugins::LuaRef());
  // The codes keep the load order; sorting would put "a-check" first.
  EXPECT_EQ(loaded_plugin_codes(loaded), (std::vector<std::string>{"b-check", "a-check"}));
}

}  // namespace
}  // namespace orvane::server::lsp
