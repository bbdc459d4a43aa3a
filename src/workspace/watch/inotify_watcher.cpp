// inotify: descriptor bookkeeping, the reader thread and the event mapping.
#include "workspace/watch/inotify_watcher.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/thread_body.hpp"
#include "workspace/display_path.hpp"

namespace orvane::workspace {

namespace fs = std::filesystem;

namespace {

// Turns inotify events on a folder tree into watch messages on a channel. Callers add and remove
// roots on their own threads, while one reader thread sleeps in poll, decodes event buffers, looks
// up the folder of each descriptor and sends the mapped event. Both sides share the two folder
// maps, which mirror each other and are touched only under the mutex. The reader also adds watches
// itself when a new folder shows up. A byte on a pipe ends the reader.
constexpr std::string_view kInotifyTarget = "orvane_lsp::lsp::main_loop::file_watcher";
constexpr std::uint32_t kMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

std::string errno_text(int err) { return std::error_code(err, std::generic_category()).message(); }

// Links are not followed, so a link that points back up the tree cannot make the walk run in
// circles.
bool is_real_folder(const fs::directory_entry& entry) {
  std::error_code ec;
  return entry.is_directory(ec) && !entry.is_symlink(ec);
}

}  // namespace

platform::Result<std::unique_ptr<InotifyWatcher>> InotifyWatcher::create(platform::Sender<WatchMessage> handler) {
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return platform::fail(errno_text(errno));
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    // Saved first, since close may overwrite errno.
    const int err = errno;
    ::close(fd);
    return platform::fail(errno_text(err));
  }
  // From here the object owns all three descriptors, and each later return path closes them
  // through the destructor.
  std::unique_ptr<InotifyWatcher> w(new InotifyWatcher(fd, pipe_fds[0], pipe_fds[1], std::move(handler)));
  try {
    w->thread_ = std::thread([raw = w.get()] {
      (void)platform::run_thread_body(kInotifyTarget, "inotify-reader", [raw] { raw->reader_main(); });
    });
  } catch (const std::system_error& e) {
    // The thread never started, so the destructor that runs on this return skips the join and just
    // closes the descriptors.
    return platform::fail(e.what());
  }
  return w;
}

InotifyWatcher::InotifyWatcher(int inotify_fd, int stop_read, int stop_write, platform::Sender<WatchMessage> handler)
    : fd_(inotify_fd), stop_read_(stop_read), stop_write_(stop_write), handler_(std::move(handler)) {}

InotifyWatcher::~InotifyWatcher() {
  if (thread_.joinable()) {
    // The reader polls without a timeout, so this byte is what wakes it. The join must come before
    // the closes, or the reader could poll or read a descriptor that is already closed.
    const char byte = 1;
    (void)!::write(stop_write_, &byte, 1);
    thread_.join();
  }
  ::close(fd_);
  ::close(stop_read_);
  ::close(stop_write_);
}

std::size_t InotifyWatcher::watched_folder_count() const {
  std::lock_guard lock(mutex_);
  return by_path_.size();
}

// The caller holds the mutex. IN_ONLYDIR in the mask makes the call fail if the path has stopped
// being a folder since it was checked.
platform::Result<void> InotifyWatcher::add_one(const fs::path& folder) {
  const int wd = ::inotify_add_watch(fd_, folder.c_str(), kMask);
  if (wd < 0) return platform::fail(errno_text(errno));
  // The same folder reached twice (a link) keeps one descriptor and its first path.
  if (by_descriptor_.emplace(wd, folder).second) by_path_[folder] = wd;
  return {};
}

// Only a failure on the top folder reaches the caller; sub-folders that cannot be watched are
// passed over.
platform::Result<void> InotifyWatcher::add_tree(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    return platform::fail(ec ? ec.message() : std::string("it is not a folder"));
  }
  auto first = add_one(folder);
  if (!first.ok()) return first;
  add_tree_quietly(folder);
  return {};
}

// Walks with its own stack instead of recursion, so depth costs no call stack. A folder that
// cannot be listed or watched is left out with what lies below it, and the walk goes on with the
// rest.
void InotifyWatcher::add_tree_quietly(const fs::path& folder) {
  std::vector<fs::path> stack{folder};
  while (!stack.empty()) {
    fs::path dir = std::move(stack.back());
    stack.pop_back();
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      if (!is_real_folder(*it)) continue;
      // Overlapping roots meet here: with /a/b watched already, watching /a does not go down into
      // /a/b again.
      if (by_path_.count(it->path())) continue;
      if (add_one(it->path()).ok()) stack.push_back(it->path());
    }
  }
}

platform::Result<void> InotifyWatcher::watch(const fs::path& folder) {
  std::lock_guard lock(mutex_);
  auto r = add_tree(folder);
  if (r.ok()) roots_.push_back(folder);
  return r;
}

