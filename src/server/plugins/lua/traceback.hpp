// The stack traceback in the debug library's layout, which the sandbox does not load.
#pragma once

#include <lua.hpp>

#include <string>

namespace orvane::server::plugins {

// "stack traceback:" and one tab-indented line per frame from `level` up: the first 12 and the
// last 10 frames, with a "..." line between when there are more.
std::string lua_traceback(lua_State* L, int level);

}  // namespace orvane::server::plugins
