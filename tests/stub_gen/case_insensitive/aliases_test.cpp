// The case-insensitive alias marking: one line at a time, whole folders, second runs,
// line ends, write failures, and the shared annotation set's core folder.
#include "stub_gen/case_insensitive/aliases.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "stub_source_stand_ins/stub_source_stand_ins.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

namespace fs = std::filesystem;

// Checks the marking first on single lines and then on folders written to a temporary directory.
// This helper reads files in binary mode, so carriage returns and a missing final line end stay
// visible to the comparisons. The folder tests compare text and modification time before and after
// a run to tell marked, untouched and rewritten files apart. The last test runs on a copy of the
// real annotation folder.
std::string alias_test_file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A file rewritten with the same bytes looks equal as text; the modification time is what shows
// the write.
fs::file_time_type alias_test_mtime(const fs::path& path) { return fs::last_write_time(path); }

TEST(MarkCaseInsensitiveAliasLine, MarksOnlyExactDeclarationsOfListedNames) {
  // The match is strict: exactly one blank after the tag, no indentation, the same letter case,
  // and a name that ends at white space or the line end. FramePointX therefore does not count as
  // FramePoint. A line that does not match comes back unchanged.
  const struct {
    const char* line;
    const char* out;
    // An already marked line is found but not changed. Without that difference a second run would
    // either report its names as missing or write the files again.
    bool found;
    bool changed;
  } cases[] = {
      {"---@alias FramePoint \"TOP\"|\"BOTTOM\"", "---@alias (case-insensitive) FramePoint \"TOP\"|\"BOTTOM\"", true,
       true},
      {"---@alias (case-insensitive) FramePoint \"TOP\"", "---@alias (case-insensitive) FramePoint \"TOP\"", true,
       false},
      {"---@alias FramePoint", "---@alias (case-insensitive) FramePoint", true, true},
      {"---@alias FramePoint\t\"TOP\"", "---@alias (case-insensitive) FramePoint\t\"TOP\"", true, true},
      // A non-breaking space ends the name like a blank does.
      {"---@alias FramePoint\u00a0\"TOP\"", "---@alias (case-insensitive) FramePoint\u00a0\"TOP\"", true, true},
      {"---@alias FramePointX \"TOP\"", "---@alias FramePointX \"TOP\"", false, false},
      {"---@alias framepoint \"TOP\"", "---@alias framepoint \"TOP\"", false, false},
      {"---@alias  FramePoint \"TOP\"", "---@alias  FramePoint \"TOP\"", false, false},
      {"  ---@alias FramePoint \"TOP\"", "  ---@alias FramePoint \"TOP\"", false, false},
      {"---@alias Other string", "---@alias Other string", false, false},
      {"---@alias ", "---@alias ", false, false},
      {"---@alias (case-insensitive) ", "---@alias (case-insensitive) ", false, false},
      {"---@alias(case-insensitive) FramePoint", "---@alias(case-insensitive) FramePoint", false, false},
      {"---@class FramePoint", "---@class FramePoint", false, false},
  };
  for (const auto& c : cases) {
    // Fresh for each row, since the function adds to the set and a name left from an earlier row
    // would hide a miss.
    NameSet found;
    bool changed = false;
    EXPECT_EQ(mark_case_insensitive_alias_line(c.line, found, changed), c.out) << c.line;
    EXPECT_EQ(found.contains("FramePoint"), c.found) << c.line;
    EXPECT_EQ(changed, c.changed) << c.line;
  }
}

TEST(WriteCaseInsensitiveAliases, MarksEveryListedAliasOnceAndASecondRunWritesNothing) {
  test::TempDir dir;
  std::string first = "---@meta _\n";
  std::string second = "-- more\n";
  // Even positions go to A.lua and odd ones to the nested B.lua, six and five of the eleven names.
  // Finding them all takes both files, and so a walk into subfolders.
  for (std::size_t i = 0; i < CASE_INSENSITIVE_ALIAS_NAMES.size(); ++i) {
    (i % 2 == 0 ? first : second) += "---@alias " + std::string(CASE_INSENSITIVE_ALIAS_NAMES[i]) + " string\n";
  }
  const fs::path a = dir.write("core/A.lua", first);
  const fs::path b = dir.write("core/Sub/B.lua", second);
  // No listed name here, so the file must keep its carriage returns; a file that is changed loses
  // them.
  const fs::path untouched = dir.write("core/C.lua", "---@alias Other string\r\nlocal x = 1\r\n");

  testing::internal::CaptureStderr();
  ASSERT_TRUE(write_case_insensitive_aliases(dir.path() / "core").ok());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("  Case-insensitive aliases: marked 11"), std::string::npos);
  EXPECT_EQ(alias_test_file_text(a).find("---@alias FramePoint"), std::string::npos);
  EXPECT_NE(alias_test_file_text(a).find("---@alias (case-insensitive) FramePoint string\n"), std::string::npos);
  EXPECT_NE(alias_test_file_text(b).find("---@alias (case-insensitive) ClickButton string\n"), std::string::npos);
  EXPECT_EQ(alias_test_file_text(untouched), "---@alias Other string\r\nlocal x = 1\r\n");

  const std::string a_text = alias_test_file_text(a);
  const std::string b_text = alias_test_file_text(b);
  const auto a_time = alias_test_mtime(a);
  const auto b_time = alias_test_mtime(b);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(write_case_insensitive_aliases(dir.path() / "core").ok());
  // The second run logs 11 again because the count is of names found, not of lines changed.
  EXPECT_NE(testing::internal::GetCapturedStderr().find("  Case-insensitive aliases: marked 11"), std::string::npos);
  EXPECT_EQ(alias_test_file_text(a), a_text);
  EXPECT_EQ(alias_test_file_text(b), b_text);
  // Equal times show that the second run did not write the files at all.
  EXPECT_EQ(alias_test_mtime(a), a_time);
  EXPECT_EQ(alias_test_mtime(b), b_time);
}

