// One input through the per-file pipeline of the check command, report included, under the
// failure guard: the body shared by the crash hunt and the pipeline fuzz target.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace orvane::test::crash_hunt {

// What one input gave; only its presence matters to the hunt, the figures help a reader.
struct HuntReport {
  std::string lines;  // the check lines of the file, each ending in "\n"
  std::uint64_t errors = 0;
  std::uint64_t warnings = 0;
  std::uint64_t hints = 0;
};

// `bytes` as a file's content: decoded as files are read, then parsed, analysed with no
// configuration against the store that knows only `_G`, counted, diagnosed and reported
// with hints shown, and its function references collected. A failure is a broken invariant somewhere in that path, or a range the
// runner gave outside the text.
platform::Result<HuntReport> hunt_one(std::string_view bytes);

}  // namespace orvane::test::crash_hunt
