// The server's own file watcher (for clients that cannot watch files for it): watches the
// workspace roots, keeps .lua/.xml/.toc/.orvanerc.json changes, folds bursts into one batch
// and posts each batch as a synthetic "workspace/didChangeWatchedFiles" notification.
//
// Usage: auto watcher = FileWatcher::start();   // nothing when it cannot start (logged)
//        watcher->set_watched_folders(roots);    // again on workspace-folder changes
//        select on watcher->output() beside the client's channel; handle its messages
//        exactly like the client's. Dropping the FileWatcher stops and joins its threads.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/channel.hpp"
#include "server/lsp/jsonrpc.hpp"
#include "workspace/watch/inotify_watcher.hpp"
#include "workspace/watch/watch_event.hpp"

namespace orvane::server::lsp::file_watcher {

struct WatchedRoot {
  std::filesystem::path path;                         // as the caller passed it
  std::optional<std::filesystem::path> resolved_path;  // canonical form, when it resolves
};

struct SharedRoots {
  std::mutex mutex;
  std::vector<WatchedRoot> roots;
};

struct PendingChange {
  std::filesystem::path path;
  bool created = false;
};

// The batch being collected: distinct paths (compared by components) in order of first
// appearance.
class PendingBatch {
 public:
  // Adds the path, or sets its created flag when `created` (flags are never cleared).
  void add(const std::filesystem::path& path, bool created);
  // Adds the path unless an equal one is there already.
  void add_if_absent(const std::filesystem::path& path);
  const std::vector<PendingChange>& changes() const { return changes_; }
  bool empty() const { return changes_.empty(); }

 private:
  std::vector<PendingChange> changes_;
  std::vector<std::pair<std::string, std::size_t>> index_;  // sorted key -> position
  std::size_t* find(const std::string& key);
};

struct DebounceTimings {
  std::chrono::milliseconds quiet{200};    // a batch closes after this long without events
  std::chrono::milliseconds longest{2000};  // and never stays open longer than this
};

// True for paths ending in ".orvanerc.json", ".xml", ".toc" or ".lua" (case-sensitive).
bool is_wanted_path(const std::filesystem::path& path);

// Adds what one event or error contributes to the batch.
void on_watcher_event(const workspace::WatchMessage& message, PendingBatch& batch,
                      const std::vector<WatchedRoot>& roots);

// The LSP FileEvent {uri, type} of a change, decided by the disk now: 3 when the path is
// gone, else 1 when it was created in the batch, else 2. Nothing when it has no file URI.
std::optional<nlohmann::json> pending_change_to_file_event(const PendingChange& change);

// The debounce loop; returns when either channel is closed.
void watch_debounce_main(platform::Receiver<workspace::WatchMessage> events, platform::Sender<Message> output,
                         std::shared_ptr<SharedRoots> roots, DebounceTimings timings = {});

class FileWatcher {
 public:
  static std::optional<FileWatcher> start(DebounceTimings timings = {});
  FileWatcher(FileWatcher&&) noexcept;
  FileWatcher& operator=(FileWatcher&&) noexcept;
  ~FileWatcher();

  void set_watched_folders(std::span<const std::filesystem::path> folders);
  platform::Receiver<Message>& output() { return output_; }
  std::vector<WatchedRoot> watched_roots() const;

 private:
  FileWatcher() = default;
  void stop();

  std::unique_ptr<workspace::InotifyWatcher> platform_;
  platform::Receiver<Message> output_;
  std::shared_ptr<SharedRoots> roots_;
  std::thread debounce_;
};

}  // namespace orvane::server::lsp::file_watcher
