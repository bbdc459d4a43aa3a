// What the profile command measures per file and in total.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>

namespace orvane::cli {

using ProfileClock = std::chrono::steady_clock;
using Nanos = std::chrono::nanoseconds;

// One analysed file, kept in analysis order.
struct FileTiming {
  std::filesystem::path path;  // as discovery returned it
  Nanos parse{0};
  Nanos analysis{0};
  Nanos total() const { return parse + analysis; }
};

struct ProfileTotals {
  // Over every analysed file, a failed analysis included.
  Nanos parse{0};
  Nanos analysis{0};
  // Only over the files whose analysis completed.
  std::uint64_t diagnostics_count = 0;
  Nanos build_ir{0};
  Nanos resolve_types{0};
  Nanos into_result{0};
  Nanos diagnostics{0};
};

inline Nanos elapsed_since(ProfileClock::time_point start) {
  return std::chrono::duration_cast<Nanos>(ProfileClock::now() - start);
}

}  // namespace orvane::cli
