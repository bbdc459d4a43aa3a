// LuaVariable: a top-level variable of the file, with its name, declaration range and first
// value, and the field reads, writes, calls and definitions that go through it.
#pragma once

#include <lua.hpp>

#include "server/plugins/bridge/handles.hpp"

namespace orvane::server::plugins::bridge {

// Pushes a new LuaVariable, registering the kind in the interpreter on first use.
void register_lua_variable(lua_State* L, VariableHandle handle);

// The `init` field: a new LuaInitializer over the first version's value, or nil.
int lua_variable_init(lua_State* L);

}  // namespace orvane::server::plugins::bridge
