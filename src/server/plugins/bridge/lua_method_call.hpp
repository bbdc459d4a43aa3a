// LuaMethodCall: a call through a field of a variable (v:m(...) or v.m(...)), with the field's
// name, the call's range and its arguments.
#pragma once

#include <lua.hpp>

#include "server/plugins/bridge/handles.hpp"

namespace orvane::server::plugins::bridge {

// Pushes a new LuaMethodCall, registering the kind in the interpreter on first use.
void register_lua_method_call(lua_State* L, MethodCallHandle handle);

}  // namespace orvane::server::plugins::bridge
