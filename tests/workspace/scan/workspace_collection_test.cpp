// Collecting a workspace from real folders: which files give records, open texts, files that
// vanish or cannot be read, the order of the unreadable list, and no spare capacity kept.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "workspace/discovery/discover_workspace_files.hpp"
#include "workspace/scan/build_workspace_index.hpp"
#include "workspace/scan/declaration_scan.hpp"
#include "workspace/scan/workspace_collection.hpp"

namespace orvane::workspace {
namespace {

namespace fs = std::filesystem;
using engine::config::ConfigSet;
using Names = std::vector<std::string>;

// Writes small folders to disk, collects them and checks which files became records, which were
// listed as unreadable and which left no trace. Most tests walk the folder with
// collect_workspace_files; those that need control between walk and read pass explicit lists to
// scan_workspace_file_lists. The name helpers turn results into relative paths in stored order, so
// comparisons check order too. kWide is a UTF-16 byte-order mark and two wide letters, which the
// reader refuses to decode. Its length, 2 + 4 = 6, is given because a plain C string would end at
// the first zero byte.
const std::string kWide("\xFF\xFE" "a\0b\0", 6);

// Paths are made relative by text alone, without touching the disk, and written with forward
// slashes. Nothing is sorted here, so callers also check the order of the records.
Names scanned_names(const WorkspaceCollection& c, const fs::path& base) {
  Names out;
  for (const auto& s : c.lua_scans) out.push_back(s.path.lexically_relative(base).generic_string());
  return out;
}

// Works on stored paths only, so it also serves entries such as Addon.toc that were never written
// to disk.
Names unreadable_names(const WorkspaceCollection& c, const fs::path& base) {
  Names out;
  for (const auto& u : c.unreadable) out.push_back(u.path.lexically_relative(base).generic_string());
  return out;
}

Names global_names(const FileDeclarationScan& scan) {
  Names out;
  for (const auto& g : scan.globals.globals) out.push_back(g.name);
  return out;
}

TEST(WorkspaceCollection, InterpreterLinesDeclareNothing) {
  test::TempDir dir;
  // The shortest interpreter line: two bytes with no program name and no newline, so the check
  // cannot depend on anything after the mark.
  dir.write("a_exact.lua", "#!");
  dir.write("b_interpreter.lua", "#!/usr/bin/env lua\nHidden = 1\n");
  dir.write("c_hash.lua", "#");
  dir.write("d_plain.lua", "Visible = 1\n");
  dir.write("e_empty.lua", "");
  ConfigSet config;
  const auto collection = collect_workspace_files({dir.path()}, config, nullptr);
  // "#!" files are neither records nor failures; a lone "#" is an ordinary (broken) file.
  EXPECT_EQ(scanned_names(collection, dir.path()), (Names{"c_hash.lua", "d_plain.lua", "e_empty.lua"}));
  EXPECT_TRUE(collection.unreadable.empty());
  // Index 1 is d_plain.lua: the two "#!" files take no slot, which leaves c_hash.lua at 0.
  EXPECT_EQ(global_names(collection.lua_scans[1].scan), Names{"Visible"});
}

TEST(WorkspaceCollection, DeclarationsCarryTheScannedPath) {
  test::TempDir dir;
  // The path returned by write is kept because each record's origin must equal it exactly, not
  // just share its file name.
  const fs::path file = dir.write("decl.lua",
                                  "---@class Point\n---@field x number\nlocal Point = {}\n"
                                  "---@alias Size number\n"
                                  "_G['Prefix_' .. k] = 1\n_G['Prefix_' .. j] = 2\n"
                                  "function Point.new() end\n");
  ConfigSet config;
  const auto collection = collect_workspace_files({dir.path()}, config, nullptr);
  ASSERT_EQ(collection.lua_scans.size(), 1u);
  const FileDeclarationScan& scan = collection.lua_scans[0].scan;
  ASSERT_EQ(scan.annotations.classes.size(), 1u);
  EXPECT_EQ(scan.annotations.classes[0].origin, file);
  ASSERT_EQ(scan.annotations.aliases.size(), 1u);
  EXPECT_EQ(scan.annotations.aliases[0].origin, file);
  // Both computed names start with the same literal, 'Prefix_' .. k and 'Prefix_' .. j, so they
  // collapse into one pattern instead of two equal ones.
  EXPECT_EQ(scan.global_patterns, Names{"Prefix_*"});
  // The scan keeps the text it read, so later passes can use it without opening the file again.
  ASSERT_NE(scan.text, nullptr);
  EXPECT_NE(scan.text->find("Point.new"), std::string::npos);
}

TEST(WorkspaceCollection, FileWideMarkReachesEveryGlobal) {
  const auto text = std::make_shared<const std::string>("---@meta\nA = 1\nfunction B() end\n");
  // The text is handed in directly, so the path is only a label and need not exist on disk.
  const auto scan = scan_lua_file_declarations("/w/meta.lua", text, false, false, {});
  ASSERT_TRUE(scan.has_value());
  ASSERT_EQ(scan->globals.globals.size(), 2u);
  // The mark stands once at the top, yet it must reach both the assignment A and the function B.
  for (const auto& g : scan->globals.globals) EXPECT_TRUE(g.meta_file) << g.name;
  // The same kind of global without the mark, to show that the flag comes from the text and is not
  // set by default.
  const auto plain = scan_lua_file_declarations("/w/plain.lua", std::make_shared<const std::string>("A = 1"), false,
                                                false, {});
  ASSERT_TRUE(plain.has_value());
  EXPECT_FALSE(plain->globals.globals.at(0).meta_file);
}

TEST(WorkspaceCollection, AnOpenDocumentIsScannedWithTheEditorsText) {
  test::TempDir dir;
  const fs::path open = dir.write("open.lua", "DiskName = 1\n");
  // The disk copy cannot even be decoded; the editor's text is all that counts.
  const fs::path wide = dir.write("wide.lua", kWide);
  OpenTexts texts;
  // Open texts are looked up by the full path string, so the key must be spelled as the walk
  // spells the path.
  texts.texts[open.string()] = "EditorName = 1\n";
  texts.texts[wide.string()] = "WideName = 1\n";
  ConfigSet config;
  const auto collection = collect_workspace_files({dir.path()}, config, &texts);
  ASSERT_EQ(collection.lua_scans.size(), 2u);
  EXPECT_EQ(global_names(collection.lua_scans[0].scan), Names{"EditorName"});
  // The kept text must be the editor's too; otherwise later passes would work on text that does
  // not match the globals.
  EXPECT_EQ(*collection.lua_scans[0].scan.text, "EditorName = 1\n");
  EXPECT_EQ(global_names(collection.lua_scans[1].scan), Names{"WideName"});
  EXPECT_TRUE(collection.unreadable.empty());
}

TEST(WorkspaceCollection, FilesGoneAfterTheWalkAreSilentlyAbsent) {
  test::TempDir dir;
  dir.write("kept.lua", "Kept = 1\n");
  const fs::path gone = dir.write("gone.lua", "Gone = 1\n");
  const fs::path gone_xml = dir.write("gone.xml", "<Ui/>");
  ConfigSet config;
  // Walk and read are run as two steps here, which leaves a moment in between to delete files that
  // are already listed.
  const workspace::WorkspaceFiles files = workspace::discover_workspace_files({dir.path()}, config);
  // Proves that gone.lua was listed; without this the test could pass simply because the walk had
  // missed it.
  ASSERT_EQ(files.lua_files.size(), 2u);
  fs::remove(gone);
  fs::remove(gone_xml);
  const auto collection = scan_workspace_file_lists(files.lua_files, files.xml_files, config, nullptr);
  EXPECT_EQ(scanned_names(collection, dir.path()), Names{"kept.lua"});
  // A missing file is not a failure, unlike one that exists but cannot be read or decoded.
  EXPECT_TRUE(collection.unreadable.empty());
}

TEST(WorkspaceCollection, UnreadableFilesAreListedConfigurationThenXmlThenLua) {
  test::TempDir dir;
  dir.write("a_wide.lua", kWide);
  dir.write("b_ok.lua", "Ok = 1\n");
  dir.write("c_ui.xml", kWide);
  dir.write("d_ui.xml", "<Ui></Ui>");
  // A folder given as a file path exists but has no content to read, so it fails differently from
  // the undecodable files.
  fs::create_directories(dir.path() / "e_folder.lua");
  fs::create_directories(dir.path() / "f_folder.xml");
  ConfigSet config;
  // Failures already recorded in the configuration are carried into the collection, ahead of those
  // met while reading.
  config.record_read_failure({dir.path() / "Addon.toc", "manifest failure"});
  // Folders named like files are walked as folders, so they are handed in directly.
  const std::vector<fs::path> lua = {dir.path() / "a_wide.lua", dir.path() / "b_ok.lua", dir.path() / "e_folder.lua"};
  const std::vector<fs::path> xml = {dir.path() / "c_ui.xml", dir.path() / "d_ui.xml", dir.path() / "f_folder.xml"};
  const auto collection = scan_workspace_file_lists(lua, xml, config, nullptr);
  // The order goes by kind, then by list position: c_ui.xml comes before a_wide.lua although its
  // name sorts later.
  EXPECT_EQ(unreadable_names(collection, dir.path()),
            (Names{"Addon.toc", "c_ui.xml", "f_folder.xml", "a_wide.lua", "e_folder.lua"}));
  EXPECT_EQ(collection.unreadable[0].error, "manifest failure");
  for (const auto& u : collection.unreadable) EXPECT_FALSE(u.error.empty()) << u.path;
  EXPECT_EQ(scanned_names(collection, dir.path()), Names{"b_ok.lua"});
  // A readable XML file gives its record, even one that declares nothing.
  ASSERT_EQ(collection.xml_scans.size(), 1u);
  EXPECT_EQ(collection.xml_scans[0].path, dir.path() / "d_ui.xml");
}

TEST(WorkspaceCollection, AFolderNamedLikeALuaFileIsWalked) {
  test::TempDir dir;
  dir.write("lib.lua/inner.lua", "Inner = 1\n");
  ConfigSet config;
  const auto collection = collect_workspace_files({dir.path()}, config, nullptr);
  EXPECT_EQ(scanned_names(collection, dir.path()), Names{"lib.lua/inner.lua"});
  EXPECT_TRUE(collection.unreadable.empty());
}

TEST(WorkspaceCollection, AFileWithoutReadPermissionIsUnreadable) {
  // Root can read the file whatever its mode, so the failure this test waits for would not happen.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  test::TempDir dir;
  const fs::path locked = dir.write("locked.lua", "Locked = 1\n");
  fs::permissions(locked, fs::perms::none);
  ConfigSet config;
  // Listing a file needs rights on its folder only, so the walk still finds locked.lua and the
  // failure comes from the read.
  const auto collection = collect_workspace_files({dir.path()}, config, nullptr);
  // Access is given back before the checks, so the file does not stay locked whatever they find.
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_EQ(unreadable_names(collection, dir.path()), Names{"locked.lua"});
  EXPECT_TRUE(collection.lua_scans.empty());
}

// What the index keeps for the life of the server holds no spare capacity: texts whose decoding
// shrank them (a byte-order mark dropped, a bad byte replaced) and record lists that grew by
// appending.
template <class Table>
void expect_lists_without_slack(const Table& table, const char* name) {
  for (const auto& [path, list] : table) {
    // The table's list type wraps a vector; capacity can be read only from the vector itself.
    const auto& records = list.vector();
    EXPECT_EQ(records.capacity(), records.size()) << name << ": " << path;
  }
}

TEST(WorkspaceCollection, KeptTextsAndRecordListsHoldNoSlack) {
  test::TempDir dir;
  std::string declarations;
  // Five is chosen to expose slack: a vector that doubles grows 1, 2, 4, 8 and would keep three
  // unused places.
  for (int i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i);
    declarations += "---@class Class" + n + "\nClass" + n + " = {}\n---@alias Alias" + n + " string\n";
    declarations += "function Global" + n + "() end\n_G[\"Made" + n + "\" .. x] = 1\n";
  }
  dir.write("bom.lua", "\xEF\xBB\xBF" + declarations);
  // The bad byte sits in a comment, so both files declare the same names and differ only in how
  // their text is decoded.
  dir.write("bad_byte.lua", declarations + "-- \xFF\n");
  ConfigSet config;
  WorkspaceCollection collection = collect_workspace_files({dir.path()}, config, nullptr);
  ASSERT_EQ(collection.lua_scans.size(), 2u);
  std::vector<std::shared_ptr<const std::string>> texts;
  for (const auto& file : collection.lua_scans) {
    ASSERT_TRUE(file.scan.text);
    EXPECT_EQ(file.scan.text->capacity(), file.scan.text->size()) << file.path;
    // Holds a share of each text, so the texts stay reachable after the collection is moved into
    // the index build.
    texts.push_back(file.scan.text);
  }
  // bad_byte.lua sorts before bom.lua, so index 1 is the file whose mark must be gone.
  EXPECT_FALSE(texts[1]->starts_with("\xEF\xBB\xBF"));

