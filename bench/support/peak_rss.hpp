// The process's resident set and its peak, read from /proc (Linux), with the peak reset
// first so a benchmark sees the growth of its own run rather than of earlier ones.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>

namespace orvane::bench {

// KiB of the /proc/self/status line `key` ("VmRSS:", "VmHWM:"); 0 when it cannot be read.
inline std::size_t proc_status_kib(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == key) {
      std::size_t kib = 0;
      status >> kib;
      return kib;
    }
  }
  return 0;
}

inline std::size_t rss_kib() { return proc_status_kib("VmRSS:"); }
inline std::size_t peak_rss_kib() { return proc_status_kib("VmHWM:"); }

// Sets the peak back to the current resident set; false where the kernel does not allow it
// (then the peak may include earlier runs).
inline bool reset_peak_rss() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return clear.good();
}

}  // namespace orvane::bench
