// The members of LuaInitializer.
#include "server/plugins/bridge/lua_initializer.hpp"

#include <string_view>

#include "server/plugins/bridge/data_tables.hpp"
#include "server/plugins/bridge/object_kind.hpp"
#include "server/plugins/lua/host_function.hpp"
#include "server/plugins/query/calls.hpp"
#include "server/plugins/query/table_fields.hpp"

namespace orvane::server::plugins::bridge {

namespace {

// Answers a plug-in's questions about the value a variable starts with. Each member checks self,
// takes the run's snapshot and computes its answer afresh, since the handle stores only the run
// and an expression number. The three members about calls start from query::initializer_call and
// turn its absence into nil or an empty list.
extern const ObjectKind kLuaInitializerKind;

// The views refer to string literals, so they need no owner. An expression kind without a case
// here reads as "other", the same as a null expression; plug-ins can tell a new kind apart only
// once it has its own case.
std::string_view initializer_kind_text(const model::Expr* expr) {
  if (expr == nullptr) return "other";
  switch (expr->kind()) {
    case model::ExprKind::Constant:
      return "literal";
    case model::ExprKind::Call:
      return "call";
    case model::ExprKind::FunctionLiteral:
      return "function";
    case model::ExprKind::TableConstructor:
      return "table";
    default:
      return "other";
  }
}

int initializer_kind_field(lua_State* L) {
  const auto& self = check_self<InitializerHandle>(L, kLuaInitializerKind, "kind");
  const SnapshotRef snapshot = upgrade_or_raise(L, *self.run);
  // A null from expr_at is passed on as it is, because the helper accepts it.
  const std::string_view text = initializer_kind_text(snapshot->expr_at(self.expr));
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

int initializer_fields_method(lua_State* L) {
  const auto& self = check_self<InitializerHandle>(L, kLuaInitializerKind, "fields");
  const SnapshotRef snapshot = upgrade_or_raise(L, *self.run);
  table_fields_to_lua(L, query::describe_table_fields(*snapshot, self.expr));
  return 1;
}

// Absence becomes nil while an empty string stays a string, so a plug-in can tell the two apart.
void push_optional_text(lua_State* L, const std::optional<std::string>& text) {
  if (text) {
    lua_pushlstring(L, text->data(), text->size());
  } else {
    lua_pushnil(L);
  }
}

int initializer_receiver_method(lua_State* L) {
  const auto& self = check_self<InitializerHandle>(L, kLuaInitializerKind, "receiver");
  const SnapshotRef snapshot = upgrade_or_raise(L, *self.run);
  const auto call = query::initializer_call(*snapshot, self.expr);
  // A nil answer has two causes: the value is not a call, or it is a call with no receiver text.
  push_optional_text(L, call ? call->receiver : std::nullopt);
  return 1;
}

int initializer_method_method(lua_State* L) {
  const auto& self = check_self<InitializerHandle>(L, kLuaInitializerKind, "method");
  const SnapshotRef snapshot = upgrade_or_raise(L, *self.run);
  const auto call = query::initializer_call(*snapshot, self.expr);
  push_optional_text(L, call ? call->method : std::nullopt);
  return 1;
}

int initializer_args_method(lua_State* L) {
  const auto& self = check_self<InitializerHandle>(L, kLuaInitializerKind, "args");
  const SnapshotRef snapshot = upgrade_or_raise(L, *self.run);
  const auto call = query::initializer_call(*snapshot, self.expr);
  // Without a call an empty vector is converted, so the plug-in gets a list it can loop over with
  // no nil test. The ranges must come from the same call record as the arguments.
  arg_descriptions_to_lua(L, call ? query::describe_args(*snapshot, call->args, call->arg_ranges)
                                  : std::vector<query::ArgDescription>{});
  return 1;
}

constexpr ObjectMember kLuaInitializerFields[] = {
    {"kind", initializer_kind_field},
};
// Methods are listed through host_function, unlike the getter in the field table above.
constexpr ObjectMember kLuaInitializerMethods[] = {
    {"fields", host_function<initializer_fields_method>},
    {"receiver", host_function<initializer_receiver_method>},
    {"method", host_function<initializer_method_method>},
    {"args", host_function<initializer_args_method>},
};

const ObjectKind kLuaInitializerKind{"LuaInitializer",      "orvane_lsp::plugins::bridge::LuaInitializer",
                                     kLuaInitializerFields, kLuaInitializerMethods,
                                     false,                 destroy_payload<InitializerHandle>};

}  // namespace

void register_lua_initializer(lua_State* L, InitializerHandle handle) {
  push_object(L, kLuaInitializerKind, std::move(handle));
}

}  // namespace orvane::server::plugins::bridge
