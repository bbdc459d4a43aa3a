// The members of LuaMethodDef.
#include "server/plugins/bridge/lua_method_def.hpp"

#include <vector>

#include "server/plugins/bridge/object_kind.hpp"
#include "server/plugins/bridge/object_lists.hpp"
#include "server/plugins/bridge/range_to_lua.hpp"
#include "server/plugins/lua/host_function.hpp"
#include "server/plugins/query/params.hpp"

namespace orvane::server::plugins::bridge {

namespace {

// Describes a function stored in a field: two getters read the write record, and params leads on
// to parameter objects. Each member checks self, takes the run's snapshot and resolves the write
// again before it answers. Resolving fails unless the written value is a function literal, so the
// members can use the write and the literal without further null tests.
extern const ObjectKind kLuaMethodDefKind;

ResolvedMethodDef resolve_method_def_or_raise(lua_State* L, const query::PluginSnapshot& snapshot,
                                              const MethodDefHandle& self) {
  const ResolvedMethodDef found = resolve_method_def(snapshot, self.write);
  if (found.write == nullptr) raise_refers_to_nothing(L);
  return found;
}

int method_def_name_field(lua_State* L) {
  const auto& self = check_self<MethodDefHandle>(L, kLuaMethodDefKind, "method_name");
  const SnapshotRef snapshot = upgrade_or_raise(L, *self.run);
  const std::string& name = resolve_method_def_or_raise(L, *snapshot, self).write->field;
  lua_pushlstring(L, name.data(), name.size());
  return 1;
}

int method_def_range_field(lua_State* L) {
  const auto& self = check_self<MethodDefHandle>(L, kLuaMethodDefKind, "range");
  const SnapshotRef snapshot = upgrade_or_raise(L, *self.run);
  // This is the range of the assignment's target, not of the function that is assigned.
  const model::TextRange range = resolve_method_def_or_raise(L, *snapshot, self).write->target;
  range_to_lua(L, range.start, range.end);
  return 1;
}

// The positions of the function's parameter list that describe as parameters, ascending; a
// function outside the list has none.
int method_def_params_method(lua_State* L) {
  const auto& self = check_self<MethodDefHandle>(L, kLuaMethodDefKind, "params");
  const SnapshotRef snapshot = upgrade_or_raise(L, *self.run);
  // The literal carries only the function's number; its parameter list is looked up separately
  // below, and that lookup may find nothing.
  const std::uint64_t function = resolve_method_def_or_raise(L, *snapshot, self).literal->function.value();
  std::vector<std::uint64_t> kept;
  if (const model::Function* found = snapshot->function_at(function)) {
    // The kept numbers are positions in the full list, with gaps left as they are: if position 0
    // of three does not describe, the result is 1 and 2.
    for (std::uint64_t p = 0; p < found->args.size(); ++p)
      if (query::describe_param(*snapshot, function, p)) kept.push_back(p);
  }
  // The function number goes along because a parameter handle needs it beside the position. When
  // nothing was kept, the list is built from an empty vector and no error is raised.
  to_lua_object_list(L, self.run, function, kept);
  return 1;
}

constexpr ObjectMember kLuaMethodDefFields[] = {
    {"method_name", method_def_name_field},
    {"range", method_def_range_field},
};
constexpr ObjectMember kLuaMethodDefMethods[] = {
    {"params", host_function<method_def_params_method>},
};

const ObjectKind kLuaMethodDefKind{"LuaMethodDef",      "orvane_lsp::plugins::bridge::LuaMethodDef",
                                   kLuaMethodDefFields, kLuaMethodDefMethods,
                                   false,               destroy_payload<MethodDefHandle>};

}  // namespace

void register_lua_method_def(lua_State* L, MethodDefHandle handle) {
  push_object(L, kLuaMethodDefKind, std::move(handle));
}

}  // namespace orvane::server::plugins::bridge
