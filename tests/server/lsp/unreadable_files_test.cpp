// Unreadable files: the report that shows each (file, error) once.
#include "server/lsp/unreadable_files.hpp"

#include <gtest/gtest.h>

namespace orvane::server::lsp {
namespace {

namespace fs = std::filesystem;
// Calls report_unreadable_files with hand-made maps and reads back the message it queues on the
// channel. One map holds what is unreadable now, the other what was already reported; the call
// compares them, sends what is new and brings the second into line with the first. That second map
// must therefore be carried from call to call. Paths under this root are shown relative to it,
// others in full.
const std::vector<fs::path> kRoots = {"/ws"};

// Takes one waiting message and returns nullopt when none is queued, so call it after the report
// has returned.
std::optional<std::string> shown(platform::Receiver<Message>& rx) {
  auto got = rx.try_recv();
  if (!got.ok()) return std::nullopt;
  const auto& note = std::get<Notification>(*got);
  EXPECT_EQ(note.params["type"], 2);
  return note.params["message"].get<std::string>();
}

TEST(UnreadableFiles, FiveFilesOneWindowSortedByPath) {
  auto [tx, rx] = platform::channel<Message>();
  workspace::UnreadableMap unreadable, reported;
  for (const char* name : {"e.lua", "b.lua", "d.lua", "a.lua", "c.lua"}) unreadable[fs::path("/ws") / name] = "denied";
  report_unreadable_files(tx, unreadable, reported, kRoots);
  EXPECT_EQ(shown(rx), "orvane_ls couldn't read 5 files, so the workspace is analyzed without them. a.lua: denied. "
                       "b.lua: denied. c.lua: denied. And 2 more: see the log.");
  // All five are remembered, including the two the message leaves to the log, so none is news next
  // time.
  EXPECT_EQ(reported.size(), 5u);
  // Nothing new on the next turn.
  report_unreadable_files(tx, unreadable, reported, kRoots);
  EXPECT_EQ(shown(rx), std::nullopt);
}

TEST(UnreadableFiles, FixedThenBrokenAgainIsShownAgain) {
  auto [tx, rx] = platform::channel<Message>();
  workspace::UnreadableMap unreadable = {{"/elsewhere/x.lua", "it is saved as UTF-16; save it as UTF-8"}}, reported;
  report_unreadable_files(tx, unreadable, reported, kRoots);
  EXPECT_EQ(shown(rx), "orvane_ls couldn't read /elsewhere/x.lua, so the workspace is analyzed without it: it is "
                       "saved as UTF-16; save it as UTF-8.");
  // An empty map forgets the file; otherwise the same error below would count as already shown.
  report_unreadable_files(tx, {}, reported, kRoots);
  EXPECT_TRUE(reported.empty());
  report_unreadable_files(tx, unreadable, reported, kRoots);
  EXPECT_TRUE(shown(rx).has_value());
  // A different error for the same file is news too.
  unreadable["/elsewhere/x.lua"] = "denied";
  report_unreadable_files(tx, unreadable, reported, kRoots);
  EXPECT_TRUE(shown(rx).has_value());
}

}  // namespace
}  // namespace orvane::server::lsp
