// The members of LuaFieldAccess; having no methods, it refuses names that are no member.
#include "server/plugins/bridge/lua_field_access.hpp"

#include "server/plugins/bridge/object_kind.hpp"
#include "server/plugins/bridge/range_to_lua.hpp"

namespace orvane::server::plugins::bridge {

namespace {

// Gives plug-ins the name and range of one field access through two getters that follow the same
// path: check self, take the run's snapshot, resolve the handle, push the answer. The kind is
// declared ahead of its definition because the getters refer to it, while its member table refers
// to the getters.
extern const ObjectKind kLuaFieldAccessKind;

// The handle's source decides whether the position counts field writes or expressions. Testing the
// name is enough, as it is null in each failing case.
ResolvedFieldAccess resolve_field_access_or_raise(lua_State* L, const query::PluginSnapshot& snapshot,
                                                  const FieldAccessHandle& self) {
  const ResolvedFieldAccess found = resolve_field_access(snapshot, self.source, self.position);
  if (found.name == nullptr) raise_refers_to_nothing(L);
  return found;
}

int field_access_name_field(lua_State* L) {
  const auto& self = check_self<FieldAccessHandle>(L, kLuaFieldAccessKind, "field_name");
  const SnapshotRef snapshot = upgrade_or_raise(L, *self.run);
  const ResolvedFieldAccess found = resolve_field_access_or_raise(L, *snapshot, self);
  // Lua copies the bytes here, while the local snapshot still keeps the name alive.
  lua_pushlstring(L, found.name->data(), found.name->size());
  return 1;
}

int field_access_range_field(lua_State* L) {
  const auto& self = check_self<FieldAccessHandle>(L, kLuaFieldAccessKind, "range");
  const SnapshotRef snapshot = upgrade_or_raise(L, *self.run);
  const ResolvedFieldAccess found = resolve_field_access_or_raise(L, *snapshot, self);
  range_to_lua(L, found.range.start, found.range.end);
  return 1;
}

constexpr ObjectMember kLuaFieldAccessFields[] = {
    {"field_name", field_access_name_field},
    {"range", field_access_range_field},
};

// The payload type given to destroy_payload must match the handle pushed below and the type the
// getters ask check_self for.
const ObjectKind kLuaFieldAccessKind{"LuaFieldAccess",      "orvane_lsp::plugins::bridge::LuaFieldAccess",
                                     kLuaFieldAccessFields, {},
                                     true,                  destroy_payload<FieldAccessHandle>};

}  // namespace

void register_lua_field_access(lua_State* L, FieldAccessHandle handle) {
  push_object(L, kLuaFieldAccessKind, std::move(handle));
}

}  // namespace orvane::server::plugins::bridge
