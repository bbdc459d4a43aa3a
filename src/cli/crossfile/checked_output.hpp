// Standard output held under its lock for a whole command, written through one 8192-byte
// buffer, with the first write failure handed back to the caller.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "platform/result.hpp"

namespace orvane::cli::crossfile {

class CheckedOutput {
 public:
  explicit CheckedOutput(std::FILE* stream = stdout);
  ~CheckedOutput();
  CheckedOutput(const CheckedOutput&) = delete;
  CheckedOutput& operator=(const CheckedOutput&) = delete;

  platform::Result<void> write(std::string_view text);
  // Writes what is held and gives up the lock; later writes are dropped. `finish` reports a
  // failure of that last write (output lost on a full disk is a failed run); `release`, used
  // when the run has already failed, ignores it.
  platform::Result<void> finish();
  void release();

 private:
  platform::Result<void> drain();

  std::FILE* stream_;
  std::array<char, 8192> buffer_{};
  std::size_t used_ = 0;
  bool locked_ = false;
};

}  // namespace orvane::cli::crossfile
