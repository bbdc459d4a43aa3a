// Which functions a call in a condition can reach, and the tables a dotted name can denote.
#include <algorithm>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/narrowing/call_facts.hpp"
#include "engine/analysis/narrowing/guard_functions.hpp"

namespace orvane::engine::analysis::narrowing {

namespace {

// Resolves a dotted callee such as `a.b.f` to the functions it can reach, by way of the tables
// `a.b` can denote. name_path_tables starts from the visible version of the first name and follows
// the other names field by field with a set of tables; guard_call_targets then reads the last name
// as a function in each table. If several tables are possible and one has no known function there,
// no target is returned. One-name callees and paths that resolve to nothing go to
// call_target_function instead.
std::optional<TableIndex> indexed_table(const core::ValueType& type) {
  if (type.kind() != core::TypeKind::Table) return std::nullopt;
  return type.table_index();
}

// The tables a field can hold: its value's, else those its declared type names.
void field_tables(const AnalysisData& data, const FieldInfo& field, std::vector<TableIndex>& out) {
  std::vector<TableIndex> from_value = expr_table_set(data, field.value_expr, 0);
  if (!from_value.empty()) {
    out.insert(out.end(), from_value.begin(), from_value.end());
    return;
  }
  if (!field.ty) return;
  if (std::optional<TableIndex> table = indexed_table(*field.ty)) {
    out.push_back(*table);
    return;
  }
  // Members of a union that are not tables are passed over, so a union of one table and nil gives
  // just that table.
  if (field.ty->kind() != core::TypeKind::Union) return;
  for (const core::ValueType& member : field.ty->members())
    if (std::optional<TableIndex> table = indexed_table(member)) out.push_back(*table);
}

// A function is recognised in two forms, a literal written as the field's value and a constant
// whose type is a function; other values give nothing.
std::optional<FunctionIndex> field_function(const AnalysisData& data, TableIndex table, std::string_view name) {
  const FieldInfo* field = find_field(data, table, name);
  if (!field) return std::nullopt;
  const Expr& value = data.expr(field->value_expr);
  if (const auto* literal = value.as<Expr::FunctionLiteral>()) return literal->function;
  if (const auto* constant = value.as<Expr::Constant>())
    if (constant->type.kind() == core::TypeKind::Function) return constant->type.function_index();
  return std::nullopt;
}

std::vector<FunctionIndex> fallback_target(const AnalysisData& data, const syntax::SyntaxNode& call,
                                           ScopeIndex scope) {
  if (std::optional<FunctionIndex> function = call_target_function(data, call, scope)) return {*function};
  return {};
}

}  // namespace

std::optional<std::vector<TableIndex>> name_path_tables(const AnalysisData& data, std::span<const std::string> names,
                                                        ScopeIndex scope) {
  if (names.empty()) return std::nullopt;
  const std::optional<SymbolIndex> symbol = lookup_name(data, SymbolNameRef::name(names[0]), scope);
  if (!symbol) return std::nullopt;
  const Symbol& sym = data.symbol(*symbol);
  const std::uint64_t version = visible_version(data, *symbol, scope);
  // The version number may lie past the end of the list, so it is checked before it is used as an
  // index.
  if (version >= sym.versions.size()) return std::nullopt;
  const SymbolVersion& v = sym.versions[version];

  std::vector<TableIndex> tables;
  if (v.source) {
    tables = expr_table_set(data, *v.source, 0);
  } else if (symbol->is_global() && v.resolved) {
    if (std::optional<TableIndex> table = indexed_table(*v.resolved)) tables.push_back(*table);
  }
  bool several = tables.size() > 1;
  for (std::size_t i = 1; i < names.size(); ++i) {
    std::vector<TableIndex> next;
    for (TableIndex table : tables)
      if (const FieldInfo* field = find_field(data, table, names[i])) field_tables(data, *field, next);
    // unique removes neighbours only, so the sort must come first: {5, 3, 5} becomes {3, 5}. A
    // repeat left in would count as a second table below.
    std::sort(next.begin(), next.end());
    next.erase(std::unique(next.begin(), next.end()), next.end());
    // Stays set once some step had more than one table, even if a later step narrows the set to
    // one or none.
    several = several || next.size() > 1;
    tables = std::move(next);
  }
  // The two empty outcomes differ. If one table leads nowhere, the result is none and
  // guard_call_targets uses its fallback. If two tables both lack the next field, the result is an
  // empty list, and the call has no targets.
  if (tables.empty() && !several) return std::nullopt;
  return tables;
}

std::vector<FunctionIndex> guard_call_targets(const AnalysisData& data, const syntax::SyntaxNode& call,
                                              ScopeIndex scope) {
  const std::optional<syntax::SyntaxNode> callee = call.call_target();
  if (!callee) return {};
  std::vector<std::string> names;
  callee->static_path_segments(names);
  // A single name has no table in front of it to search.
  if (names.size() < 2) return fallback_target(data, call, scope);
  const std::optional<std::vector<TableIndex>> tables =
      name_path_tables(data, std::span<const std::string>(names).first(names.size() - 1), scope);
  if (!tables) return fallback_target(data, call, scope);
  std::vector<FunctionIndex> functions;
  functions.reserve(tables->size());
  for (TableIndex table : *tables) {
    std::optional<FunctionIndex> function = field_function(data, table, names.back());
    // With one table the fallback may still find the function; with several, a partial list would
    // let facts through that the unknown function may not prove.
    if (!function) return tables->size() <= 1 ? fallback_target(data, call, scope) : std::vector<FunctionIndex>{};
    functions.push_back(*function);
  }
  return functions;
}

}  // namespace orvane::engine::analysis::narrowing
