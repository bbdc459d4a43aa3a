// One input through the check command's per-file work, report included, under its failure
// guard: the body shared by the crash hunt and the pipeline fuzz target.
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

// `bytes` written as a file and checked as the check command checks one file (no
// configuration, the store that knows only `_G`, hints shown). A failure is a broken
// invariant anywhere in that path, a syntax error range outside the text, or counts out of order.
platform::Result<HuntReport> hunt_one(std::string_view bytes);

}  // namespace orvane::test::crash_hunt
