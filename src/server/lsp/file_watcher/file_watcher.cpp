// Batching watcher events into didChangeWatchedFiles notifications.
#include "server/lsp/file_watcher/file_watcher.hpp"

#include <pthread.h>

#include <algorithm>
#include <iterator>

#include "platform/log.hpp"
#include "platform/thread_body.hpp"
#include "server/lsp/uri.hpp"
#include "server/lsp/utf8_text.hpp"
#include "workspace/discovery/folder_listing.hpp"
#include "workspace/display_path.hpp"

namespace orvane::server::lsp::file_watcher {

namespace fs = std::filesystem;

namespace {

// Turns raw watcher messages into batched notifications on a thread of its own. The platform
// watcher sends into one channel; watch_debounce_main receives from it, lets on_watcher_event pick
// the paths worth keeping into a PendingBatch, and sends each finished batch through a second
// channel that output() hands out. An event only nominates a path: whether it counts as deleted is
// settled against the disk when the batch is flushed. The watched roots are shared with the thread
// through SharedRoots and its mutex. Shutdown depends on order, as both channels must be let go
// before the thread is joined.
constexpr std::string_view kFileWatcherTarget = "orvane_lsp::lsp::main_loop::file_watcher";

// Component-wise key: "a//b/" and "a/b" are one path.
std::string path_key(const fs::path& p) {
  // The key is built from the text alone, so links and ".." stay unresolved. The root slash goes
  // in first and then serves as the separator: "/a/./b/" becomes "/a/b", while a relative "a/b"
  // keeps a different key.
  std::string key;
  if (p.has_root_directory()) key.push_back('/');
  for (const auto& part : p.relative_path()) {
    const std::string s = part.string();
    if (s.empty() || s == ".") continue;
    if (!key.empty() && key.back() != '/') key.push_back('/');
    key += s;
  }
  return key;
}

// Collect keeps a path with a wanted suffix. CollectCreation also marks it as created and has a
// folder walked. CollectChecked additionally keeps a path without a wanted suffix once it is gone
// from the disk, because it may have been a folder that held wanted files.
enum class Treatment { Ignore, Collect, CollectCreation, CollectChecked };

Treatment classify(const workspace::WatchEvent& e) {
  switch (e.kind) {
    case workspace::EventKind::Access:
      return e.sub == workspace::SubKind::Close && e.mode == workspace::Mode::Write ? Treatment::Collect
                                                                                    : Treatment::Ignore;
    case workspace::EventKind::Create:
      return Treatment::CollectCreation;
    case workspace::EventKind::Modify:
      if (e.sub == workspace::SubKind::Metadata) return Treatment::Ignore;
      if (e.sub == workspace::SubKind::Name) {
        // The new name of a rename can be judged by its suffix; for the other modes the path may
        // be a folder that has moved away, which only the check for a missing path catches.
        return e.mode == workspace::Mode::To ? Treatment::Collect : Treatment::CollectChecked;
      }
      return Treatment::Collect;
    case workspace::EventKind::Remove:
      // A removal not marked as a file's may be a folder's, and a folder name rarely carries a
      // wanted suffix.
      return e.sub == workspace::SubKind::File ? Treatment::Collect : Treatment::CollectChecked;
    case workspace::EventKind::Any:
    case workspace::EventKind::Other:
      return Treatment::CollectChecked;
  }
  return Treatment::Ignore;
}

// Rewrites a path reported under a root's canonical form to the spelling the caller used. With
// root "/w" resolving to "/real/w", "/real/w/a.lua" becomes "/w/a.lua"; a path under no resolved
// root comes back unchanged.
fs::path remap(const fs::path& path, const std::vector<WatchedRoot>& roots) {
  for (const auto& root : roots) {
    if (!root.resolved_path) continue;
    if (workspace::path_starts_with(path, root.path)) continue;
    if (workspace::path_starts_with(path, *root.resolved_path)) {
      const fs::path rest = path.lexically_relative(*root.resolved_path);
      // The root itself gives "." here, and joining that would produce "/w/." instead of "/w".
      return rest.empty() || rest == "." ? root.path : root.path / rest;
    }
  }
  return path;
}

// status() follows links, so a dangling link counts as missing, and so does a path whose status
// cannot be read for another reason.
bool exists_following_links(const fs::path& p) {
  std::error_code ec;
  (void)fs::status(p, ec);
  return !ec;
}

bool is_existing_folder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// Every wanted file below the folder; real sub-folders (not links) are descended.
void walk_new_folder(const fs::path& folder, PendingBatch& batch) {
  // An explicit stack replaces recursion, so the depth of the tree does not use up the thread's
  // stack.
  std::vector<fs::path> stack{folder};
  std::vector<fs::path> found;
  while (!stack.empty()) {
    fs::path dir = std::move(stack.back());
    stack.pop_back();
    std::vector<fs::path> subfolders;
    for (const auto& entry : workspace::sorted_folder_entries(dir)) {
      std::error_code e2;
      // Links are told apart first because is_directory() follows them; descending into a linked
      // folder could loop forever.
      const bool link = entry.is_symlink(e2);
      if (!link && entry.is_directory(e2)) {
        subfolders.push_back(entry.path());
      } else if (is_wanted_path(entry.path())) {
        found.push_back(entry.path());
      }
    }
    // Siblings are walked in name order, so a batch lists a new tree the same way everywhere.
    stack.insert(stack.end(), std::make_move_iterator(subfolders.rbegin()), std::make_move_iterator(subfolders.rend()));
  }
  for (const auto& p : found) batch.add(p, true);
}

}  // namespace

// The pointer leads into index_, so it is valid only until add() inserts the next entry.
std::size_t* PendingBatch::find(const std::string& key) {
  auto it = std::lower_bound(index_.begin(), index_.end(), key,
                             [](const auto& entry, const std::string& k) { return entry.first < k; });
  return it != index_.end() && it->first == key ? &it->second : nullptr;
}

void PendingBatch::add(const fs::path& path, bool created) {
  const std::string key = path_key(path);
  if (std::size_t* at = find(key)) {
    if (created) changes_[*at].created = true;
    return;
  }
  auto it = std::lower_bound(index_.begin(), index_.end(), key,
                             [](const auto& entry, const std::string& k) { return entry.first < k; });
  // The position is the size of changes_ before the push below, so the two steps belong together.
  // index_ stays sorted for the binary search while changes_ keeps the order of arrival.
  index_.insert(it, {key, changes_.size()});
  changes_.push_back(PendingChange{path, created});
}

void PendingBatch::add_if_absent(const fs::path& path) { add(path, false); }

bool is_wanted_path(const fs::path& path) {
  const std::string text = replace_invalid_utf8(path.string());
  for (std::string_view suffix : {".orvanerc.json", ".xml", ".toc", ".lua"}) {
    if (text.ends_with(suffix)) return true;
  }
  return false;
}

void on_watcher_event(const workspace::WatchMessage& message, PendingBatch& batch,
                      const std::vector<WatchedRoot>& roots) {
  if (const auto* error = std::get_if<workspace::WatchError>(&message)) {
    platform::log_warn(kFileWatcherTarget, "file watcher: {}", error->message);
    return;
  }
  const auto& event = std::get<workspace::WatchEvent>(message);
  if (event.need_rescan) {
    platform::log_warn(kFileWatcherTarget, "file watcher: events were lost; rescanning the workspace");
    // With events lost, the roots themselves are put in the batch as changed paths. The paths of
    // this event are still handled afterwards.
    for (const auto& root : roots) batch.add_if_absent(root.path);
  }
  const Treatment treatment = classify(event);
  if (treatment == Treatment::Ignore) return;
  const bool creation = treatment == Treatment::CollectCreation;
  // A folder that is created or renamed may already hold files that had no event of their own, so
  // its content is walked.
  const bool walks = creation || (event.kind == workspace::EventKind::Modify && event.sub == workspace::SubKind::Name);
  for (const auto& raw : event.paths) {
    const fs::path path = remap(raw, roots);
    if (is_wanted_path(path)) {
      batch.add(path, creation);
    } else if (is_existing_folder(path)) {
      if (walks) walk_new_folder(path, batch);
    } else if (treatment == Treatment::CollectChecked && !exists_following_links(path)) {
      // Neither a wanted file nor an existing folder: the path is kept just when it has vanished,
      // so that the removal of a folder is reported.
      batch.add_if_absent(path);
    }
  }
}

std::optional<nlohmann::json> pending_change_to_file_event(const PendingChange& change) {
  // Asking the disk now makes the order of events within the batch irrelevant: a file created and
  // deleted again gives 3, one deleted and created again gives 1.
  const int type = !exists_following_links(change.path) ? 3 : change.created ? 1 : 2;
  auto uri = path_to_file_uri(change.path.string());
  if (!uri) return std::nullopt;
  return nlohmann::json{{"uri", std::move(*uri)}, {"type", type}};
}

void watch_debounce_main(platform::Receiver<workspace::WatchMessage> events, platform::Sender<Message> output,
                         std::shared_ptr<SharedRoots> roots, DebounceTimings timings) {
  auto handle = [&](const workspace::WatchMessage& message, PendingBatch& batch) {
    std::vector<WatchedRoot> copy;
    {
      std::lock_guard lock(roots->mutex);
      // The copy lets the lock go before on_watcher_event touches the disk, so a long folder walk
      // does not block set_watched_folders.
      copy = roots->roots;
    }
    on_watcher_event(message, batch, copy);
  };
  for (;;) {
    auto first = events.recv();
    if (!first.ok()) return;
    PendingBatch batch;
    handle(*first, batch);
    // The limit is fixed once per batch, after its first message, and later messages do not move
    // it. With the defaults, an event every 150 ms keeps the batch open, but only for 2000 ms; at
    // 1900 ms the wait below shrinks to 100 ms.
    const auto deadline = std::chrono::steady_clock::now() + timings.longest;
    bool closed = false;
    for (;;) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) break;
      const auto wait = std::min<std::chrono::steady_clock::duration>(deadline - now, timings.quiet);
      auto next = events.recv_until(now + wait);
      if (!next.ok()) {
        // A timeout just ends the batch. A closed channel also ends the loop, but only after the
        // batch has been sent.
        closed = next.disconnected();
        break;
      }
      handle(*next, batch);
    }
    nlohmann::json changes = nlohmann::json::array();
    for (const auto& change : batch.changes()) {
      if (auto event = pending_change_to_file_event(change)) changes.push_back(std::move(*event));
    }
    if (!changes.empty()) {
      Notification note{"workspace/didChangeWatchedFiles", nlohmann::json{{"changes", std::move(changes)}}};
      if (!output.send(std::move(note))) return;
    }
    if (closed) return;
  }
}

