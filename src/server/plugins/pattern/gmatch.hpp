// One step of a gmatch iteration over byte strings.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "server/plugins/pattern/match_state.hpp"
#include "server/plugins/pattern/pattern_result.hpp"

namespace orvane::server::plugins {

struct GmatchStep {
  // Where the next step searches from: the match's end, one further after an empty match.
  std::size_t next_position = 0;
  // The captures, or the whole match when the pattern has none.
  std::vector<CaptureValue> values;
};

// The first match at or after the 0-based `position`; nothing when there is none or the position
// lies beyond the subject. `^` is no anchor here.
PatternResult<std::optional<GmatchStep>> gmatch_next(std::string_view subject, std::string_view pattern,
                                                     std::uint64_t position, RunLimits& limits);

}  // namespace orvane::server::plugins
