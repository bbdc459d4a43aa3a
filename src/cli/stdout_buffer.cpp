// The locked, buffered standard output of `check`.
#include "cli/stdout_buffer.hpp"

#include <algorithm>
#include <cstring>

namespace orvane::cli {

LockedOutputBuffer::LockedOutputBuffer(std::FILE* stream) : stream_(stream) {
  flockfile(stream_);
  locked_ = true;
}

LockedOutputBuffer::~LockedOutputBuffer() { release(); }

void LockedOutputBuffer::write(std::string_view text) {
  if (!locked_) return;
  while (!text.empty()) {
    if (used_ == buffer_.size()) drain();
    const std::size_t take = std::min(text.size(), buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, text.data(), take);
    used_ += take;
    text.remove_prefix(take);
  }
}

void LockedOutputBuffer::drain() {
  // The lock is ours and recursive, so the stream's own calls do not wait for it.
  if (used_ > 0) {
    [[maybe_unused]] const std::size_t written = std::fwrite(buffer_.data(), 1, used_, stream_);
    std::fflush(stream_);
  }
  used_ = 0;
}

void LockedOutputBuffer::release() {
  if (!locked_) return;
  drain();
  locked_ = false;
  funlockfile(stream_);
}

}  // namespace orvane::cli