std::optional<FileWatcher> FileWatcher::start(DebounceTimings timings) {
  auto [event_tx, event_rx] = platform::channel<workspace::WatchMessage>();
  auto [out_tx, out_rx] = platform::channel<Message>();
  auto platform_watcher = workspace::InotifyWatcher::create(std::move(event_tx));
  if (!platform_watcher.ok()) {
    platform::log_warn(kFileWatcherTarget,
                       "couldn't start watching files: {}; changes made outside the editor need a server restart",
                       platform_watcher.failure().message);
    return std::nullopt;
  }
  FileWatcher w;
  w.platform_ = std::move(platform_watcher.value());
  w.roots_ = std::make_shared<SharedRoots>();
  try {
    // The thread owns its channel ends and shares the roots by pointer, never referring to the
    // FileWatcher itself, which may therefore be moved while the thread runs.
    w.debounce_ = std::thread([events = std::move(event_rx), out = std::move(out_tx), roots = w.roots_,
                               timings]() mutable {
      // Linux accepts at most 15 characters for a thread name; this one has 12.
      pthread_setname_np(pthread_self(), "file-watcher");
      (void)platform::run_thread_body(kFileWatcherTarget, "file-watcher", [&] {
        watch_debounce_main(std::move(events), std::move(out), std::move(roots), timings);
      });
    });
  } catch (const std::system_error& e) {
    platform::log_warn(kFileWatcherTarget, "couldn't start watching files: {}", e.what());
    return std::nullopt;
  }
  w.output_ = std::move(out_rx);
  return w;
}

