// The members of LuaVariable, registered fields first, then methods, in their published order.
#include "server/plugins/bridge/lua_variable.hpp"

#include "server/plugins/bridge/lua_initializer.hpp"
#include "server/plugins/bridge/object_kind.hpp"
#include "server/plugins/bridge/object_lists.hpp"
#include "server/plugins/bridge/range_to_lua.hpp"
#include "server/plugins/lua/host_function.hpp"
#include "server/plugins/query/accesses.hpp"

namespace orvane::server::plugins::bridge {

namespace {

// Gives plug-in code an object for a variable, identified by its symbol position within a run. The
// fields resolve that symbol in the current snapshot and read its name or its first version, while
// the four methods pass the position to a query and turn the answer into a Lua array. Every body
// first checks the object and then upgrades the run, and the snapshot must stay held while
// resolved pointers are in use.
extern const ObjectKind kLuaVariableKind;

// The variable rule: a named symbol of the file with a version.
ResolvedVariable resolve_variable_or_raise(lua_State* L, const query::PluginSnapshot& snapshot,
                                           const VariableHandle& self) {
  // A null symbol is the sign of failure. The callers dereference the name and take
  // versions.front() without a check of their own, so they depend on this rule having held.
  const ResolvedVariable found = resolve_variable(snapshot, self.symbol);
  if (found.symbol == nullptr) raise_refers_to_nothing(L);
  return found;
}

int variable_name_field(lua_State* L) {
  const auto& self = check_self<VariableHandle>(L, kLuaVariableKind, "name");
  const SnapshotRef snapshot = upgrade_or_raise(L, *self.run);
  const ResolvedVariable found = resolve_variable_or_raise(L, *snapshot, self);
  lua_pushlstring(L, found.name->data(), found.name->size());
  return 1;
}

int variable_range_field(lua_State* L) {
  const auto& self = check_self<VariableHandle>(L, kLuaVariableKind, "range");
  const SnapshotRef snapshot = upgrade_or_raise(L, *self.run);
  // The definition is copied out, and the range covers the first version only, so later
  // assignments do not change it.
  const model::DefNode def = resolve_variable_or_raise(L, *snapshot, self).symbol->versions.front().def;
  range_to_lua(L, def.start, def.end);
  return 1;
}

// Each list method asks its query for the symbol and builds the objects of its kind.
template <ObjectListKind Kind>
int variable_list_method(lua_State* L, const char* member) {
  // The variable is not resolved here: the symbol goes straight to the query, and an answer
  // without positions becomes an empty table, not an error.
  const auto& self = check_self<VariableHandle>(L, kLuaVariableKind, member);
  const SnapshotRef snapshot = upgrade_or_raise(L, *self.run);
  // Kind is a template constant, so each instantiation always takes the same branch. The default
  // serves method_defs; an instantiation for another kind, such as variables, would also land
  // there and needs its own case.
  switch (Kind) {
    case ObjectListKind::field_reads:
      // A temporary answer lives until the end of this statement, so the span that the builder
      // receives stays valid while the list is filled.
      to_lua_object_list(L, Kind, self.run, query::field_reads_of(*snapshot, self.symbol));
      break;
    case ObjectListKind::method_calls:
      to_lua_object_list(L, Kind, self.run, query::method_calls_of(*snapshot, self.symbol));
      break;
    case ObjectListKind::field_writes:
      to_lua_object_list(L, Kind, self.run, query::field_writes_of(*snapshot, self.symbol));
      break;
    default:
      to_lua_object_list(L, Kind, self.run, query::method_defs_of(*snapshot, self.symbol));
      break;
  }
  return 1;
}

int variable_field_reads(lua_State* L) { return variable_list_method<ObjectListKind::field_reads>(L, "field_reads"); }
int variable_field_writes(lua_State* L) {
  return variable_list_method<ObjectListKind::field_writes>(L, "field_writes");
}
int variable_method_calls(lua_State* L) {
  return variable_list_method<ObjectListKind::method_calls>(L, "method_calls");
}
int variable_method_defs(lua_State* L) { return variable_list_method<ObjectListKind::method_defs>(L, "method_defs"); }

constexpr ObjectMember kLuaVariableFields[] = {
    {"name", variable_name_field},
    {"range", variable_range_field},
    {"init", lua_variable_init},
};
constexpr ObjectMember kLuaVariableMethods[] = {
    {"field_reads", host_function<variable_field_reads>},
    {"field_writes", host_function<variable_field_writes>},
    {"method_calls", host_function<variable_method_calls>},
    {"method_defs", host_function<variable_method_defs>},
};

const ObjectKind kLuaVariableKind{"LuaVariable",     "orvane_lsp::plugins::bridge::LuaVariable",
                                  kLuaVariableFields, kLuaVariableMethods,
                                  false,              destroy_payload<VariableHandle>};

}  // namespace

void register_lua_variable(lua_State* L, VariableHandle handle) { push_object(L, kLuaVariableKind, std::move(handle)); }

int lua_variable_init(lua_State* L) {
  const auto& self = check_self<VariableHandle>(L, kLuaVariableKind, "init");
  const SnapshotRef snapshot = upgrade_or_raise(L, *self.run);
  // The reference goes through the symbol pointer and not into the temporary result, so it
  // outlives this statement; the snapshot local has to stay in place for it.
  const auto& source = resolve_variable_or_raise(L, *snapshot, self).symbol->versions.front().source;
  // A first version without a source gives nil, even if a later version has one.
  if (!source) {
    lua_pushnil(L);
    return 1;
  }
  register_lua_initializer(L, InitializerHandle{self.run, source->value()});
  return 1;
}

}  // namespace orvane::server::plugins::bridge
