// find and match over byte strings: the start position, the plain search and the matcher's tries.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "server/plugins/pattern/match_state.hpp"
#include "server/plugins/pattern/pattern_result.hpp"

namespace orvane::server::plugins {

enum class SearchMode : std::uint8_t { find, match };

struct SearchResult {
  bool found = false;
  // The match as 0-based offsets [begin, end): find returns begin + 1 and end.
  std::size_t begin = 0;
  std::size_t end = 0;
  // find: the pattern's captures; match: the captures, or the whole match when there are none.
  std::vector<CaptureValue> values;
};

// A Lua number read as an integer argument: a fraction is cut toward zero, NaN gives 0 and values
// beyond the signed 64-bit range give its nearest end.
std::int64_t integer_argument(double number);

// `init` is 1-based; a negative one counts from the end. `plain` applies to find only.
PatternResult<SearchResult> search_pattern(std::string_view subject, std::string_view pattern, std::int64_t init,
                                           bool plain, SearchMode mode, RunLimits& limits);

}  // namespace orvane::server::plugins
