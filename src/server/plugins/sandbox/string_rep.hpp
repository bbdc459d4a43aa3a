// string.rep that refuses a result above 32 MiB before anything is built. The closure holds the
// interpreter's own rep as its first upvalue.
#pragma once

#include <lua.hpp>

namespace orvane::server::plugins {

inline constexpr std::size_t kRepResultCap = 33'554'432;

int sandbox_string_rep(lua_State* L);

}  // namespace orvane::server::plugins
