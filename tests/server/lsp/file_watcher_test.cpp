// File watcher: event classification and batching, debounce timing, and real inotify
// events in a temporary folder.
#include "server/lsp/file_watcher/file_watcher.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include <fmt/format.h>
#include <thread>

#include "server/lsp/uri.hpp"
#include "support/temp_dir.hpp"

namespace orvane::server::lsp::file_watcher {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using workspace::EventKind;
using workspace::Mode;
using workspace::SubKind;
using workspace::WatchError;
using workspace::WatchEvent;
using workspace::WatchMessage;

// Drives the file watcher at three levels. Hand-made events go straight into a batch, whose
// pending changes become (path, type) pairs by a look at the disk; the debounce loop runs on its
// own thread between two channels with short timings; and a live watcher reports real changes
// below a temporary folder. The type numbers are the protocol's: 1 created, 2 changed, 3 deleted.
// Since types are settled at flush time, the tests put files on disk, or leave them out, before
// flushing, and the live test waits for one notification before it changes the same file again.
WatchEvent event(EventKind kind, SubKind sub, Mode mode, std::vector<fs::path> paths) {
  return WatchEvent{kind, sub, mode, std::move(paths), false};
}

// (file name relative to `base`, type) of the batch's file events, in order.
std::vector<std::pair<std::string, int>> flush(const PendingBatch& batch, const fs::path& base) {
  std::vector<std::pair<std::string, int>> out;
  for (const auto& change : batch.changes()) {
    // The conversion gives nothing for a change that turns out to be no news, such as an unwanted
    // path that still exists, so the result can be shorter than the batch.
    if (auto e = pending_change_to_file_event(change)) {
      const std::string path = *uri_to_file_path((*e)["uri"].get<std::string>());
      out.emplace_back(fs::path(path).lexically_relative(base).string(), (*e)["type"].get<int>());
    }
  }
  return out;
}

using Changes = std::vector<std::pair<std::string, int>>;

class WatcherEvents : public ::testing::Test {
 protected:
  // Roots are passed on every call, so a test may fill them in after the fixture is built, as long
  // as it does so before feeding.
  void feed(const WatchMessage& m) { on_watcher_event(m, batch, roots); }
  fs::path at(const char* name) const { return dir.path() / name; }

