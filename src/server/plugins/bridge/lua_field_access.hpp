// LuaFieldAccess: one read of a field of a variable (an expression) or one assignment to one (a
// field-write record), with the field's name and its range.
#pragma once

#include <lua.hpp>

#include "server/plugins/bridge/handles.hpp"

namespace orvane::server::plugins::bridge {

// Pushes a new LuaFieldAccess, registering the kind in the interpreter on first use.
void register_lua_field_access(lua_State* L, FieldAccessHandle handle);

}  // namespace orvane::server::plugins::bridge
