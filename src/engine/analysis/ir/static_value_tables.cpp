// Tables kept per static string value.
#include "engine/analysis/ir/static_value_tables.hpp"


namespace orvane::engine::analysis::ir {

// Resolves an expression to a constant string by following symbol versions back to their sources,
// then uses that string as the key under which one table is created and shared.
std::optional<std::string> expr_static_string(const AnalysisData& data, ExprId expr) {
  IdSet<ExprId> visited;
  ExprId current = expr;
  while (visited.insert(current).second) {
    // Recorded texts win over the expression's own shape. For `KEY = "a"`, a reference to KEY
    // steps to its version's source and finds "a" there.
    if (const auto it = data.string_values.find(current); it != data.string_values.end()) return it->second;
    if (const auto* constant = data.expr(current).as<Expr::Constant>()) {
      if (const std::string* text = constant->type.string_text()) return *text;
      return std::nullopt;
    }
    const auto* ref = data.expr(current).as<Expr::SymbolRef>();
    if (!ref) return std::nullopt;
    const SymbolVersion& version = data.version(ref->symbol, ref->version);
    if (!version.source) return std::nullopt;
    current = *version.source;
  }
  return std::nullopt;
}

std::optional<TableIndex> table_for_static_value(AnalysisContext& ctx, ExprId expr) {
  std::optional<std::string> value = expr_static_string(ctx, expr);
  if (!value) return std::nullopt;
  auto& tables = ctx.ir_state.static_value_tables;
  if (const auto it = tables.find(*value); it != tables.end()) return it->second;
  // The index is the list size before the append, so it names the element pushed next; swapping
  // the two lines would point one past it.
  const TableIndex table(ctx.tables.size());
  ctx.tables.push_back(TableInfo{});
  tables.emplace(std::move(*value), table);
  return table;
}

}  // namespace orvane::engine::analysis::ir
