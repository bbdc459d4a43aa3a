// Add-on folder TOC data: which TOC applies to which flavors, listed files
// with conditions and path variables, saved variables, XML includes.
#include "engine/config/addon_tocs.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace orvane::engine::config {
namespace {

namespace fs = std::filesystem;
using core::FlavorSet;

// Turns absolute paths into paths relative to the folder, since the temporary folder differs
// between runs. Flavors become their plain bit values, so the expected maps can be written as
// numbers.
std::map<std::string, int> flavors_by_relative(const AddonFolderTocs& tocs, const fs::path& folder) {
  std::map<std::string, int> out;
  for (const auto& [path, f] : tocs.file_flavors) out[path_relative_to(folder, path).native()] = f.bits();
  return out;
}

TEST(AddonTocs, SuffixedTocsShareTheFlavors) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> tocs;  // file name, text
    std::map<std::string, int> expected;
  };
  // The bits follow from the cases: a mainline suffix gives 9 (1 and 8), standard gives 1, classic
  // 2 and vanilla 4. A suffixed TOC takes its flavors away from the plain one, so beside a vanilla
  // TOC the plain one keeps 1, 2 and 8. `both.lua` is listed by both, which adds up to all four
  // flavors, and a file for every flavor has no entry in the map.
  const Case cases[] = {
      {"plain only", {{"MyAddon.toc", "a.lua\n"}}, {}},
      {"plain and vanilla",
       {{"MyAddon.toc", "a.lua\nboth.lua\n"}, {"MyAddon_Vanilla.toc", "v.lua\nboth.lua\n"}},
       {{"a.lua", 1 | 2 | 8}, {"v.lua", 4}}},
      {"classic and vanilla", {{"MyAddon_Classic.toc", "c.lua\n"}, {"MyAddon_Vanilla.toc", "v.lua\n"}},
       {{"c.lua", 2}, {"v.lua", 4}}},
      {"mainline and standard", {{"MyAddon_Mainline.toc", "m.lua\n"}, {"MyAddon_Standard.toc", "s.lua\n"}},
       {{"m.lua", 9}, {"s.lua", 1}}},
      {"file condition",
       {{"MyAddon.toc", "Core\\Init.lua [AllowLoadGameType classic]\nx.lua [ExcludeLoadGameType mainline]\n"}},
       {{"Core/Init.lua", 6}, {"x.lua", 6}}},
      {"header exclusion", {{"MyAddon.toc", "## ExcludeLoadGameType: classic\nall.lua\n"}}, {{"all.lua", 9}}},
      {"header excludes everything", {{"MyAddon.toc", "## AllowLoadGameType: vanilla\n## ExcludeLoadGameType: vanilla\na.lua\n"}}, {}},
      {"other add-on is independent", {{"A.toc", "a.lua\n"}, {"B_Vanilla.toc", "b.lua\n"}}, {{"b.lua", 4}}},
      {"underscore name", {{"My_Addon.toc", "a.lua\n"}}, {}},
      {"upper-case extension ignored", {{"Foo.TOC", "## SavedVariables: X\na.lua\n"}, {"Foo_Vanilla.toc", "v.lua\n"}}, {{"v.lua", 4}}},
  };
  for (const auto& c : cases) {
    // Each case needs its own folder, because TOCs left by an earlier case would share flavors
    // with the new ones.
    test::TempDir dir;
    for (const auto& [name, text] : c.tocs) dir.write(name, text);
    AddonFolderTocs tocs = read_addon_folder_tocs(dir.path());
    // A folder counts as having a TOC even when the flavor map stays empty, as in the case where
    // the headers exclude everything.
    EXPECT_TRUE(tocs.has_toc) << c.name;
    EXPECT_EQ(flavors_by_relative(tocs, dir.path()), c.expected) << c.name;
  }
}

TEST(AddonTocs, HeadersDeclareNamesAndInterfaceFlavors) {
  test::TempDir dir;
  // The headers vary on purpose: names are split by commas or spaces, one line ends in a carriage
  // return, and one has extra blanks and a tab.
  dir.write("A.toc",
            "## Interface: 110002, 11505\n"
            "## SavedVariables: DB1, DB2 DB3\r\n"
            "##   SavedVariablesPerCharacter:\tCharDB,Wild*\n"
            "## Interface-Cata: 40400\n");
  AddonFolderTocs tocs = read_addon_folder_tocs(dir.path());
  EXPECT_EQ(tocs.saved_variable_names, (std::set<std::string>{"CharDB", "DB1", "DB2", "DB3", "Wild*"}));
  // 110002 gives 1, 11505 gives 4, and 40400 from the suffixed header gives 2, so the folder has 7
  // in all.
  EXPECT_EQ(tocs.interface_flavors, FlavorSet(1 | 4 | 2));

  ConfigSet set;
  set.add_addon_folder(dir.path());
  EXPECT_TRUE(set.addon_folders().count(dir.path()));
  EXPECT_TRUE(set.toc_globals().exact.count("DB2"));
  EXPECT_EQ(set.toc_globals().wildcards, (std::vector<std::string>{"Wild*"}));
  // Saved variables count as known globals for files outside the add-on folder too, and the name
  // matches through `Wild*`.
  EXPECT_TRUE(set.read_globals_for("/anywhere/x.lua").matches("WildCard"));
  // The file is neither listed nor present on disk. It gets the flavors of the Interface headers
  // because its path lies below the registered folder.
  EXPECT_EQ(set.addon_folder_flavors_for(dir.path() / "sub" / "x.lua"), FlavorSet(7));
}

