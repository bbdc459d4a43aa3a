// The object list builders: one loop, the object made by its kind's registration.
#include "server/plugins/bridge/object_lists.hpp"

#include "server/plugins/bridge/lua_field_access.hpp"
#include "server/plugins/bridge/lua_method_call.hpp"
#include "server/plugins/bridge/lua_method_def.hpp"
#include "server/plugins/bridge/lua_param.hpp"
#include "server/plugins/bridge/lua_variable.hpp"
#include "server/plugins/bridge/memory_guard.hpp"

namespace orvane::server::plugins::bridge {

namespace {

// Turns query positions into Lua arrays of objects, choosing the object type by list kind. Both
// builders run their whole loop inside one lifted memory limit, so the guard's refusal can come
// only before the table is created. Each position gets a new object with its own handle, even when
// a position repeats, and reads and writes share one object type told apart by the source in the
// handle.
void push_list_object(lua_State* L, ObjectListKind kind, const RunRef& run, std::uint64_t position) {
  switch (kind) {
    case ObjectListKind::variables:
      return register_lua_variable(L, VariableHandle{run, position});
    case ObjectListKind::field_reads:
      return register_lua_field_access(L, FieldAccessHandle{FieldAccessSource::read, position, run});
    case ObjectListKind::field_writes:
      return register_lua_field_access(L, FieldAccessHandle{FieldAccessSource::write, position, run});
    case ObjectListKind::method_calls:
      return register_lua_method_call(L, MethodCallHandle{run, position});
    case ObjectListKind::method_defs:
      return register_lua_method_def(L, MethodDefHandle{run, position});
  }
}

}  // namespace

void to_lua_object_list(lua_State* L, ObjectListKind kind, const RunRef& run, std::span<const std::uint64_t> positions) {
  with_memory_limit_lifted(L, [&] {
    lua_createtable(L, 0, 0);
    int i = 0;
    for (const std::uint64_t position : positions) {
      push_list_object(L, kind, run, position);
      // Stores the object and pops it, leaving the table on top for the next turn. The increment
      // comes first, so the first position lands at index 1.
      lua_rawseti(L, -2, ++i);
    }
  });
}

void to_lua_object_list(lua_State* L, const RunRef& run, std::uint64_t function,
                        std::span<const std::uint64_t> parameters) {
  with_memory_limit_lifted(L, [&] {
    lua_createtable(L, 0, 0);
    int i = 0;
    for (const std::uint64_t position : parameters) {
      // All objects of the list share the function and differ only in the parameter position.
      register_lua_param(L, ParamHandle{run, function, position});
      lua_rawseti(L, -2, ++i);
    }
  });
}

}  // namespace orvane::server::plugins::bridge
