// Whole-file replacement through a temporary file and a rename.
#include "engine/pre_globals/blob/replace_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace orvane::engine::pre_globals::blob {

namespace {

// Replaces a file by filling a temporary sibling, syncing and closing it, then renaming it over
// the target; the first failing step's error number is kept and worded here against the target's
// path.
platform::Failure write_failure(const std::filesystem::path& path, int error) {
  return platform::Failure{"failed to write " + path.string() + ": " + std::strerror(error)};
}

bool write_all_bytes(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    // A write may take only part of the bytes: if 4 of 10 are taken, the next round offers the
    // remaining 6.
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

platform::Result<void> replace_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::filesystem::path temporary = path;
  // A sibling stays in the target's folder, and the process id keeps two processes from sharing
  // one temporary file.
  temporary.replace_filename("." + path.filename().string() + ".tmp-" + std::to_string(::getpid()));
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return write_failure(path, errno);
  bool written = write_all_bytes(fd, bytes) && ::fsync(fd) == 0;
  // Saved before close, which may overwrite errno.
  int error = written ? 0 : errno;
  if (::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && ::rename(temporary.c_str(), path.c_str()) == 0) return {};
  // Saved before unlink for the same reason.
  if (written) error = errno;
  ::unlink(temporary.c_str());
  return write_failure(path, error);
}

}  // namespace orvane::engine::pre_globals::blob
