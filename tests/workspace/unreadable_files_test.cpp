// Unreadable files: the read step and the text that names them.
#include "workspace/unreadable_files.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "support/temp_dir.hpp"

namespace orvane::workspace {
namespace {

namespace fs = std::filesystem;
// Both test paths lie under this root, and the expected text shows them relative to it:
// /ws/sub/b.lua becomes sub/b.lua.
const std::vector<fs::path> kRoots = {"/ws"};

TEST(UnreadableFiles, TwoFilesListBoth) {
  std::vector<std::pair<fs::path, std::string>> entries = {{"/ws/a.lua", "e1"}, {"/ws/sub/b.lua", "e2"}};
  EXPECT_EQ(compose_unreadable_message(entries, kRoots),
            "orvane_ls couldn't read 2 files, so the workspace is analyzed without them. a.lua: e1. sub/b.lua: e2.");
}

TEST(ReadStep, MissingUnreadableOpenAndScanned) {
  test::TempDir dir;
  const auto good = dir.write("good.lua", "local x = 1\n");
  // The literal is split because the letter a is a hex digit and would otherwise join the \xFE
  // escape. The explicit length 6 keeps the zero bytes; without it the string would end after
  // three.
  const auto utf16 = dir.write("wide.lua", std::string("\xFF\xFE" "a\0b\0", 6));
  // Returning the text's size lets the checks below tell which text was scanned.
  const auto scan = [](const fs::path&, std::string_view text) -> std::optional<std::size_t> {
    if (text.starts_with("#!")) return std::nullopt;
    return text.size();
  };
  using Kind = ReadStepResult<std::size_t>::Kind;

  auto scanned = read_step({good, 1}, nullptr, scan);
  EXPECT_EQ(scanned.kind, Kind::Scanned);
  EXPECT_EQ(scanned.scan, 12u);
  EXPECT_EQ(scanned.file.flag, 1);

  // A missing file counts as skipped, not as unreadable.
  EXPECT_EQ(read_step({dir.path() / "gone.lua", 0}, nullptr, scan).kind, Kind::Skipped);

  auto wide = read_step({utf16, 0}, nullptr, scan);
  EXPECT_EQ(wide.kind, Kind::Unreadable);
  EXPECT_FALSE(wide.error.empty());

  EXPECT_EQ(read_step({dir.path(), 0}, nullptr, scan).kind, Kind::Unreadable);  // a folder

  // An open document is scanned from the editor's text even when the disk copy is bad.
  const std::string editor = "return 1";
  // 8 is the length of the editor's text; the disk copy has 6 bytes.
  auto open = read_step({utf16, 0}, &editor, scan);
  EXPECT_EQ(open.kind, Kind::Scanned);
  EXPECT_EQ(open.scan, 8u);

  // The disk copy of good.lua scans fine, so the skip comes from scan returning nullopt for the
  // editor's text.
  const std::string shebang = "#!/usr/bin/lua";
  EXPECT_EQ(read_step({good, 0}, &shebang, scan).kind, Kind::Skipped);
}

}  // namespace
}  // namespace orvane::workspace
