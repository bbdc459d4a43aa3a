// Standard output held under its lock for a whole command, written through one 8192-byte
// buffer, with the first write failure handed back to the caller.
#include "cli/crossfile/checked_output.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace orvane::cli::crossfile {

CheckedOutput::CheckedOutput(std::FILE* stream) : stream_(stream) {
  flockfile(stream_);
  locked_ = true;
}

CheckedOutput::~CheckedOutput() { release(); }

platform::Result<void> CheckedOutput::write(std::string_view text) {
  if (!locked_) return {};
  while (!text.empty()) {
    if (used_ == buffer_.size()) {
      if (auto drained = drain(); !drained.ok()) return drained;
    }
    const std::size_t take = std::min(text.size(), buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, text.data(), take);
    used_ += take;
    text.remove_prefix(take);
  }
  return {};
}

platform::Result<void> CheckedOutput::drain() {
  const std::size_t held = used_;
  used_ = 0;
  if (held == 0) return {};
  errno = 0;
  // The lock is ours and recursive, so the stream's own calls do not wait for it.
  const std::size_t written = std::fwrite(buffer_.data(), 1, held, stream_);
  const bool flushed = std::fflush(stream_) == 0;
  if (written == held && flushed) return {};
  const int code = errno;
  std::clearerr(stream_);
  return platform::fail("failed to write to standard output: " +
                        std::string(code != 0 ? std::strerror(code) : "short write"));
}

platform::Result<void> CheckedOutput::finish() {
  if (!locked_) return {};
  platform::Result<void> drained = drain();
  locked_ = false;
  funlockfile(stream_);
  return drained;
}

void CheckedOutput::release() { [[maybe_unused]] auto ignored = finish(); }

}  // namespace orvane::cli::crossfile