  test::TempDir dir;
  std::vector<WatchedRoot> roots;
  PendingBatch batch;
};

TEST_F(WatcherEvents, OnlyWantedFilesAndRelevantKindsAreCollected) {
  dir.write("README.md", "x");
  dir.write("Frame.XML", "x");
  dir.write("a.lua", "x");
  dir.write("b.toc", "x");
  dir.write("settings.orvanerc.json", "{}");
  feed(event(EventKind::Modify, SubKind::Data, Mode::Any, {at("README.md"), at("Frame.XML")}));
  // Changed attributes, an open and a close after reading leave the content as it was, so none of
  // them may add to the batch.
  feed(event(EventKind::Modify, SubKind::Metadata, Mode::Any, {at("a.lua")}));
  feed(event(EventKind::Access, SubKind::Open, Mode::Write, {at("a.lua")}));
  feed(event(EventKind::Access, SubKind::Close, Mode::Read, {at("a.lua")}));
  EXPECT_TRUE(batch.empty());
  // A close after writing does count. The data event below names a.lua again, yet the file appears
  // once in the result, at the place of its first event.
  feed(event(EventKind::Access, SubKind::Close, Mode::Write, {at("a.lua")}));
  feed(event(EventKind::Modify, SubKind::Data, Mode::Any, {at("a.lua"), at("b.toc"), at("settings.orvanerc.json")}));
  // An error message must neither add a change nor discard those already collected.
  feed(WatchError{"boom"});
  EXPECT_EQ(flush(batch, dir.path()), (Changes{{"a.lua", 2}, {"b.toc", 2}, {"settings.orvanerc.json", 2}}));
}

TEST_F(WatcherEvents, TypesComeFromTheDiskAtFlushTime) {
  // Created and deleted within the batch: deleted.
  feed(event(EventKind::Create, SubKind::File, Mode::Any, {at("gone.lua")}));
  // Deleted and recreated, with and without a creation event.
  dir.write("again.lua", "x");
  // Both files exist at flush time, so neither is reported as deleted. The creation event makes
  // again.lua type 1, while changed.lua, which only got a modify afterwards, becomes type 2.
  feed(event(EventKind::Remove, SubKind::File, Mode::Any, {at("again.lua")}));
  feed(event(EventKind::Create, SubKind::File, Mode::Any, {at("again.lua")}));
  dir.write("changed.lua", "x");
  feed(event(EventKind::Remove, SubKind::File, Mode::Any, {at("changed.lua")}));
  feed(event(EventKind::Modify, SubKind::Data, Mode::Any, {at("changed.lua")}));
  // A rename reported as the old and the new name.
  dir.write("b.lua", "x");
  feed(event(EventKind::Modify, SubKind::Name, Mode::From, {at("a.lua")}));
  // The new name of a rename does not count as a creation: b.lua exists and comes out as 2, while
  // the old name is missing from the disk and comes out as 3.
  feed(event(EventKind::Modify, SubKind::Name, Mode::To, {at("b.lua")}));
  EXPECT_EQ(flush(batch, dir.path()),
            (Changes{{"gone.lua", 3}, {"again.lua", 1}, {"changed.lua", 2}, {"a.lua", 3}, {"b.lua", 2}}));
}

TEST_F(WatcherEvents, NewFoldersAreWalkedAndVanishedFoldersReported) {
  dir.write("tree/one.lua", "x");
  dir.write("tree/sub/two.lua", "x");
  dir.write("tree/sub/deeper/three.xml", "x");
  dir.write("tree/notes.txt", "x");
  // One event for the folder has to yield the files below it at every depth, because files written
  // before a watch exists cause no events of their own. The folder itself and notes.txt stay out
  // of the result.
  feed(event(EventKind::Create, SubKind::Folder, Mode::Any, {at("tree")}));
  feed(event(EventKind::Create, SubKind::File, Mode::Any, {at("tree/notes.txt")}));
  // A modify of an existing folder does not walk it.
  dir.write("other/x.lua", "x");
  feed(event(EventKind::Modify, SubKind::Data, Mode::Any, {at("other")}));
  // Only the folder's removal is reported: the folder itself is the change.
  feed(event(EventKind::Remove, SubKind::Folder, Mode::Any, {at("removed")}));
  // An unwanted path that still exists is no news.
  feed(event(EventKind::Remove, SubKind::Any, Mode::Any, {at("tree/notes.txt")}));
  // A new tree is listed parents first, siblings by name, whatever the file system's order.
  EXPECT_EQ(flush(batch, dir.path()),
            (Changes{{"tree/one.lua", 1}, {"tree/sub/two.lua", 1}, {"tree/sub/deeper/three.xml", 1}, {"removed", 3}}));
}

TEST_F(WatcherEvents, LostEventsReportEveryRoot) {
  dir.write("r1/a.lua", "x");
  dir.write("r2/b.lua", "x");
  roots = {{at("r1"), std::nullopt}, {at("r2"), std::nullopt}};
  feed(event(EventKind::Create, SubKind::File, Mode::Any, {at("r1/a.lua")}));
  WatchEvent lost;
  lost.kind = EventKind::Other;
  // The flag alone, without any path, stands for lost events. Both roots are then added as changed
  // folders, behind the file already pending, which keeps its type 1.
  lost.need_rescan = true;
  feed(lost);
  EXPECT_EQ(flush(batch, dir.path()), (Changes{{"r1/a.lua", 1}, {"r1", 2}, {"r2", 2}}));
}

TEST_F(WatcherEvents, ResolvedRootPathsAreMappedBackToTheClientsName) {
  dir.write("real/a.lua", "x");
  fs::create_directory_symlink(at("real"), at("link"));
  // The watched name is the link, but the event carries the real path. The root holds both, so
  // real/a.lua can be turned into link/a.lua, the name the client knows.
  roots = {{at("link"), fs::canonical(at("link"))}};
  feed(event(EventKind::Modify, SubKind::Data, Mode::Any, {fs::canonical(at("real")) / "a.lua"}));
  EXPECT_EQ(flush(batch, dir.path()), (Changes{{"link/a.lua", 2}}));
}

TEST(PendingBatchTest, PathsCompareByComponents) {
  PendingBatch batch;
  // The three spellings must meet in one entry. Standard path comparison ignores the doubled slash
  // but not the "." component, so the batch has to drop that itself. The second add raises the
  // created flag on the existing entry, and add_if_absent leaves it raised.
  batch.add("/w//a.lua", false);
  batch.add("/w/a.lua", true);
  batch.add_if_absent("/w/./a.lua");
  ASSERT_EQ(batch.changes().size(), 1u);
  EXPECT_TRUE(batch.changes()[0].created);
}

// Feeds the debounce loop by hand with short timings.
struct Debounce {
  // The first timing is the quiet time that closes a batch, the second the longest a batch may
  // stay open. The loop takes the receiving end of the events and the sending end of the output;
  // the test keeps the opposite ends.
  explicit Debounce(DebounceTimings timings) {
    auto [etx, erx] = platform::channel<WatchMessage>();
    auto [otx, orx] = platform::channel<Message>();
    events = std::move(etx);
    output = std::move(orx);
    thread = std::thread(watch_debounce_main, std::move(erx), std::move(otx), std::make_shared<SharedRoots>(), timings);
  }
  ~Debounce() {
    // Dropping the sender closes the channel and lets the loop end. Joining first would wait
    // forever on a loop that still expects events.
    events.reset();
    thread.join();
  }
  platform::Sender<WatchMessage> events;
  platform::Receiver<Message> output;
  std::thread thread;
};

std::size_t change_count(const Message& m) {
  return std::get<Notification>(m).params["changes"].size();
}

TEST(DebounceLoop, ABurstBecomesOneNotification) {
  test::TempDir dir;
  const auto file = dir.write("a.lua", "x");
  // The 100 ms quiet time closes this batch; the five-second limit is far too long to play a part.
  Debounce d({std::chrono::milliseconds(100), std::chrono::milliseconds(5000)});
  d.events.send(event(EventKind::Modify, SubKind::Data, Mode::Any, {file}));
  d.events.send(event(EventKind::Modify, SubKind::Data, Mode::Any, {file}));
  auto got = d.output.recv_for(10s);
  ASSERT_TRUE(got.ok());
  const auto& note = std::get<Notification>(*got);
  EXPECT_EQ(note.method, "workspace/didChangeWatchedFiles");
  ASSERT_EQ(note.params["changes"].size(), 1u);
  EXPECT_EQ(note.params["changes"][0]["type"], 2);
  // Nothing that contributes nothing is sent.
  d.events.send(event(EventKind::Modify, SubKind::Metadata, Mode::Any, {file}));
  // The wait is three times the quiet time, so a notification for the metadata event would have
  // arrived by now.
  EXPECT_EQ(d.output.recv_for(300ms).status(), platform::RecvStatus::Timeout);
}

TEST(DebounceLoop, ASteadyStreamIsCutAtTheLongestBatch) {
  test::TempDir dir;
  // Events come about 40 ms apart, so the 200 ms quiet time should not run out while they last.
  // The 150 ms limit has to close the first batch, after roughly four of the ten files.
  Debounce d({std::chrono::milliseconds(200), std::chrono::milliseconds(150)});
  for (int i = 0; i < 10; ++i) {
    // The file is written before its event is sent, so it is on disk whenever the batch is
    // flushed. Different names keep the changes from merging.
    d.events.send(event(EventKind::Create, SubKind::File, Mode::Any, {dir.write(fmt::format("{}.lua", i), "")}));
    std::this_thread::sleep_for(40ms);
  }
  auto first = d.output.recv_for(10s);
  ASSERT_TRUE(first.ok());
  EXPECT_LT(change_count(*first), 10u);  // the first batch closed before the stream ended
  std::size_t total = change_count(*first);
  while (total < 10) {
    auto next = d.output.recv_for(10s);
    ASSERT_TRUE(next.ok());
    total += change_count(*next);
  }
  // An exact sum shows that the cut between batches neither loses a file nor reports one twice.
  EXPECT_EQ(total, 10u);
}

TEST(DebounceLoop, EndsWhenTheMainLoopIsGone) {
  test::TempDir dir;
  auto file = dir.write("a.lua", "");
  Debounce d({std::chrono::milliseconds(10), std::chrono::milliseconds(50)});
  // With the receiver gone, the loop can't deliver its batch and must end although the event
  // channel is still open.
  d.output.reset();
  d.events.send(event(EventKind::Modify, SubKind::Data, Mode::Any, {file}));
  d.thread.join();
  // The destructor joins again, and joining a thread that was already joined throws. An empty
  // thread gives it something to join.
  d.thread = std::thread([] {});
}

// Real inotify events.
class LiveWatcher : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = FileWatcher::start({std::chrono::milliseconds(100), std::chrono::milliseconds(1000)});
    ASSERT_TRUE(started);
    watcher.emplace(std::move(*started));
    root = dir.path() / "root";
    // This folder exists before watching starts, so its later events test the watches set up for
    // subfolders at the start.
    fs::create_directories(root / "existing");
    const fs::path roots[] = {root};
    watcher->set_watched_folders(roots);
  }

  // Receives notifications until (path, type) has been reported; batches may split under
  // load, so every change seen is kept in order.
  bool wait_for(const std::string& path, int type) {
    // One deadline covers all receives together, so a stream of unrelated notifications can't
    // stretch the wait beyond ten seconds.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
      // Earlier changes are searched first, so a pair that was already reported succeeds at once.
      // A test has to wait for a new pair each time.
      for (const auto& [p, t] : seen) {
        if (p == path && t == type) return true;
      }
      auto got = watcher->output().recv_until(deadline);
      if (!got.ok()) return false;
      for (const auto& c : std::get<Notification>(*got).params["changes"]) {
        const std::string file = *uri_to_file_path(c["uri"].get<std::string>());
        seen.emplace_back(fs::path(file).lexically_relative(root).string(), c["type"].get<int>());
      }
    }
  }
  int first_type(const std::string& path) const {
    for (const auto& [p, t] : seen) {
      if (p == path) return t;
    }
    // Zero is no protocol type and means that the path has not been reported so far.
    return 0;
  }

  test::TempDir dir;
  fs::path root;
  std::optional<FileWatcher> watcher;
  std::vector<std::pair<std::string, int>> seen;
};

