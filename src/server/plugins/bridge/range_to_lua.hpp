// Source ranges as plug-ins see them: a new table {start, end} of 0-based byte offsets, end
// exclusive, exactly as the analysis keeps them.
#pragma once

#include <lua.hpp>

#include <cstdint>

namespace orvane::server::plugins::bridge {

// Pushes the table; the interpreter's error (its memory limit) is raised unchanged.
void range_to_lua(lua_State* L, std::uint32_t start, std::uint32_t end);

}  // namespace orvane::server::plugins::bridge
