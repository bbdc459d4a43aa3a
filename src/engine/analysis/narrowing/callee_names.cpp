// Static callee names, name roots and the literal tables and functions of expressions.
#include "engine/analysis/narrowing/callee_names.hpp"

#include "engine/analysis/names.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

// Each refused shape gives an empty vector, so callers read emptiness as "not static". The path
// `a.b.c` gives a, b, c.
std::vector<std::string> var_names(const SyntaxNode& var) {
  if (var.has_non_string_bracket_key() || var.prefix_contains_call() || var.access_base_is_expression()) return {};
  std::vector<std::string> names;
  var.static_path_segments(names);
  return names;
}

std::vector<std::string> callee_names(const SyntaxNode& call) {
  if (call.kind() != SyntaxKind::FunctionCall && call.kind() != SyntaxKind::MethodCall) return {};
  std::optional<SyntaxNode> target = call.call_target();
  if (!target) return {};
  return var_names(*target);
}

// Failure has two levels: no result when the name does not resolve, and a null version when the
// visible index lies past the version list. Callers must check both. The pointer refers into the
// symbol's own list, so do not keep it across a change to that list.
std::optional<RootVersion> root_version(const AnalysisData& data, std::string_view name, ScopeIndex scope) {
  std::optional<SymbolIndex> symbol = lookup_name(data, SymbolNameRef::name(name), scope);
  if (!symbol) return std::nullopt;
  const Symbol& record = data.symbol(*symbol);
  const std::uint64_t index = visible_version(data, *symbol, scope);
  RootVersion root{*symbol, nullptr};
  if (index < record.versions.size()) root.version = &record.versions[index];
  return root;
}

// Appends to out without clearing it and keeps duplicates. Tables without an index are skipped,
// and a union inside a union is not entered.
void indexed_tables_of(const core::ValueType& type, std::vector<TableIndex>& out) {
  if (type.is(core::TypeKind::Table)) {
    if (std::optional<TableIndex> t = type.table_index()) out.push_back(*t);
    return;
  }
  if (!type.is(core::TypeKind::Union)) return;
  for (const core::ValueType& member : type.members())
    if (member.is(core::TypeKind::Table))
      if (std::optional<TableIndex> t = member.table_index()) out.push_back(*t);
}

// Looks only at the expression itself: references, calls and union constants give nothing. Use
// expr_table_set to follow such chains.
std::optional<TableIndex> literal_table_of(const AnalysisData& data, ExprId expr) {
  const Expr& e = data.expr(expr);
  if (const auto* ctor = e.as<Expr::TableConstructor>()) return ctor->table;
  if (const auto* constant = e.as<Expr::Constant>())
    if (constant->type.is(core::TypeKind::Table)) return constant->type.table_index();
  return std::nullopt;
}

// Follows no references either, so a function reached through a variable is not found here.
std::optional<FunctionIndex> literal_function_of(const AnalysisData& data, ExprId expr) {
  const Expr& e = data.expr(expr);
  if (const auto* literal = e.as<Expr::FunctionLiteral>()) return literal->function;
  if (const auto* constant = e.as<Expr::Constant>())
    if (constant->type.is(core::TypeKind::Function)) return constant->type.function_index();
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::narrowing
