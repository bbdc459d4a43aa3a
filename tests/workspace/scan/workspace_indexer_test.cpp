// The workspace indexer: the walk lists Lua and XML files, and the build reads them
// into the index, the text table and the unreadable map, leaving excluded files alone.
#include "workspace/scan/workspace_indexer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "workspace/config/config_source.hpp"

namespace orvane::workspace {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

template <class Map>
Names relative_keys(const Map& map, const fs::path& base) {
  Names out;
  for (const auto& [path, value] : map) out.push_back(fs::path(path).lexically_relative(base).generic_string());
  return out;
}

TEST(WorkspaceIndexer, BuildsTheIndexFromTheWalkedFiles) {
  test::TempDir dir;
  dir.write(".orvanerc.json", R"({"ignore": ["gen/**"]})");
  dir.write("a.lua", "---@class A\nlocal A = {}\nGlobalA = 1\n");
  dir.write("gen/skipped.lua", "Skipped = 1\n");
  dir.write("script.lua", "#!/usr/bin/lua\nHidden = 1\n");
  dir.write("ui/frames.xml", "<Ui></Ui>");
  dir.write("wide.lua", std::string("\xFF\xFE" "a\0", 4));
  dir.write("broken.xml", std::string("\xFF\xFE" "<\0", 4));

  const auto indexer = make_workspace_indexer();
  const WorkspaceScan scan = indexer->collect_workspace_files({dir.path()});
  EXPECT_EQ(scan.xml_files, (std::vector<fs::path>{dir.path() / "broken.xml", dir.path() / "ui/frames.xml"}));
  const auto config = make_project_config_loader()->load(scan, nullptr);

  auto open = std::make_shared<OpenTexts>();
  open->texts[(dir.path() / "a.lua").string()] = "---@class A\nlocal A = {}\nEditedA = 1\n";
  const WorkspaceIndexBuild build = indexer->build_workspace_index(scan, config.get(), IndexBuildInputs{nullptr, nullptr, open});

  EXPECT_EQ(relative_keys(build.index.globals_by_file, dir.path()), Names{"a.lua"});
  EXPECT_EQ(build.index.globals_by_file.begin()->second.at(0).name, "EditedA");
  EXPECT_EQ(relative_keys(build.texts, dir.path()), Names{"a.lua"});
  EXPECT_EQ(*build.texts.begin()->second, open->texts.begin()->second);
  EXPECT_EQ(relative_keys(build.unreadable_files, dir.path()), (Names{"broken.xml", "wide.lua"}));
  // a.lua and ui/frames.xml: a readable XML file counts even when it declares nothing.
  EXPECT_EQ(build.files, 2u);
}

}  // namespace
}  // namespace orvane::workspace
