// Unreadable files: the read step and the report that shows each (file, error) once.
#include "server/lsp/unreadable_files.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "support/temp_dir.hpp"

namespace orvane::server::lsp {
namespace {

namespace fs = std::filesystem;
const std::vector<fs::path> kRoots = {"/ws"};

std::optional<std::string> shown(platform::Receiver<Message>& rx) {
  auto got = rx.try_recv();
  if (!got.ok()) return std::nullopt;
  const auto& note = std::get<Notification>(*got);
  EXPECT_EQ(note.params["type"], 2);
  return note.params["message"].get<std::string>();
}

TEST(UnreadableFiles, FiveFilesOneWindowSortedByPath) {
  auto [tx, rx] = platform::channel<Message>();
  UnreadableMap unreadable, reported;
  for (const char* name : {"e.lua", "b.lua", "d.lua", "a.lua", "c.lua"}) unreadable[fs::path("/ws") / name] = "denied";
  report_unreadable_files(tx, unreadable, reported, kRoots);
  EXPECT_EQ(shown(rx), "orvane_ls couldn't read 5 files, so the workspace is analyzed without them. a.lua: denied. "
                       "b.lua: denied. c.lua: denied. And 2 more: see the log.");
  EXPECT_EQ(reported.size(), 5u);
  // Nothing new on the next turn.
  report_unreadable_files(tx, unreadable, reported, kRoots);
  EXPECT_EQ(shown(rx), std::nullopt);
}

TEST(UnreadableFiles, FixedThenBrokenAgainIsShownAgain) {
  auto [tx, rx] = platform::channel<Message>();
  UnreadableMap unreadable = {{"/elsewhere/x.lua", "it is saved as UTF-16; save it as UTF-8"}}, reported;
  report_unreadable_files(tx, unreadable, reported, kRoots);
  EXPECT_EQ(shown(rx), "orvane_ls couldn't read /elsewhere/x.lua, so the workspace is analyzed without it: it is "
                       "saved as UTF-16; save it as UTF-8.");
  report_unreadable_files(tx, {}, reported, kRoots);
  EXPECT_TRUE(reported.empty());
  report_unreadable_files(tx, unreadable, reported, kRoots);
  EXPECT_TRUE(shown(rx).has_value());
  // A different error for the same file is news too.
  unreadable["/elsewhere/x.lua"] = "denied";
  report_unreadable_files(tx, unreadable, reported, kRoots);
  EXPECT_TRUE(shown(rx).has_value());
}

TEST(UnreadableFiles, TwoFilesListBoth) {
  std::vector<std::pair<fs::path, std::string>> entries = {{"/ws/a.lua", "e1"}, {"/ws/sub/b.lua", "e2"}};
  EXPECT_EQ(compose_unreadable_message(entries, kRoots),
            "orvane_ls couldn't read 2 files, so the workspace is analyzed without them. a.lua: e1. sub/b.lua: e2.");
}

TEST(ReadStep, MissingUnreadableOpenAndScanned) {
  test::TempDir dir;
  const auto good = dir.write("good.lua", "local x = 1\n");
  const auto utf16 = dir.write("wide.lua", std::string("\xFF\xFE" "a\0b\0", 6));
  const auto scan = [](const fs::path&, std::string_view text) -> std::optional<std::size_t> {
    if (text.starts_with("#!")) return std::nullopt;
    return text.size();
  };
  using Kind = ReadStepResult<std::size_t>::Kind;

  auto scanned = read_step({good, 1}, nullptr, scan);
  EXPECT_EQ(scanned.kind, Kind::Scanned);
  EXPECT_EQ(scanned.scan, 12u);
  EXPECT_EQ(scanned.file.flag, 1);

  EXPECT_EQ(read_step({dir.path() / "gone.lua", 0}, nullptr, scan).kind, Kind::Skipped);

  auto wide = read_step({utf16, 0}, nullptr, scan);
  EXPECT_EQ(wide.kind, Kind::Unreadable);
  EXPECT_FALSE(wide.error.empty());

  EXPECT_EQ(read_step({dir.path(), 0}, nullptr, scan).kind, Kind::Unreadable);  // a folder

  // An open document is scanned from the editor's text even when the disk copy is bad.
  const std::string editor = "return 1";
  auto open = read_step({utf16, 0}, &editor, scan);
  EXPECT_EQ(open.kind, Kind::Scanned);
  EXPECT_EQ(open.scan, 8u);

  const std::string shebang = "#!/usr/bin/lua";
  EXPECT_EQ(read_step({good, 0}, &shebang, scan).kind, Kind::Skipped);
}

}  // namespace
}  // namespace orvane::server::lsp
