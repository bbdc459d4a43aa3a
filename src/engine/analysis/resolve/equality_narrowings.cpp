// Deferred equality narrowings: once the compared expression of `x == e` is typed,
// x takes the class e names inside the branch (and the other results of x's call
// follow), or at least loses nil when e cannot be nil.
#include "engine/analysis/ir/narrowing_hooks.hpp"
#include "engine/analysis/resolve/narrowing_queues.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/small_type_operations.hpp"
#include "engine/analysis/resolve/stage_steps.hpp"
#include "engine/analysis/resolve/version_operations.hpp"
#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis::resolve {

namespace {

enum class EqualityOutcome : std::uint8_t { Retry, Drop };

// The other results of the call x came from get overload-return versions selected
// by the facts their group holds in the scope.
void narrow_related_results(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope,
                            std::vector<VersionKey>& pending_versions) {
  const ResolveHooks& hooks = hooks_of(ctx);
  const std::optional<CorrelatedGroup> group = hooks.correlated_group_of(ctx, symbol, scope);
  if (!group) return;
  if (hooks.correlated_callee_kind(ctx, group->callee) == CorrelationKind::NoCorrelation) return;
  std::vector<NarrowSelector> facts;
  for (const auto& [position, member] : group->members) {
    if (std::optional<NarrowKind> kind = recorded_narrow_kind(ctx, member, scope))
      facts.push_back({position, std::move(*kind)});
  }
  if (facts.empty()) return;
  for (const auto& [position, member] : group->members) {
    if (member == symbol || recorded_narrow_kind(ctx, member, scope)) continue;
    const AddedVersion added = add_overload_return_version(ctx, member, scope, group->callee, position, facts);
    if (!added.added) continue;
    rebind_scope_references(ctx, member, scope, added.version);
    queue_sourced_version(ctx, pending_versions, member, added.version);
  }
}

void narrow_to_class(AnalysisContext& ctx, const EqualityRecord& entry, TableIndex table, std::string name,
                     std::vector<VersionKey>& pending_versions) {
  auto& names = ctx.facts.class_eq_names[entry.scope];
  if (auto it = names.find(entry.symbol); it != names.end() && it->second == name) return;
  names.insert_or_assign(entry.symbol, std::move(name));
  ctx.facts.type_facts[entry.scope].insert_or_assign(entry.symbol, core::ValueType::table(table));
  ir::narrowing_hooks(ctx).push_narrowed_version(ctx, entry.symbol, core::ValueType::table(table), entry.scope);
  // The narrowed version, or whatever the symbol's last version is when none was made.
  const std::uint64_t last = ctx.symbols.at(entry.symbol.value(), "symbol").versions.size() - 1;
  queue_sourced_version(ctx, pending_versions, entry.symbol, last);
  rebind_scope_references(ctx, entry.symbol, entry.scope, last);
  narrow_related_results(ctx, entry.symbol, entry.scope, pending_versions);
}

// A type that says nothing about presence: it may be nil, or may be anything.
bool leaves_presence_open(const core::ValueType& type) {
  if (type.is(core::TypeKind::Nil) || type.is(core::TypeKind::Any) || type.contains_type_variable()) return true;
  if (!type.is(core::TypeKind::Union)) return false;
  for (const core::ValueType& member : type.members())
    if (member.is(core::TypeKind::Nil)) return true;
  return false;
}

void narrow_to_present(AnalysisContext& ctx, const EqualityRecord& entry, const core::ValueType& type,
                       std::vector<VersionKey>& pending_versions) {
  const FactTarget key = FactTarget::symbol(entry.symbol);
  auto& present = ctx.facts.non_nil[entry.scope];
  if (present.contains(key) || leaves_presence_open(type)) return;
  present.insert(key);
  const std::optional<std::uint64_t> version = push_non_nil_version(ctx, entry.symbol, entry.scope);
  if (!version) return;
  rebind_scope_references(ctx, entry.symbol, entry.scope, *version);
  queue_sourced_version(ctx, pending_versions, entry.symbol, *version);
}

EqualityOutcome apply_equality_entry(AnalysisContext& ctx, const EqualityRecord& entry,
                                     std::vector<VersionKey>& pending_versions) {
  if (entry.symbol.is_global()) return EqualityOutcome::Drop;
  const std::optional<core::ValueType> type = resolve_expr(ctx, entry.expr);
  if (!type) return EqualityOutcome::Retry;
  if (auto named = named_table_of_type(ctx, *type))
    narrow_to_class(ctx, entry, named->first, std::move(named->second), pending_versions);
  else
    narrow_to_present(ctx, entry, *type, pending_versions);
  return EqualityOutcome::Drop;
}

}  // namespace

void apply_pending_equality_narrowings(AnalysisContext& ctx, std::vector<VersionKey>& pending_versions) {
  if (ctx.narrowing_state.equality_records.empty()) return;
  std::vector<EqualityRecord> taken = take_queue(ctx.narrowing_state.equality_records);
  std::vector<EqualityRecord> retry;
  for (EqualityRecord& entry : taken) {
    if (apply_equality_entry(ctx, entry, pending_versions) == EqualityOutcome::Retry) retry.push_back(std::move(entry));
  }
  put_back_retries(ctx.narrowing_state.equality_records, std::move(retry));
}

}  // namespace orvane::engine::analysis::resolve
