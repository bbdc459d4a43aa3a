// Stdio text sink: write failures are remembered, not ignored.
#include "platform/text_sink.hpp"

#include <cerrno>
#include <cstring>

namespace orvane::platform {

namespace {

// Some failed stdio calls leave errno unset; EIO still names a write failure.
int failed_errno() { return errno != 0 ? errno : EIO; }

}  // namespace

bool FileSink::write(std::string_view text) {
  if (error_ != 0) return false;
  if (text.empty()) return true;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) error_ = failed_errno();
  return error_ == 0;
}

Result<void> FileSink::finish() {
  if (error_ == 0) {
    errno = 0;
    if (std::fflush(file_) != 0) error_ = failed_errno();
  }
  if (error_ != 0) return fail("cannot write to " + name_ + ": " + std::strerror(error_));
  return Result<void>::success();
}

}  // namespace orvane::platform