TEST(AddonTocs, PathVariablesExpandOnlyToExistingFolders) {
  test::TempDir dir;
  // Each variable stands for several folder names, and only those found on disk yield files.
  // `[Game]` matches two folders here and so gives two files with 4 and 8. `[TextLocale]` matches
  // none, so its line adds nothing.
  dir.write("A.toc", "Libs\\[Family]\\Lib.lua\nGame\\[Game]\\g.lua\nLoc\\[TextLocale]\\l.lua\n");
  dir.write("Libs/Mainline/Lib.lua", "");
  dir.write("Game/Vanilla/g.lua", "");
  dir.write("Game/Forever/g.lua", "");
  AddonFolderTocs tocs = read_addon_folder_tocs(dir.path());
  EXPECT_EQ(flavors_by_relative(tocs, dir.path()),
            (std::map<std::string, int>{{"Libs/Mainline/Lib.lua", 9}, {"Game/Vanilla/g.lua", 4}, {"Game/Forever/g.lua", 8}}));
}

TEST(AddonTocs, XmlIncludesInheritFlavors) {
  test::TempDir dir;
  dir.write("A_Vanilla.toc", "UI\\Main.xml\n");
  // The last include names the file itself, so the walk has to notice files it has already read or
  // it would not end. Paths are taken relative to the XML file that holds them.
  dir.write("UI/Main.xml",
            "<Ui><Script file=\"Main.lua\"/><Include file=\"Sub\\Sub.xml\"/><Include file=\"Main.xml\"/></Ui>");
  // A byte order mark before the root element and blanks around the file name must not hide the
  // script. It is found in `UI/Sub`, next to this file.
  dir.write("UI/Sub/Sub.xml", "\xEF\xBB\xBF<Ui><Script file=\" Deep.lua \"/></Ui>");
  AddonFolderTocs tocs = read_addon_folder_tocs(dir.path());
  EXPECT_EQ(flavors_by_relative(tocs, dir.path()),
            (std::map<std::string, int>{
                {"UI/Main.xml", 4}, {"UI/Main.lua", 4}, {"UI/Sub/Sub.xml", 4}, {"UI/Sub/Deep.lua", 4}}));
}

TEST(AddonTocs, FlavorsForCombinesConfigurationAndTocs) {
  test::TempDir dir;
  dir.write("A.toc", "## Interface: 110002\nall.lua\n");
  dir.write("A_Vanilla.toc", "## Interface: 11505\nv.lua\n");
  dir.write("A_Mainline.toc", "m.lua\n");
  ConfigSet set;
  set.add_addon_folder(dir.path());
  // No configured flavors: a file listed for retail, classic and classic_era
  // in a folder without forever is not narrowed.
  RootSettings none;
  set.add_entry(ConfigEntry{dir.path(), none});
  EXPECT_EQ(set.flavors_for(dir.path() / "v.lua"), FlavorSet(4));
  // The mainline suffix alone stands for 9, but the Interface headers in this folder give only 1
  // and 4, and the result is without 8.
  EXPECT_EQ(set.flavors_for(dir.path() / "m.lua"), FlavorSet(1));
  // An empty set means that nothing narrows the file. The Interface flavors of the folder are not
  // filled in here.
  EXPECT_EQ(set.flavors_for(dir.path() / "unlisted.lua"), FlavorSet());

  ConfigSet configured;
  configured.add_addon_folder(dir.path());
  RootSettings rc;
  rc.flavors = FlavorSet(1 | 2);
  configured.add_entry(ConfigEntry{dir.path(), rc});
  // The TOC flavors and the configured flavors 1 and 2 are intersected, which leaves 1. An
  // unlisted file has no TOC flavors to intersect and keeps the configured 3.
  EXPECT_EQ(configured.flavors_for(dir.path() / "m.lua"), FlavorSet(1));
  EXPECT_EQ(configured.flavors_for(dir.path() / "unlisted.lua"), FlavorSet(3));
}

TEST(AddonTocs, AddonNamesFromTocFolders) {
  test::TempDir dir;
  dir.write("Foo/Foo.toc", "a.lua\n");
  // This nested folder has a TOC on disk but is not registered with the set, so it supplies no
  // name in either check.
  dir.write("Foo/sub/Sub.toc", "");
  ConfigSet set;
  set.add_addon_folder(dir.path() / "Foo");
  EXPECT_EQ(set.addon_name_for(dir.path() / "Foo" / "sub" / "deeper" / "x.lua"), "Foo");
  // A configured root further in bounds the search.
  set.add_entry(ConfigEntry{dir.path() / "Foo" / "sub", RootSettings{}});
  // The upward search ends at the configured root `Foo/sub` and does not get as far as `Foo`.
  EXPECT_FALSE(set.addon_name_for(dir.path() / "Foo" / "sub" / "x.lua").has_value());
}

TEST(AddonTocs, UnreadableTocIsReported) {
  test::TempDir dir;
  // The literal is split because the letter a is a hexadecimal digit and would otherwise be read
  // as part of the escape before it. The explicit length keeps the final zero byte.
  dir.write("Bad.toc", std::string("\xFF\xFE" "a\0", 4));
  // A folder with a TOC's name is reported as a failure and not passed over.
  fs::create_directories(dir.path() / "Dir.toc");
  AddonFolderTocs tocs = read_addon_folder_tocs(dir.path());
  ASSERT_EQ(tocs.read_failures.size(), 2u);
  // The failures come in name order here, with `Bad.toc` before `Dir.toc`, so the second is the
  // folder.
  EXPECT_EQ(tocs.read_failures[1].message, "it is not a regular file");
  EXPECT_FALSE(tocs.has_toc);
  // A folder that does not exist is not a read failure.
  EXPECT_TRUE(read_addon_folder_tocs(dir.path() / "missing").read_failures.empty());
}

}  // namespace
}  // namespace orvane::engine::config
