// The members of LuaMethodCall.
#include "server/plugins/bridge/lua_method_call.hpp"

#include <vector>

#include "server/plugins/bridge/data_tables.hpp"
#include "server/plugins/bridge/object_kind.hpp"
#include "server/plugins/bridge/range_to_lua.hpp"
#include "server/plugins/lua/host_function.hpp"
#include "server/plugins/query/calls.hpp"

namespace orvane::server::plugins::bridge {

namespace {

// Lets a plug-in read the name, range and arguments of a call made through a field. Each member
// checks self, takes the run's snapshot and resolves the handle again, so no pointer into the
// snapshot is kept from one access to the next. The snapshot stays in a local until the member
// returns, which keeps the resolved pointers usable meanwhile.
extern const ObjectKind kLuaMethodCallKind;

// Testing call alone is enough, because resolve_method_call sets both pointers or neither.
ResolvedMethodCall resolve_method_call_or_raise(lua_State* L, const query::PluginSnapshot& snapshot,
                                                const MethodCallHandle& self) {
  const ResolvedMethodCall found = resolve_method_call(snapshot, self.call);
  if (found.call == nullptr) raise_refers_to_nothing(L);
  return found;
}

int method_call_name_field(lua_State* L) {
  const auto& self = check_self<MethodCallHandle>(L, kLuaMethodCallKind, "method_name");
  const SnapshotRef snapshot = upgrade_or_raise(L, *self.run);
  // The reference leads into the snapshot, not into the temporary result, so it remains valid
  // after this statement.
  const std::string& name = resolve_method_call_or_raise(L, *snapshot, self).callee->name;
  lua_pushlstring(L, name.data(), name.size());
  return 1;
}

int method_call_range_field(lua_State* L) {
  const auto& self = check_self<MethodCallHandle>(L, kLuaMethodCallKind, "range");
  const SnapshotRef snapshot = upgrade_or_raise(L, *self.run);
  // The range comes from the call node, not from the field access that names the method.
  const model::TextRange range = resolve_method_call_or_raise(L, *snapshot, self).call->range;
  range_to_lua(L, range.start, range.end);
  return 1;
}

int method_call_args_method(lua_State* L) {
  const auto& self = check_self<MethodCallHandle>(L, kLuaMethodCallKind, "args");
  const SnapshotRef snapshot = upgrade_or_raise(L, *self.run);
  const model::Expr::Call& call = *resolve_method_call_or_raise(L, *snapshot, self).call;
  std::vector<std::uint64_t> args;
  args.reserve(call.args.size());
  // describe_args takes plain numbers, so the ids are unwrapped in their original order: entry 1
  // here must still belong to entry 1 of the ranges passed beside it.
  for (const model::ExprId arg : call.args) args.push_back(arg.value());
  arg_descriptions_to_lua(L, query::describe_args(*snapshot, args, call.args.ranges()));
  return 1;
}

constexpr ObjectMember kLuaMethodCallFields[] = {
    {"method_name", method_call_name_field},
    {"range", method_call_range_field},
};
constexpr ObjectMember kLuaMethodCallMethods[] = {
    {"args", host_function<method_call_args_method>},
};

// The destroy function must be built for MethodCallHandle, the type pushed below, so that the run
// reference inside is released properly.
const ObjectKind kLuaMethodCallKind{"LuaMethodCall",      "orvane_lsp::plugins::bridge::LuaMethodCall",
                                    kLuaMethodCallFields, kLuaMethodCallMethods,
                                    false,                destroy_payload<MethodCallHandle>};

}  // namespace

void register_lua_method_call(lua_State* L, MethodCallHandle handle) {
  push_object(L, kLuaMethodCallKind, std::move(handle));
}

}  // namespace orvane::server::plugins::bridge
