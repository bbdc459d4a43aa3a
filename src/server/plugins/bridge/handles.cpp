// Resolving handles: the run first, then the kind's rule over the snapshot.
#include "server/plugins/bridge/handles.hpp"

#include "server/plugins/lua/host_error.hpp"

namespace orvane::server::plugins::bridge {

// Turns the numbers stored in a handle into pointers into the run's snapshot. A caller first gets
// the snapshot from upgrade_or_raise and must hold that reference while it uses the pointers,
// because the results own nothing. The resolvers test each step of a lookup and answer with nulls
// when one fails, which leaves raising the Lua error to the caller.
SnapshotRef upgrade_or_raise(lua_State* L, const PluginRun& run) {
  SnapshotRef snapshot = run.upgrade();
  if (snapshot == nullptr) raise_runtime_error(L, kRunEndedMessage);
  return snapshot;
}

void raise_refers_to_nothing(lua_State* L) { raise_runtime_error(L, kRefersToNothingMessage); }

// A symbol without versions counts as nothing even when it has a name. Both pointers are set or
// both are null.
ResolvedVariable resolve_variable(const query::PluginSnapshot& snapshot, std::uint64_t symbol) noexcept {
  const model::Symbol* found = snapshot.symbol_at(symbol);
  const std::string* name = snapshot.symbol_name(symbol);
  if (found == nullptr || name == nullptr || found->versions.empty()) return {nullptr, nullptr};
  return {found, name};
}

ResolvedMethodDef resolve_method_def(const query::PluginSnapshot& snapshot, std::uint64_t write) noexcept {
  const auto& writes = snapshot.field_writes();
  // The number is an index into the write list: with 3 writes, 2 can still resolve and 3 gives
  // nulls.
  if (write >= writes.size()) return {nullptr, nullptr};
  const model::Expr* value = snapshot.expr_at(writes[write].value.value());
  const auto* literal = value ? value->as<model::Expr::FunctionLiteral>() : nullptr;
  if (literal == nullptr) return {nullptr, nullptr};
  return {&writes[write], literal};
}

ResolvedMethodCall resolve_method_call(const query::PluginSnapshot& snapshot, std::uint64_t call) noexcept {
  const model::Expr* expr = snapshot.expr_at(call);
  const auto* as_call = expr ? expr->as<model::Expr::Call>() : nullptr;
  if (as_call == nullptr) return {nullptr, nullptr};
  const model::Expr* callee = snapshot.expr_at(as_call->callee.value());
  const auto* access = callee ? callee->as<model::Expr::FieldAccess>() : nullptr;
  // A call whose callee is not a field access is refused here, so a non-null call comes with a
  // non-null callee.
  if (access == nullptr) return {nullptr, nullptr};
  return {as_call, access};
}

ResolvedFieldAccess resolve_field_access(const query::PluginSnapshot& snapshot, FieldAccessSource source,
                                         std::uint64_t position) noexcept {
  if (source == FieldAccessSource::write) {
    const auto& writes = snapshot.field_writes();
    if (position >= writes.size()) return {nullptr, {}};
    return {&writes[position].field, writes[position].target};
  }
  const model::Expr* expr = snapshot.expr_at(position);
  const auto* access = expr ? expr->as<model::Expr::FieldAccess>() : nullptr;
  if (access == nullptr) return {nullptr, {}};
  // A read without a recorded name range still resolves, with the range 0 to 0; only a null name
  // means failure.
  return {&access->name, access->name_range.value_or(model::TextRange{0, 0})};
}

}  // namespace orvane::server::plugins::bridge