TEST(WriteCaseInsensitiveAliases, MissingNamesAreListedAfterEveryFileIsMarked) {
  test::TempDir dir;
  const fs::path crlf = dir.write("core/A.lua", "---@alias FramePoint \"TOP\"\r\nlocal x\r\n");
  const fs::path no_end = dir.write("core/B.lua", "---@alias DrawLayer \"ARTWORK\"");
  // Two of the eleven names are present. The call fails over the other nine, but both files have
  // been marked by then: a failure does not mean that nothing was written.
  const platform::Result<void> result = write_case_insensitive_aliases(dir.path() / "core");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.failure().message,
            "Case-insensitive aliases: no declaration found for InventorySlotName, FrameType, FrameStrata, "
            "JustifyHorizontal, JustifyVertical, Orientation, LoopType, ClickButton, AnimationType");
  // A rewritten file gets plain line feeds throughout, even on lines that were not marked.
  EXPECT_EQ(alias_test_file_text(crlf), "---@alias (case-insensitive) FramePoint \"TOP\"\nlocal x\n");
  // No line end is added where the file had none.
  EXPECT_EQ(alias_test_file_text(no_end), "---@alias (case-insensitive) DrawLayer \"ARTWORK\"");

  // A folder that does not exist reads like an empty one: the failure lists all eleven names and
  // says nothing of the folder.
  const platform::Result<void> missing_folder = write_case_insensitive_aliases(dir.path() / "absent");
  ASSERT_FALSE(missing_folder.ok());
  EXPECT_EQ(missing_folder.failure().message,
            "Case-insensitive aliases: no declaration found for FramePoint, InventorySlotName, FrameType, DrawLayer, "
            "FrameStrata, JustifyHorizontal, JustifyVertical, Orientation, LoopType, ClickButton, AnimationType");
}

TEST(WriteCaseInsensitiveAliases, AFailedWriteEndsTheCallNamingTheFile) {
  test::TempDir dir;
  const fs::path first = dir.write("core/A.lua", "---@alias FramePoint string\n");
  const fs::path blocked = dir.write("core/B.lua", "---@alias DrawLayer string\n");
  const fs::path later = dir.write("core/C.lua", "---@alias FrameStrata string\n");
  // The replacement goes through a temporary file beside the target: a folder in its
  // place makes the write fail even for a user whom permissions do not stop.
  fs::create_directory(dir.path() / "core" / (".B.lua.tmp-" + std::to_string(::getpid())));
  // A.lua is handled first and stays marked, B.lua fails, and C.lua is never reached. The files
  // are thus taken in name order, the first failed write ends the call, and earlier changes are
  // not undone.
  const platform::Result<void> result = write_case_insensitive_aliases(dir.path() / "core");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.failure().message, "Case-insensitive aliases: writing " + blocked.string() + ": Is a directory");
  EXPECT_EQ(alias_test_file_text(first), "---@alias (case-insensitive) FramePoint string\n");
  // The target keeps its old text because the new text never got past the temporary file.
  EXPECT_EQ(alias_test_file_text(blocked), "---@alias DrawLayer string\n");
  EXPECT_EQ(alias_test_file_text(later), "---@alias FrameStrata string\n");
}

TEST(WriteCaseInsensitiveAliases, FindsAllElevenInTheSharedCoreFolder) {
  const fs::path shared_core = stand_ins::shared_annotations_dir() / "Annotations" / "Core";
  // Stops here with the path when the folder is absent; otherwise the copy below would throw a
  // less helpful error.
  ASSERT_TRUE(fs::is_directory(shared_core)) << shared_core;
  test::TempDir dir;
  // The marking edits files in place, so it works on a copy and leaves the shared folder as it
  // was. The recursive option is needed: without it the subfolders, UIType.lua among them, would
  // not be copied.
  fs::copy(shared_core, dir.path() / "Core", fs::copy_options::recursive);
  testing::internal::CaptureStderr();
  const platform::Result<void> result = write_case_insensitive_aliases(dir.path() / "Core");
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(result.ok()) << result.failure().message;
  EXPECT_NE(log.find("  Case-insensitive aliases: marked 11"), std::string::npos) << log;
  const std::string ui_type = alias_test_file_text(dir.path() / "Core" / "Widget" / "UIType" / "UIType.lua");
  EXPECT_NE(ui_type.find("---@alias (case-insensitive) FramePoint"), std::string::npos);
  // Both checks are needed: the first would pass even if a second, unmarked declaration were left
  // behind.
  EXPECT_EQ(ui_type.find("---@alias FramePoint"), std::string::npos);
  // Files without a listed declaration keep their bytes.
  EXPECT_EQ(alias_test_file_text(dir.path() / "Core" / "Widget" / "Frame" / "GameTooltip.lua"),
            alias_test_file_text(shared_core / "Widget" / "Frame" / "GameTooltip.lua"));
}

}  // namespace
}  // namespace orvane::stub_gen