TEST_F(LiveWatcher, CreateModifyDeleteAndNewFolders) {
  std::ofstream(root / "a.lua") << "local a";
  std::ofstream(root / "ignored.txt") << "x";
  ASSERT_TRUE(wait_for("a.lua", 1));

  std::ofstream(root / "existing" / "b.lua") << "x";
  ASSERT_TRUE(wait_for("existing/b.lua", 1));
  // The creation has already been reported, so this write falls into a later batch and comes out
  // as 2. In the same batch it would have merged into the creation.
  std::ofstream(root / "a.lua", std::ios::app) << "\n";
  ASSERT_TRUE(wait_for("a.lua", 2));

  fs::remove(root / "a.lua");
  ASSERT_TRUE(wait_for("a.lua", 3));

  // A folder created after watching started is watched too, with what it already holds.
  fs::create_directories(root / "new" / "deep");
  std::ofstream(root / "new" / "deep" / "c.toc") << "## Title: x";
  ASSERT_TRUE(wait_for("new/deep/c.toc", 1));
  std::this_thread::sleep_for(50ms);
  // The folder's first content has been reported by now, so this file checks that later events in
  // a new folder arrive too.
  std::ofstream(root / "new" / "deep" / "d.lua") << "x";
  ASSERT_TRUE(wait_for("new/deep/d.lua", 1));

  EXPECT_EQ(first_type("existing/b.lua"), 1);
  EXPECT_EQ(first_type("ignored.txt"), 0);
  EXPECT_EQ(first_type("new"), 0);
}