  // The build takes the collection over; from here on only texts and index may be used.
  const WorkspaceIndex index = build_workspace_index(std::move(collection), {}, {}, config);
  for (const auto* table : {&index.globals_by_file, &index.self_field_globals_by_file}) {
    expect_lists_without_slack(*table, "globals");
  }
  ASSERT_EQ(index.globals_by_file.size(), 2u);
  EXPECT_GE(index.globals_by_file.begin()->second.size(), 5u);
  // The slack checks pass on an empty table, so these counts prove that there are grown lists to
  // look at. Either file will do, as both hold the same five declarations.
  ASSERT_EQ(index.classes_by_file.begin()->second.size(), 5u);
  ASSERT_EQ(index.aliases_by_file.begin()->second.size(), 5u);
  expect_lists_without_slack(index.classes_by_file, "classes");
  expect_lists_without_slack(index.pattern_classes_by_file, "pattern classes");
  expect_lists_without_slack(index.aliases_by_file, "aliases");
  expect_lists_without_slack(index.events_by_file, "events");
  expect_lists_without_slack(index.self_fields_by_file, "self fields");
  expect_lists_without_slack(index.callback_registrations_by_file, "callback registrations");
  expect_lists_without_slack(index.self_calls_by_file, "self calls");
  // Patterns are stored as plain vectors without the wrapper, so the shared helper does not fit
  // them.
  for (const auto& [path, patterns] : index.global_patterns_by_file) {
    EXPECT_EQ(patterns.capacity(), patterns.size()) << path;
  }
}

}  // namespace
}  // namespace orvane::workspace
