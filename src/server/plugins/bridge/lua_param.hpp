// LuaParam: one parameter of a function defined on a variable, with its name, 1-based index,
// annotated type, nilability and the comparisons it is tested with.
#pragma once

#include <lua.hpp>

#include "server/plugins/bridge/handles.hpp"

namespace orvane::server::plugins::bridge {

// Pushes a new LuaParam, registering the kind in the interpreter on first use.
void register_lua_param(lua_State* L, ParamHandle handle);

}  // namespace orvane::server::plugins::bridge
