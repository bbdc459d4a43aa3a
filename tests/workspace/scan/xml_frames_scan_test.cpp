// UI XML files in the workspace scans: frames become globals, templates and frames classes,
// mixins classes, and the names the XML uses reach the workspace-wide set.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "workspace/scan/build_workspace_index.hpp"
#include "workspace/scan/scan_workspace_once.hpp"
#include "workspace/scan/workspace_collection.hpp"

namespace orvane::workspace {
namespace {

namespace fs = std::filesystem;
using engine::config::ConfigSet;
using Names = std::vector<std::string>;

// Feeds one XML text with good and broken frames through two routes and checks that the same names
// come out: the per-file tables of the index, and the merged lists of the one-shot scan. The last
// frame is never closed, so the text also shows that the frames before an error are kept. Beside
// the records, both routes gather the names the XML refers to into one set for the whole
// workspace.
constexpr const char* kLedgerFramesXml = R"(<Ui>
  <Frame name="LedgerRowTemplate" virtual="true" mixin="LedgerRowMixin">
    <KeyValues><KeyValue key="owner" value="GuildLedger" type="global"/></KeyValues>
  </Frame>
  <Frame name="LedgerFrame" inherits="LedgerRowTemplate">
    <Frames><Button parentKey="Close"/></Frames>
    <Scripts><OnLoad function="LedgerFrame_OnLoad"/></Scripts>
  </Frame>
  <Frame name="Broken"></Ui>)";

template <class List>
Names xml_record_names(const List& list) {
  Names out;
  for (const auto& item : list) out.emplace_back(item.name);
  return out;
}

TEST(XmlFramesScan, RecordsReachTheIndexTables) {
  test::TempDir dir;
  const fs::path xml = dir.write("ui/Frames.xml", kLedgerFramesXml);
  ConfigSet config;
  WorkspaceIndex index =
      build_workspace_index(scan_workspace_file_lists({}, {xml}, config, nullptr), {}, {}, config);
  const std::string key = xml.string();
  ASSERT_TRUE(index.classes_by_file.contains(key));
  // Broken gives no record, and neither does the button, which has a parentKey but no name.
  EXPECT_EQ(xml_record_names(index.classes_by_file.at(key)), (Names{"LedgerRowTemplate", "LedgerFrame"}));
  EXPECT_EQ(xml_record_names(index.globals_by_file.at(key)), (Names{"LedgerRowTemplate", "LedgerFrame"}));
  EXPECT_EQ(xml_record_names(index.pattern_classes_by_file.at(key)), Names{"LedgerRowMixin"});
  // Despite its name the set also holds script handler functions. The inherited template and the
  // key value GuildLedger are not in it.
  EXPECT_EQ(index.xml_mixin_names, (std::set<std::string>{"LedgerFrame_OnLoad", "LedgerRowMixin"}));
}

TEST(XmlFramesScan, TheOneShotScanMergesThem) {
  test::TempDir dir;
  dir.write("ui/Frames.xml", kLedgerFramesXml);
  // The mixin is declared here in Lua and also named by the XML, so both sources offer a class of
  // the same name.
  dir.write("Core.lua", "---@class LedgerRowMixin\nLedgerRowMixin = {}\n");
  ConfigSet config;
  const auto scan = scan_workspace_once({dir.path()}, config, {}, {});
  Names classes = xml_record_names(scan.classes);
  // Sorted because the test makes no claim about the merged order; LedgerRowMixin must still
  // appear just once.
  std::sort(classes.begin(), classes.end());
  EXPECT_EQ(classes, (Names{"LedgerFrame", "LedgerRowMixin", "LedgerRowTemplate"}));
  Names globals = xml_record_names(scan.globals);
  EXPECT_NE(std::find(globals.begin(), globals.end(), "LedgerFrame"), globals.end());
  EXPECT_EQ(scan.xml_mixin_names, (std::set<std::string>{"LedgerFrame_OnLoad", "LedgerRowMixin"}));
}

}  // namespace
}  // namespace orvane::workspace
