// Tables passed as call arguments: built once before the first iteration, so the
// element step can ask what the calls store into each plain table.
#include <utility>

#include "engine/analysis/candidate_tables.hpp"
#include "engine/analysis/expr_lookups.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/resolve/stage_steps.hpp"
#include "engine/analysis/resolve/tables_passed_to_calls.hpp"

namespace orvane::engine::analysis::resolve {

namespace {

// No class name, no declared shape, no positional values.
bool is_plain_table(const TableInfo& table) { return !table.name && !table.declared_shape && table.items.empty(); }

// A field read passed as an argument whose shared value other calls may fill.
bool is_open_shared_field_argument(const AnalysisContext& ctx, ExprId argument) {
  const std::optional<MethodReference> target = method_reference(ctx, argument);
  if (!target) return false;
  const FieldInfo* field = find_field(ctx, target->table, target->name);
  if (!field || !field->weak || field->description || !field->value_expr.is_global()) return false;
  if (ctx.store().indexed_value_exprs.contains(field->value_expr)) return true;
  if (!field->ty || !field->ty->is(core::TypeKind::Table)) return false;
  const std::optional<TableIndex> table = field->ty->table_index();
  return !table || ctx.table(*table).open_shape;
}

}  // namespace

void index_tables_passed_to_calls(AnalysisContext& ctx, const IdSet<TableIndex>& keyed_tables) {
  IdMap<TableIndex, std::vector<CallArgPosition>> calls;
  IdMap<ExprId, CallArgPosition> targets;
  for (std::size_t e = 0; e < ctx.exprs.size(); ++e) {
    const auto* call = ctx.exprs[e].as<Expr::Call>();
    if (!call) continue;
    for (std::size_t i = 0; i < call->args.size(); ++i) {
      const ExprId argument = call->args[i];
      if (targets.contains(argument)) continue;
      const CallArgPosition position{ExprId(e), i};
      const std::vector<TableIndex> tables = expr_candidate_tables(ctx, argument);
      if (tables.empty()) {
        if (is_open_shared_field_argument(ctx, argument)) targets.emplace(argument, position);
        continue;
      }
      bool all_plain = true;
      for (TableIndex table : tables) {
        // The element step reads every id as the file's own.
        if (table.is_global() || keyed_tables.contains(table) || !is_plain_table(ctx.table(table))) {
          all_plain = false;
          break;
        }
      }
      if (!all_plain) continue;
      for (TableIndex table : tables) calls[table].push_back(position);
      targets.emplace(argument, position);
    }
  }
  ctx.resolve_state.stores_into_calls = std::move(calls);
  ctx.resolve_state.stores_into_targets = std::move(targets);
}

std::optional<IterationCall> stores_into_target_of(const AnalysisContext& ctx, ExprId argument) {
  const auto& targets = ctx.resolve_state.stores_into_targets;
  auto it = targets.find(argument);
  if (it == targets.end()) return std::nullopt;
  return IterationCall{it->second.call, it->second.index};
}

}  // namespace orvane::engine::analysis::resolve
