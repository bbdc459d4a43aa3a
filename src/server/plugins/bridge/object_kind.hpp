// The shape every plug-in object kind shares: a full userdata holding its handle, one metatable
// per kind and interpreter (built on first use) with only __index, __gc, __metatable and
// __name, and the self and argument checks of the members.
#pragma once

#include <lua.hpp>

#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace orvane::server::plugins::bridge {

struct ObjectMember {
  const char* name;
  // A body taking the object as argument 1; the kind wraps methods in the host trampoline.
  lua_CFunction function;
};

struct ObjectKind {
  // The short name, used in messages and as __name.
  const char* name;
  // The key of the kind's metatable in the registry.
  const char* registry_key;
  std::span<const ObjectMember> fields;
  std::span<const ObjectMember> methods;
  // A kind without methods refuses names that are no member instead of giving nil.
  bool unknown_names_raise;
  void (*destroy)(void* payload) noexcept;
};

template <class Payload>
void destroy_payload(void* payload) noexcept {
  static_cast<Payload*>(payload)->~Payload();
}

// Pushes the kind's metatable, building it and keeping it in the registry on first use.
void push_kind_metatable(lua_State* L, const ObjectKind& kind);

// Pushes a new object holding `payload`. The metatable comes first, so that no failure can
// leave a constructed payload without its __gc.
template <class Payload>
void push_object(lua_State* L, const ObjectKind& kind, Payload payload) {
  // Lua aligns userdata blocks for a double, a pointer or a long.
  static_assert(alignof(Payload) <= 8);
  push_kind_metatable(L, kind);
  void* memory = lua_newuserdata(L, sizeof(Payload));
  new (memory) Payload(std::move(payload));
  lua_pushvalue(L, -2);
  lua_setmetatable(L, -2);
  lua_remove(L, -2);
}

// The payload of argument 1, or the self error "bad argument `self` to `<kind>.<member>`: ...".
void* check_object(lua_State* L, const ObjectKind& kind, const char* member);

template <class Payload>
Payload& check_self(lua_State* L, const ObjectKind& kind, const char* member) {
  return *static_cast<Payload*>(check_object(L, kind, member));
}

// "bad argument #<position> to `<kind>.<member>`: <cause>", a plain error.
[[noreturn]] void raise_member_argument_error(lua_State* L, int position, const ObjectKind& kind, const char* member,
                                              std::string_view cause);

// "error converting Lua <type> to <target>", with " (<detail>)" when a detail is given.
std::string conversion_cause(std::string_view type, std::string_view target, std::string_view detail = {});

}  // namespace orvane::server::plugins::bridge