platform::Result<void> InotifyWatcher::unwatch(const fs::path& folder) {
  std::lock_guard lock(mutex_);
  std::erase_if(roots_, [&](const fs::path& r) { return r == folder; });
  // Collected first and erased afterwards, because erasing inside the loop would invalidate its
  // iterator. With roots /a and /a/b, unwatching /a keeps /a/b and what is below it.
  std::vector<int> drop;
  for (const auto& [path, wd] : by_path_) {
    if (!path_starts_with(path, folder)) continue;
    bool covered = false;
    for (const auto& r : roots_) covered = covered || path_starts_with(path, r);
    if (!covered) drop.push_back(wd);
  }
  for (int wd : drop) {
    ::inotify_rm_watch(fd_, wd);
    // The path is looked up through the descriptor, so this erase has to precede the next one.
    by_path_.erase(by_descriptor_[wd]);
    by_descriptor_.erase(wd);
  }
  return {};
}

void InotifyWatcher::reader_main() {
  pthread_setname_np(pthread_self(), "inotify-reader");
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_read_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      handler_.send(WatchError{errno_text(errno)});
      return;
    }
    // The stop pipe is checked before the events, so shutdown does not wait for queued ones to be
    // read.
    if (fds[1].revents) return;
    if (!fds[0].revents) continue;
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0) {
      // The descriptor is non-blocking: a read with nothing to deliver gives EAGAIN and goes back
      // to poll.
      if (errno == EINTR || errno == EAGAIN) continue;
      handler_.send(WatchError{errno_text(errno)});
      return;
    }
    handle_buffer(buffer, static_cast<std::size_t>(n));
  }
}

void InotifyWatcher::handle_buffer(const char* data, std::size_t size) {
  std::size_t at = 0;
  while (at + sizeof(inotify_event) <= size) {
    inotify_event ev;
    std::memcpy(&ev, data + at, sizeof ev);
    const char* name = data + at + sizeof(inotify_event);
    // The length covers the name with its zero padding. A name "a.lua" padded to 16 bytes moves on
    // by the 16-byte header plus 16, and strnlen below cuts the padding off.
    at += sizeof(inotify_event) + ev.len;

    // Must precede the descriptor lookup: an overflow event carries descriptor -1, which would be
    // dropped there as unknown.
    if (ev.mask & IN_Q_OVERFLOW) {
      WatchEvent lost;
      lost.kind = EventKind::Other;
      lost.need_rescan = true;
      handler_.send(std::move(lost));
      continue;
    }
    fs::path dir;
    {
      std::lock_guard lock(mutex_);
      auto it = by_descriptor_.find(ev.wd);
      // Events still queued for a folder that has been unwatched end here.
      if (it == by_descriptor_.end()) continue;
      dir = it->second;
      // The kernel has dropped this watch, so both map entries go and nothing is sent.
      if (ev.mask & IN_IGNORED) {
        by_path_.erase(it->second);
        by_descriptor_.erase(it);
        continue;
      }
    }
    const bool is_dir = (ev.mask & IN_ISDIR) != 0;
    const fs::path path = ev.len > 0 ? dir / std::string(name, ::strnlen(name, ev.len)) : dir;
    WatchEvent out;
    out.paths.push_back(path);
    if (ev.mask & IN_CREATE) {
      out.kind = EventKind::Create;
      out.sub = is_dir ? SubKind::Folder : SubKind::File;
    } else if (ev.mask & IN_DELETE) {
      out.kind = EventKind::Remove;
      out.sub = is_dir ? SubKind::Folder : SubKind::File;
    } else if (ev.mask & IN_MODIFY) {
      out.kind = EventKind::Modify;
      out.sub = SubKind::Data;
    } else if (ev.mask & IN_ATTRIB) {
      out.kind = EventKind::Modify;
      out.sub = SubKind::Metadata;
    } else if (ev.mask & IN_CLOSE_WRITE) {
      out.kind = EventKind::Access;
      out.sub = SubKind::Close;
      out.mode = Mode::Write;
    } else if (ev.mask & IN_MOVED_FROM) {
      // The two halves of a rename go out as separate events; the cookie that pairs them is not
      // passed on.
      out.kind = EventKind::Modify;
      out.sub = SubKind::Name;
      out.mode = Mode::From;
    } else if (ev.mask & IN_MOVED_TO) {
      out.kind = EventKind::Modify;
      out.sub = SubKind::Name;
      out.mode = Mode::To;
    } else if (ev.mask & IN_DELETE_SELF) {
      // Only folders carry watches, so an event about the watched item itself is about a folder.
      out.kind = EventKind::Remove;
      out.sub = SubKind::Folder;
    } else if (ev.mask & IN_MOVE_SELF) {
      out.kind = EventKind::Modify;
      out.sub = SubKind::Name;
      out.mode = Mode::Any;
    } else {
      continue;
    }
    // A folder that appears is watched with everything already inside it.
    if (is_dir && (ev.mask & (IN_CREATE | IN_MOVED_TO))) {
      // The lock was released after the lookup, so the path is checked again under it. Watches are
      // added before the event is sent; items that were inside earlier produce no events of their
      // own.
      std::lock_guard lock(mutex_);
      if (!by_path_.count(path) && add_one(path).ok()) add_tree_quietly(path);
    }
    if (!handler_.send(std::move(out))) return;
  }
}

}  // namespace orvane::workspace
