// table.insert and table.remove: the elements the interpreter's own function will move are
// charged to the instruction count first. Each closure holds the interpreter's own function as
// its first upvalue.
#pragma once

#include <lua.hpp>

#include <cstdint>
#include <optional>

namespace orvane::server::plugins {

// A position or count read as the interpreter's library reads an integer: a number or numeric
// string, truncated toward zero, kept to its low 32 bits as a signed value; nothing for other values.
std::optional<std::int32_t> library_integer_argument(lua_State* L, int index);

int sandbox_table_insert(lua_State* L);
int sandbox_table_remove(lua_State* L);

// Calls upvalue 1 with the whole argument list and returns its results.
int call_own_function(lua_State* L);

}  // namespace orvane::server::plugins
