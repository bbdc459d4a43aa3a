// The members of LuaParam.
#include "server/plugins/bridge/lua_param.hpp"

#include "server/plugins/bridge/data_tables.hpp"
#include "server/plugins/bridge/object_kind.hpp"
#include "server/plugins/lua/host_function.hpp"
#include "server/plugins/query/params.hpp"

namespace orvane::server::plugins::bridge {

namespace {

// Lets plug-in code read one function parameter through an object that stores positions instead of
// data. Each member checks argument 1 against the kind, upgrades the run to a snapshot, looks the
// description up again and pushes one result. The snapshot reference is a local of each body, so
// it is held only for the length of one access. The kind is declared ahead of its definition
// because the getters name it while its member tables name the getters.
extern const ObjectKind kLuaParamKind;

// The parameter rule: the description exists.
query::ParamDescription describe_param_or_raise(lua_State* L, const query::PluginSnapshot& snapshot,
                                                const ParamHandle& self) {
  std::optional<query::ParamDescription> found = query::describe_param(snapshot, self.function, self.position);
  if (!found) raise_refers_to_nothing(L);
  // Moved out explicitly, as a dereferenced optional would otherwise be copied. Reaching this line
  // relies on the raise above not returning.
  return std::move(*found);
}

int param_name_field(lua_State* L) {
  const auto& self = check_self<ParamHandle>(L, kLuaParamKind, "name");
  const SnapshotRef snapshot = upgrade_or_raise(L, *self.run);
  const query::ParamDescription param = describe_param_or_raise(L, *snapshot, self);
  lua_pushlstring(L, param.name.data(), param.name.size());
  return 1;
}

int param_index_field(lua_State* L) {
  const auto& self = check_self<ParamHandle>(L, kLuaParamKind, "index");
  const SnapshotRef snapshot = upgrade_or_raise(L, *self.run);
  const query::ParamDescription param = describe_param_or_raise(L, *snapshot, self);
  // Positions count from 0 here and from 1 in Lua, so the first parameter, position 0, reads as
  // index 1.
  lua_pushnumber(L, static_cast<lua_Number>(param.position + 1));
  return 1;
}

int param_type_name_field(lua_State* L) {
  const auto& self = check_self<ParamHandle>(L, kLuaParamKind, "type_name");
  const SnapshotRef snapshot = upgrade_or_raise(L, *self.run);
  const query::ParamDescription param = describe_param_or_raise(L, *snapshot, self);
  if (param.type_name) {
    lua_pushlstring(L, param.type_name->data(), param.type_name->size());
  } else {
    lua_pushnil(L);
  }
  return 1;
}

int param_nilable_field(lua_State* L) {
  const auto& self = check_self<ParamHandle>(L, kLuaParamKind, "nilable");
  const SnapshotRef snapshot = upgrade_or_raise(L, *self.run);
  lua_pushboolean(L, describe_param_or_raise(L, *snapshot, self).nilable ? 1 : 0);
  return 1;
}

int param_comparisons_method(lua_State* L) {
  const auto& self = check_self<ParamHandle>(L, kLuaParamKind, "comparisons");
  const SnapshotRef snapshot = upgrade_or_raise(L, *self.run);
  // The handle knows only function and position, while comparisons are looked up by symbol, so the
  // description is needed first.
  const std::uint64_t symbol = describe_param_or_raise(L, *snapshot, self).symbol;
  param_comparisons_to_lua(L, query::param_comparisons(*snapshot, symbol));
  return 1;
}

// Fields are bare bodies because object_index_body calls them from inside its own host_function
// wrapper. Methods are handed to Lua as values and called directly, so they carry the wrapper
// themselves.
constexpr ObjectMember kLuaParamFields[] = {
    {"name", param_name_field},
    {"index", param_index_field},
    {"type_name", param_type_name_field},
    {"nilable", param_nilable_field},
};
constexpr ObjectMember kLuaParamMethods[] = {
    {"comparisons", host_function<param_comparisons_method>},
};

const ObjectKind kLuaParamKind{"LuaParam",      "orvane_lsp::plugins::bridge::LuaParam",
                               kLuaParamFields, kLuaParamMethods,
                               false,           destroy_payload<ParamHandle>};

}  // namespace

void register_lua_param(lua_State* L, ParamHandle handle) { push_object(L, kLuaParamKind, std::move(handle)); }

}  // namespace orvane::server::plugins::bridge
