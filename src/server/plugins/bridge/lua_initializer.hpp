// LuaInitializer: the value a variable is first given, with its kind, the fields of a
// constructed table and the receiver, method and arguments of a call. Positions that match
// nothing read as "other" and as empty answers: only the run is checked.
#pragma once

#include <lua.hpp>

#include "server/plugins/bridge/handles.hpp"

namespace orvane::server::plugins::bridge {

// Pushes a new LuaInitializer, registering the kind in the interpreter on first use.
void register_lua_initializer(lua_State* L, InitializerHandle handle);

}  // namespace orvane::server::plugins::bridge
