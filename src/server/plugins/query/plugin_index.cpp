// Builds the index in one pass each over the expressions, the field writes and the comparisons.
#include "server/plugins/query/plugin_index.hpp"

#include "server/plugins/query/plugin_snapshot.hpp"

namespace orvane::server::plugins::query {

using model::Expr;
using model::OperatorCode;

// Resolves plain variable references and uses them to group expressions, field writes and
// comparisons by the variable they concern. The builder walks the snapshot's lists and files each
// position under its owner; the lookups then hand out those lists as spans. Queries over the index
// call the same reference resolver, so they agree with the builder on what counts as a plain
// reference.
std::optional<std::uint64_t> referenced_symbol(const PluginSnapshot& snapshot, std::uint64_t position) noexcept {
  const Expr* expr = snapshot.expr_at(position);
  if (!expr) return std::nullopt;
  const auto* ref = expr->as<Expr::SymbolRef>();
  if (!ref) return std::nullopt;
  return ref->symbol.value();
}

namespace {

// The symbol whose plain reference is the receiver of the field access at `position`.
std::optional<std::uint64_t> field_access_owner(const PluginSnapshot& snapshot, std::uint64_t position) {
  const Expr* expr = snapshot.expr_at(position);
  const auto* access = expr ? expr->as<Expr::FieldAccess>() : nullptr;
  if (!access) return std::nullopt;
  return referenced_symbol(snapshot, access->receiver.value());
}

}  // namespace

// This runs as the initialiser behind snapshot.index(), so it must use only the raw lists and
// bounds-checked lookups and never ask for the index itself.
PluginIndex build_plugin_index(const PluginSnapshot& snapshot) {
  PluginIndex index;
  const auto& exprs = snapshot.exprs();
  // Walking upwards and visiting each position once is what keeps the lists ascending and free of
  // repeats without a sort. The two loops below rely on the same order.
  for (std::uint64_t e = 0; e < exprs.size(); ++e) {
    const Expr& expr = exprs[e];
    if (const auto* access = expr.as<Expr::FieldAccess>()) {
      if (const auto owner = referenced_symbol(snapshot, access->receiver.value()))
        index.reads_by_symbol[*owner].push_back(e);
    } else if (const auto* call = expr.as<Expr::Call>()) {
      // `v.f()` is filed twice under v at different positions: its callee as a read, and the call
      // itself here. A call such as `f()` has no field access as callee and is left out.
      if (const auto owner = field_access_owner(snapshot, call->callee.value()))
        index.calls_by_symbol[*owner].push_back(e);
    }
  }

  const auto& writes = snapshot.field_writes();
  for (std::uint64_t w = 0; w < writes.size(); ++w) {
    // Each write goes into two maps, by the table it lands in and by its root name, so it can be
    // found by either route.
    index.writes_by_table[writes[w].table.value()].push_back(w);
    auto named = index.writes_by_name.find(writes[w].root);
    if (named == index.writes_by_name.end()) named = index.writes_by_name.emplace(writes[w].root, PositionList{}).first;
    named->second.push_back(w);
  }

  const auto& comparisons = snapshot.comparisons();
  for (std::uint64_t k = 0; k < comparisons.size(); ++k) {
    const Expr* expr = snapshot.expr_at(comparisons[k].expr.value());
    const auto* binary = expr ? expr->as<Expr::Binary>() : nullptr;
    // Other binary operators are skipped, so `v < 3` never reaches the comparison lists.
    if (!binary || (binary->op != OperatorCode::Equal && binary->op != OperatorCode::NotEqual)) continue;
    const auto left = referenced_symbol(snapshot, binary->lhs.value());
    const auto right = referenced_symbol(snapshot, binary->rhs.value());
    // `a == b` is filed under both variables with the same position.
    if (left) index.comparisons_by_symbol[*left].push_back(k);
    // `v == v` is listed once.
    if (right && right != left) index.comparisons_by_symbol[*right].push_back(k);
  }
  return index;
}

// A missing key gives an empty span, so callers can loop without a check. The span points into the
// map's own vector and holds only while that list is unchanged.
std::span<const std::uint64_t> positions_under(const PositionMap& map, std::uint64_t key) noexcept {
  const auto it = map.find(key);
  if (it == map.end()) return {};
  return it->second;
}

std::span<const std::uint64_t> positions_under(const engine::analysis::model::StringMap<PositionList>& map,
                                               std::string_view key) noexcept {
  const auto it = map.find(key);
  if (it == map.end()) return {};
  return it->second;
}

}  // namespace orvane::server::plugins::query
