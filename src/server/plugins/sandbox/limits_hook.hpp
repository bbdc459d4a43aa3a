// The interpreter hook over the sandbox's RunLimits: a charge every 100 instructions, the abort
// and deadline tests at every call.
#pragma once

#include <lua.hpp>

namespace orvane::server::plugins {

inline constexpr int kHookInstructionCount = 100;

void limits_hook(lua_State* L, lua_Debug* ar);

// Installs limits_hook for the call and count events, replacing any hook before it.
void install_limits_hook(lua_State* L);

}  // namespace orvane::server::plugins
