// Lua arrays of new plug-in objects, one per position of a query's answer, each holding a new
// reference to the run; built under the memory guard.
#pragma once

#include <lua.hpp>

#include <cstdint>
#include <span>

#include "server/plugins/bridge/handles.hpp"

namespace orvane::server::plugins::bridge {

enum class ObjectListKind : std::uint8_t {
  variables,     // symbol positions, LuaVariable
  field_reads,   // expression positions, LuaFieldAccess of the read source
  field_writes,  // field-write positions, LuaFieldAccess of the write source
  method_calls,  // call expression positions, LuaMethodCall
  method_defs,   // field-write positions, LuaMethodDef
};

// Pushes the array; an error of the interpreter drops the partly filled table.
void to_lua_object_list(lua_State* L, ObjectListKind kind, const RunRef& run, std::span<const std::uint64_t> positions);
// The parameters of one function: LuaParam objects of (function, parameter position).
void to_lua_object_list(lua_State* L, const RunRef& run, std::uint64_t function,
                        std::span<const std::uint64_t> parameters);

}  // namespace orvane::server::plugins::bridge
