// Whole-page writes through a temporary file and a rename.
#include "doc/page_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include <fmt/format.h>

namespace orvane::doc {

namespace {

platform::Failure page_write_failure(const std::filesystem::path& path, int error) {
  return platform::fail(fmt::format("{}: {} (os error {})", path.string(), std::strerror(error), error));
}

bool write_page_bytes(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A short name of our own (a page name may be as long as the folder allows), never an existing
// file: O_EXCL refuses one that is there, a link included.
int open_page_temporary(const std::filesystem::path& folder, std::filesystem::path& temporary) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = folder / fmt::format(".doc-page-{}-{}.tmp", ::getpid(), counter.fetch_add(1));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

platform::Result<void> write_page_file(const std::filesystem::path& folder, std::string_view file_name,
                                       std::string_view text) {
  const std::filesystem::path path = folder / std::string(file_name);
  std::filesystem::path temporary;
  const int fd = open_page_temporary(folder, temporary);
  if (fd < 0) return page_write_failure(path, errno);
  bool written = write_page_bytes(fd, text);
  int error = written ? 0 : errno;
  if (::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && ::rename(temporary.c_str(), path.c_str()) == 0) return {};
  if (written) error = errno;
  ::unlink(temporary.c_str());
  return page_write_failure(path, error);
}

}  // namespace orvane::doc
