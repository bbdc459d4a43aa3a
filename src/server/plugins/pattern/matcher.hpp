// The backtracking matcher of Lua 5.1's pattern language, with a bounded depth and counted steps.
#pragma once

#include "server/plugins/pattern/match_state.hpp"

namespace orvane::server::plugins {

// Matches the pattern from `p` (a position inside ms.pattern) at subject position `s`; returns
// the end of the match or nullptr. Pattern faults, "pattern too complex" (200 nested calls) and
// limit errors are thrown as PatternFault.
const char* match_pattern(MatchState& ms, const char* s, const char* p);

}  // namespace orvane::server::plugins
