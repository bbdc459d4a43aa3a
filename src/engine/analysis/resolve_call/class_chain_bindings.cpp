// The bindings a field access on a generic class sees: the class's type parameters paired
// with the instance's type arguments, carried up the class chain through the arguments
// each class gives its parents.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/resolve_call/own_fields.hpp"

namespace orvane::engine::analysis::resolve_call {

namespace {

// Pairs up to the shorter list; a repeated name takes its later type.
BindingMap pair_bindings(const std::vector<std::string>& names, std::span<const ValueType> types) {
  BindingMap out;
  const std::size_t n = std::min(names.size(), types.size());
  for (std::size_t i = 0; i < n; ++i) out.insert_or_assign(names[i], types[i]);
  return out;
}

}  // namespace

std::vector<std::pair<TableIndex, BindingMap>> class_chain_bindings(AnalysisContext& ctx, TableIndex table,
                                                                    std::span<const ValueType> type_args) {
  std::vector<std::pair<TableIndex, BindingMap>> chain;
  chain.emplace_back(table, pair_bindings(ctx.table(table).generic_params, type_args));
  std::vector<std::pair<TableIndex, BindingMap>> work = chain;
  IdSet<TableIndex> visited;
  while (!work.empty()) {
    auto [current, bindings] = std::move(work.back());
    work.pop_back();
    if (!visited.insert(current).second) continue;
    // Copied: substitution appends records.
    const std::vector<ParentTypeArgs> parents = ctx.table(current).parent_type_args;
    for (const ParentTypeArgs& parent : parents) {
      std::vector<ValueType> args;
      args.reserve(parent.args.size());
      for (const ValueType& arg : parent.args) args.push_back(substitute_type_vars_fresh(ctx, arg, bindings));
      BindingMap parent_bindings = pair_bindings(ctx.table(parent.parent).generic_params, args);
      chain.emplace_back(parent.parent, parent_bindings);
      work.emplace_back(parent.parent, std::move(parent_bindings));
    }
  }
  return chain;
}

BindingMap field_generic_bindings(AnalysisContext& ctx, ExprId receiver, TableIndex table, std::string_view name) {
  {
    const TableInfo& info = ctx.table(table);
    if (info.generic_params.empty() && info.parent_type_args.empty()) return {};
  }
  const std::vector<ValueType> args = collect_self_type_args(ctx, receiver);
  std::vector<std::pair<TableIndex, BindingMap>> chain = class_chain_bindings(ctx, table, args);
  // The last chain entry holding the first definition found; an unannotated one ends the walk.
  std::optional<std::pair<ExprId, std::size_t>> choice;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const FieldInfo* field = own_table_field(ctx, chain[i].first, name);
    if (!field) continue;
    if (!field->annotation) return {};
    if (!choice || choice->first == field->value_expr) choice = std::pair{field->value_expr, i};
  }
  return choice ? std::move(chain[choice->second].second) : BindingMap{};
}

}  // namespace orvane::engine::analysis::resolve_call
