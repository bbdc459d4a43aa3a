// LuaMethodDef: a function assigned to a field of a variable, with the field's name, the
// write's range and the function's parameters.
#pragma once

#include <lua.hpp>

#include "server/plugins/bridge/handles.hpp"

namespace orvane::server::plugins::bridge {

// Pushes a new LuaMethodDef, registering the kind in the interpreter on first use.
void register_lua_method_def(lua_State* L, MethodDefHandle handle);

}  // namespace orvane::server::plugins::bridge
