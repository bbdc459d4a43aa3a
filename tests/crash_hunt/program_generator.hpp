// Random Lua programs for the crash hunt: syntactically plausible add-on code with classes,
// annotations, closures, loops and type guards, so mutants reach deep into the analysis.
#pragma once

#include <cstdint>
#include <string>

namespace orvane::test::crash_hunt {

// A program of about `statements` top-level statements; the same seed gives the same text.
std::string generate_program(std::uint64_t seed, int statements);

}  // namespace orvane::test::crash_hunt
