// Recursive folder watching on inotify: one watch per folder, new folders watched as they
// appear, queue overflow reported as lost events. Events and errors go to a channel from
// the watcher's own thread; destroying the watcher stops and joins that thread.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/channel.hpp"
#include "platform/result.hpp"
#include "workspace/watch/watch_event.hpp"

namespace orvane::workspace {

class InotifyWatcher {
 public:
  // Fails when inotify or the reader thread cannot be set up.
  static platform::Result<std::unique_ptr<InotifyWatcher>> create(platform::Sender<WatchMessage> handler);
  ~InotifyWatcher();
  InotifyWatcher(const InotifyWatcher&) = delete;
  InotifyWatcher& operator=(const InotifyWatcher&) = delete;

  // Watches the folder and every folder below it (also those created later).
  platform::Result<void> watch(const std::filesystem::path& folder);
  // Stops watching the folder and the folders below it (unless another root covers them).
  platform::Result<void> unwatch(const std::filesystem::path& folder);

  // Folders currently watched (for tests and diagnostics).
  std::size_t watched_folder_count() const;

 private:
  InotifyWatcher(int inotify_fd, int stop_read, int stop_write, platform::Sender<WatchMessage> handler);
  void reader_main();
  void handle_buffer(const char* data, std::size_t size);
  // Adds watches for `folder` and its sub-folders; returns the first error.
  platform::Result<void> add_tree(const std::filesystem::path& folder);
  void add_tree_quietly(const std::filesystem::path& folder);
  platform::Result<void> add_one(const std::filesystem::path& folder);

  int fd_;
  int stop_read_;
  int stop_write_;
  platform::Sender<WatchMessage> handler_;
  mutable std::mutex mutex_;
  std::map<int, std::filesystem::path> by_descriptor_;
  std::map<std::filesystem::path, int> by_path_;
  std::vector<std::filesystem::path> roots_;
  std::thread thread_;
};

}  // namespace orvane::workspace
