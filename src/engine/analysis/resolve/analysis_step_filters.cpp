// Keep-or-drop rules of other analysis steps, kept beside the resolver's code.
#include "engine/analysis/resolve/analysis_step_filters.hpp"

#include <algorithm>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/table_predicates.hpp"

namespace orvane::engine::analysis::resolve {

using core::ValueType;

std::vector<TableIndex> retain_named_tables(const AnalysisData& data, std::span<const TableIndex> tables) {
  std::vector<TableIndex> out;
  for (const TableIndex t : tables) {
    // Tests only whether a name is present. Repeated indices in the input stay repeated in the
    // output.
    if (data.table(t).name) out.push_back(t);
  }
  return out;
}

std::vector<core::GuardFact> join_guard_facts(std::span<const core::GuardFact> first,
                                              std::span<const core::GuardFact> second) {
  // A condition's equality is its kind and, for the type tests, its type name.
  std::vector<core::GuardFact> out;
  for (const core::GuardFact& fact : first) {
    // The result follows the order of `first`, and a fact that occurs twice there is kept twice.
    // The search is linear in `second` for each fact.
    if (std::find(second.begin(), second.end(), fact) != second.end()) out.push_back(fact);
  }
  return out;
}

void erase_field_types_named(std::vector<std::pair<std::string, ValueType>>& entries, std::string_view name) {
  std::erase_if(entries, [&](const auto& entry) { return entry.first == name; });
}

bool name_passes_name_set(const StringSet& names, std::string_view name) {
  // A non-empty set lists the names to reject: with {"a"}, "a" fails and "b" passes.
  return names.empty() || !names.contains(name);
}

bool qualifies_as_display_member(const AnalysisData& data, const std::optional<ValueType>& displayed) {
  return !displayed || !type_is_empty_table(data, *displayed);
}

std::optional<std::vector<ExprId>> cached_return_field_exprs(const AnalysisData& data, TableIndex table,
                                                             std::string_view name, bool has_return_cache_entry) {
  const FieldInfo* field = find_field(data, table, name);
  if (!field) return std::nullopt;
  std::vector<ExprId> out;
  // Both filters live in this lambda so that the definition and the later assignments are judged
  // alike. Shared expressions go first, before any constant is looked at.
  const auto keep = [&](ExprId e) {
    if (e.is_global()) return;
    if (has_return_cache_entry) {
      const auto* constant = std::get_if<Expr::Constant>(&data.expr(e).variant());
      if (constant && constant->type.is(core::TypeKind::Nil)) return;
    }
    out.push_back(e);
  };
  // The definition has to be offered before the other expressions, because callers receive the
  // list in this order.
  keep(field->value_expr);
  for (const ExprId e : field->other_exprs) keep(e);
  // Turns an empty list into none, so a vector that is returned holds at least one expression.
  if (out.empty()) return std::nullopt;
  return out;
}

bool global_entry_names_table(const AnalysisData& data, std::string_view name, SymbolIndex symbol,
                              std::string_view excluded_name, const IdSet<SymbolIndex>& excluded_symbols,
                              TableIndex table) {
  if (name == excluded_name || excluded_symbols.contains(symbol)) return false;
  for (const SymbolVersion& version : data.symbol(symbol).versions) {
    // Only the version's own type counts: a union that contains the table does not match. A Table
    // without id does not match either, since an empty optional never equals an index.
    if (version.resolved && version.resolved->is(core::TypeKind::Table) && version.resolved->table_index() == table) {
      return true;
    }
  }
  return false;
}

}  // namespace orvane::engine::analysis::resolve
