// Standard output held under its lock and written through one 8192-byte buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <string_view>

namespace orvane::cli {

// Holds the stream's lock from construction to `release` (or destruction), so nothing else
// interleaves. Write failures are ignored: the command's status does not depend on them.
class LockedOutputBuffer {
 public:
  explicit LockedOutputBuffer(std::FILE* stream = stdout);
  ~LockedOutputBuffer();
  LockedOutputBuffer(const LockedOutputBuffer&) = delete;
  LockedOutputBuffer& operator=(const LockedOutputBuffer&) = delete;

  void write(std::string_view text);
  // Writes what is held, flushes the stream and gives up the lock; later writes are dropped.
  void release();

 private:
  void drain();

  std::FILE* stream_;
  std::array<char, 8192> buffer_{};
  std::size_t used_ = 0;
  bool locked_ = false;
};

}  // namespace orvane::cli