TEST_F(LiveWatcher, WatchedFoldersFollowTheList) {
  const fs::path other = dir.path() / "other";
  fs::create_directories(other);
  const fs::path same[] = {root};
  watcher->set_watched_folders(same);
  ASSERT_EQ(watcher->watched_roots().size(), 1u);

  // Four entries give two roots: the repeated folder counts once and the missing one is left out.
  const fs::path both[] = {root, other, other, dir.path() / "missing"};
  watcher->set_watched_folders(both);
  auto roots = watcher->watched_roots();
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[1].path, other);
  EXPECT_EQ(roots[1].resolved_path, fs::canonical(other));

  const fs::path only_other[] = {other};
  watcher->set_watched_folders(only_other);
  ASSERT_EQ(watcher->watched_roots().size(), 1u);
  // The unwatched file is written first. If its folder were still watched, its event would come
  // before the one waited for, so the check for its absence needs no extra delay.
  std::ofstream(root / "unwatched.lua") << "x";
  std::ofstream(other / "watched.lua") << "x";
  // Paths are made relative to the first root, hence the leading "..".
  ASSERT_TRUE(wait_for("../other/watched.lua", 1));
  EXPECT_EQ(first_type("unwatched.lua"), 0);
}

}  // namespace
}  // namespace orvane::server::lsp::file_watcher
