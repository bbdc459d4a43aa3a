// The kinds' metatables, the member lookup and the self check.
#include "server/plugins/bridge/object_kind.hpp"

#include <cstring>
#include <string>

#include "server/plugins/lua/host_error.hpp"
#include "server/plugins/lua/host_function.hpp"

namespace orvane::server::plugins::bridge {

namespace {

// The key as the unknown-field error names it; the raw API only, as a plug-in may have
// rewritten its own string metatable.
std::string unknown_key_text(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TSTRING:
    case LUA_TNUMBER: {
      // lua_tolstring turns a number into a string in place, so a copy is converted and the key
      // itself keeps its type. The text is copied before the pop, as Lua's pointer is good only
      // while the value is on the stack.
      lua_pushvalue(L, index);
      std::size_t len = 0;
      const char* s = lua_tolstring(L, -1, &len);
      std::string text(s, len);
      lua_pop(L, 1);
      return text;
    }
    case LUA_TBOOLEAN:
      return lua_toboolean(L, index) ? "true" : "false";
    default:
      return luaL_typename(L, index);
  }
}

// __index: a field runs its getter, a method comes from the method table (upvalue 2).
int object_index_body(lua_State* L) {
  const auto* kind = static_cast<const ObjectKind*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (lua_type(L, 2) == LUA_TSTRING) {
    std::size_t len = 0;
    const char* key = lua_tolstring(L, 2, &len);
    for (const ObjectMember& field : kind->fields) {
      // Comparing lengths first keeps a key with an embedded zero byte from matching: "name"
      // followed by a zero and "x" has length 6, not 4.
      if (std::strlen(field.name) == len && std::memcmp(field.name, key, len) == 0) {
        // Drops the key so that the getter sees the object alone, as argument 1. The object stays
        // on the stack, which keeps its payload from being collected while the getter allocates.
        lua_settop(L, 1);
        return field.function(L);
      }
    }
    lua_settop(L, 2);
    lua_pushvalue(L, 2);
    // Fields were tried first, so a field hides a method of the same name. The raw read returns
    // the wrapped method itself and does not call it.
    lua_rawget(L, lua_upvalueindex(2));
    // A missing name is returned as the nil already on the stack, unless the kind asks for an
    // error.
    if (!lua_isnil(L, -1) || !kind->unknown_names_raise) return 1;
  } else if (!kind->unknown_names_raise) {
    lua_pushnil(L);
    return 1;
  }
  // A plain message: no prefix and no traceback.
  const std::string message = "attempt to get an unknown field '" + unknown_key_text(L, 2) + "'";
  lua_pushlstring(L, message.data(), message.size());
  lua_error(L);
  return 0;
}

int object_gc_body(lua_State* L) {
  const auto* kind = static_cast<const ObjectKind*>(lua_touserdata(L, lua_upvalueindex(1)));
  // Runs only the payload's destructor; the memory block belongs to Lua, which frees it
  // afterwards.
  if (void* payload = lua_touserdata(L, 1)) kind->destroy(payload);
  return 0;
}

// Whether the value at `index` carries the kind's metatable.
bool has_kind_metatable(lua_State* L, int index, const ObjectKind& kind) {
  if (lua_getmetatable(L, index) == 0) return false;
  // If the kind was never pushed in this interpreter the registry gives nil, which equals no
  // metatable, so the check fails as it should.
  lua_getfield(L, LUA_REGISTRYINDEX, kind.registry_key);
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same;
}

}  // namespace

void push_kind_metatable(lua_State* L, const ObjectKind& kind) {
  lua_getfield(L, LUA_REGISTRYINDEX, kind.registry_key);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  // Kept in the registry only once complete: a failed allocation leaves nothing half-built.
  lua_createtable(L, 0, 4);
  const int metatable = lua_gettop(L);
  lua_pushliteral(L, "__index");
  // Only the address is stored, so a kind must outlive every interpreter that uses it; a kind with
  // static storage does.
  lua_pushlightuserdata(L, const_cast<ObjectKind*>(&kind));
  lua_createtable(L, 0, static_cast<int>(kind.methods.size()));
  for (const ObjectMember& method : kind.methods) {
    lua_pushstring(L, method.name);
    lua_pushcfunction(L, method.function);
    lua_rawset(L, -3);
  }
  // Takes the kind and the method table off the stack as upvalues 1 and 2, the order
  // object_index_body reads them in.
  lua_pushcclosure(L, host_function<object_index_body>, 2);
  lua_rawset(L, metatable);
  lua_pushliteral(L, "__gc");
  lua_pushlightuserdata(L, const_cast<ObjectKind*>(&kind));
  lua_pushcclosure(L, host_function<object_gc_body>, 1);
  lua_rawset(L, metatable);
  // With this field set, getmetatable gives false and setmetatable refuses, so scripts do not
  // reach __gc or __index through them.
  lua_pushliteral(L, "__metatable");
  lua_pushboolean(L, 0);
  lua_rawset(L, metatable);
  lua_pushliteral(L, "__name");
  lua_pushstring(L, kind.name);
  lua_rawset(L, metatable);
  // lua_setfield pops the copy, which leaves the original on top as the result, just as on the
  // early return.
  lua_pushvalue(L, metatable);
  lua_setfield(L, LUA_REGISTRYINDEX, kind.registry_key);
}

void* check_object(lua_State* L, const ObjectKind& kind, const char* member) {
  const auto raise_self = [&](const std::string& cause) {
    std::string message = "bad argument `self` to `";
    message += kind.name;
    message += '.';
    message += member;
    message += "`: ";
    message += cause;
    raise_plain_error(L, message);
  };
  if (lua_isnone(L, 1)) raise_self("error converting Lua missing argument to userdata");
  // Light userdata has a type of its own and is refused here too. Passing 5 to comparisons gives
  // the cause "error converting Lua number to userdata (expected userdata of type 'LuaParam')".
  if (lua_type(L, 1) != LUA_TUSERDATA) {
    raise_self(conversion_cause(luaL_typename(L, 1), "userdata",
                                std::string("expected userdata of type '") + kind.name + "'"));
  }
  if (!has_kind_metatable(L, 1, kind)) raise_self("userdata is not expected type");
  // check_self casts this pointer without a further test, so the Payload named by a caller must be
  // the type the kind was pushed with.
  return lua_touserdata(L, 1);
}

void raise_member_argument_error(lua_State* L, int position, const ObjectKind& kind, const char* member,
                                 std::string_view cause) {
  std::string message = "bad argument #" + std::to_string(position) + " to `";
  message += kind.name;
  message += '.';
  message += member;
  message += "`: ";
  message += cause;
  raise_plain_error(L, message);
}

std::string conversion_cause(std::string_view type, std::string_view target, std::string_view detail) {
  std::string cause = "error converting Lua ";
  cause += type;
  cause += " to ";
  cause += target;
  if (!detail.empty()) {
    cause += " (";
    cause += detail;
    cause += ')';
  }
  return cause;
}

}  // namespace orvane::server::plugins::bridge
