// A generated set of Lua files shaped like World of Warcraft add-on code, for parse benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvane::bench {

struct CorpusShape {
  std::size_t files = 1000;
  std::size_t min_bytes = std::size_t{1} << 10;
  std::size_t median_bytes = std::size_t{20} << 10;
  std::size_t max_bytes = std::size_t{200} << 10;
  std::uint64_t seed = 0x0AD0'0C0D'E5EE'D001ULL;
};

// Valid Lua 5.1 texts with sizes skewed small around the median: code modules (locals, method
// calls, table constructors, functions with if and for chains, comments and `---@`
// annotations), string-heavy data tables and localisation tables. The same shape gives the
// same bytes on every machine: the generator is our own and uses no library distribution.
std::vector<std::string> generate_addon_corpus(const CorpusShape& shape = {});

}  // namespace orvane::bench
