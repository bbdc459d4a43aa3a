// Appended fields and array tables: fields of shared classes this file only appends
// to are typed again from their appends, and each appended table gets its append list.
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/analysis/candidate_tables.hpp"
#include "engine/analysis/expr_lookups.hpp"
#include "engine/analysis/table_operations.hpp"
#include "engine/analysis/table_predicates.hpp"
#include "engine/analysis/table_reopening.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/small_predicates.hpp"
#include "engine/analysis/resolve/stage_steps.hpp"

namespace orvane::engine::analysis::resolve {

namespace {

std::pair<TableIndex, std::string> field_key(MethodReference&& target) {
  return {target.table, std::move(target.name)};
}

// A table type the appends may refill: an open shape, an empty shared table, or no id.
bool is_refillable_table_type(const AnalysisContext& ctx, const core::ValueType& type) {
  if (!type.is(core::TypeKind::Table)) return false;
  const std::optional<TableIndex> id = type.table_index();
  if (!id) return true;
  if (ctx.table(*id).open_shape) return true;
  return id->is_global() && type_is_empty_table(ctx, type);
}

// The overlay copy of a shared field this file only appends to, when its type may be dropped.
FieldInfo* resettable_overlay_field(AnalysisContext& ctx, TableIndex table, const std::string& name) {
  const FieldInfo* shared = ctx.table(table).fields.find(name);
  if (!shared || !shared->weak || ctx.field_overlay.empty()) return nullptr;
  auto it = ctx.field_overlay.find(table);
  if (it == ctx.field_overlay.end()) return nullptr;
  FieldInfo* copy = it->second.find(name);
  if (!copy || copy->description) return nullptr;
  if (!copy->ty || !is_refillable_table_type(ctx, *copy->ty)) return nullptr;
  bool fresh = fresh_table_value(ctx, copy->value_expr, table, name).has_value();
  for (std::size_t i = 0; !fresh && i < copy->other_exprs.size(); ++i)
    fresh = fresh_table_value(ctx, copy->other_exprs[i], table, name).has_value();
  return fresh ? copy : nullptr;
}

}  // namespace

void reset_appended_shared_fields(AnalysisContext& ctx) {
  TableFieldSet appended;
  TableFieldSet keyed;
  for (std::size_t e = 0; e < ctx.exprs.size(); ++e) {
    const auto* call = ctx.exprs[e].as<Expr::Call>();
    if (!call) continue;
    const std::optional<FunctionIndex> function = expr_denoted_function(ctx, call->callee, 0);
    if (!function) continue;
    const std::optional<std::uint64_t> position = ctx.function(*function).stores_into;
    if (!position || *position < 1 || *position > call->args.size()) continue;
    if (std::optional<MethodReference> target = method_reference(ctx, call->args[*position - 1]))
      appended.insert(field_key(std::move(*target)));
  }
  for (const DynamicKeyWrite& write : ctx.ir_state.dynamic_key_writes) {
    std::optional<MethodReference> target = method_reference(ctx, write.receiver);
    if (!target) continue;
    if (is_append_index(ctx, write.key, target->table, target->name)) {
      appended.insert(field_key(std::move(*target)));
    } else if (!is_nil_constant(ctx, write.value)) {
      keyed.insert(field_key(std::move(*target)));
    }
  }
  for (const auto& field : appended) {
    if (!field.first.is_global() || keyed.contains(field)) continue;
    FieldInfo* copy = resettable_overlay_field(ctx, field.first, field.second);
    if (!copy) continue;
    copy->ty.reset();
    copy->annotation.reset();
    std::vector<ExprId> values{copy->value_expr};
    values.insert(values.end(), copy->other_exprs.begin(), copy->other_exprs.end());
    // Reopening writes tables only, so the copy is not read after this point.
    reopen_table_types(ctx, values);
  }
}

IdSet<TableIndex> build_table_append_index(AnalysisContext& ctx) {
  struct Append {
    TableIndex table;
    BracketWrite write;
  };
  std::vector<Append> appends;
  IdSet<TableIndex> keyed;
  for (const DynamicKeyWrite& write : ctx.ir_state.dynamic_key_writes) {
    if (is_nil_constant(ctx, write.value)) continue;
    for (TableIndex table : expr_candidate_tables(ctx, write.receiver)) {
      // The element step reads every id as the file's own.
      if (table.is_global()) continue;
      if (is_table_append_key(ctx, table, write.key)) {
        appends.push_back({table, {write.key, write.value}});
      } else {
        keyed.insert(table);
      }
    }
  }
  // `t[k] = v` on a name that denotes a table of this file is kept with that table, not
  // with the other index writes; its appends fill the table all the same. Tables in id order.
  std::vector<TableIndex> named;
  named.reserve(ctx.table_entries.size());
  for (const auto& entry : ctx.table_entries) named.push_back(entry.first);
  std::sort(named.begin(), named.end());
  for (const TableIndex table : named) {
    if (table.is_global()) continue;
    const std::vector<TableEntryPair> entries = ctx.table_entries.at(table);
    for (const TableEntryPair& entry : entries) {
      if (is_nil_constant(ctx, entry.value)) continue;
      if (is_table_append_key(ctx, table, entry.key)) {
        appends.push_back({table, {entry.key, entry.value}});
      } else {
        keyed.insert(table);
      }
    }
  }
  auto& bracket_writes = ctx.resolve_state.table_bracket_writes;
  for (Append& append : appends)
    if (!keyed.contains(append.table)) bracket_writes[append.table].push_back(append.write);
  ctx.resolve_state.dynamic_key_tables.insert(keyed.begin(), keyed.end());
  return keyed;
}

}  // namespace orvane::engine::analysis::resolve