FileWatcher::FileWatcher(FileWatcher&& other) noexcept
    : platform_(std::move(other.platform_)),
      output_(std::move(other.output_)),
      roots_(std::move(other.roots_)),
      debounce_(std::move(other.debounce_)) {}

FileWatcher& FileWatcher::operator=(FileWatcher&& other) noexcept {
  if (this != &other) {
    // The old thread must be joined first: assigning to a std::thread that is still joinable
    // terminates the process.
    stop();
    platform_ = std::move(other.platform_);
    output_ = std::move(other.output_);
    roots_ = std::move(other.roots_);
    debounce_ = std::move(other.debounce_);
  }
  return *this;
}

FileWatcher::~FileWatcher() { stop(); }

void FileWatcher::stop() {
  // Dropping the platform watcher closes the event channel; the debounce thread then
  // flushes (its send fails once the output is gone) and ends.
  output_.reset();
  platform_.reset();
  // A moved-from watcher, or one whose thread never started, has nothing to join.
  if (debounce_.joinable()) debounce_.join();
}

// Brings the watches in line with the given list: dropped roots are unwatched, known ones keep
// their watch, new ones are added. The lock is held throughout, so the debounce thread never
// copies a half-updated list.
void FileWatcher::set_watched_folders(std::span<const fs::path> folders) {
  if (!platform_ || !roots_) return;
  std::lock_guard lock(roots_->mutex);
  auto listed = [&](const fs::path& p) {
    return std::any_of(folders.begin(), folders.end(), [&](const fs::path& f) { return path_key(f) == path_key(p); });
  };
  for (const auto& root : roots_->roots) {
    if (!listed(root.path)) (void)platform_->unwatch(root.path);
  }
  std::erase_if(roots_->roots, [&](const WatchedRoot& r) { return !listed(r.path); });
  for (const auto& folder : folders) {
    const bool known = std::any_of(roots_->roots.begin(), roots_->roots.end(),
                                   [&](const WatchedRoot& r) { return path_key(r.path) == path_key(folder); });
    // Roots added earlier in this loop count too, so a folder listed twice is watched once.
    if (known) continue;
    auto watched = platform_->watch(folder);
    if (!watched.ok()) {
      platform::log_warn(kFileWatcherTarget,
                         "couldn't watch {} for changes: {}; changes made outside the editor there need a server restart",
                         workspace::display_path(folder), watched.failure().message);
      // A folder that failed is not recorded, so the next call with it tries again.
      continue;
    }
    std::error_code ec;
    fs::path resolved = fs::canonical(folder, ec);
    // Without a canonical form the root is still watched, but remap skips it.
    roots_->roots.push_back(WatchedRoot{folder, ec ? std::nullopt : std::optional<fs::path>(resolved)});
  }
}

std::vector<WatchedRoot> FileWatcher::watched_roots() const {
  if (!roots_) return {};
  std::lock_guard lock(roots_->mutex);
  return roots_->roots;
}

}  // namespace orvane::server::lsp::file_watcher
