// The filters and the return lines the editor queries take from resolution.
#include "engine/analysis/resolve/query_filters.hpp"

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/table_hierarchy.hpp"
#include "engine/analysis/table_predicates.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "platform/grow_stack.hpp"
#include "syntax/unicode.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

// Recurses through union members only: `secret<string> | nil` matches through its first member,
// while `list<secret<string>>` does not, because a parameterized type is judged by its own name
// and argument count and its arguments are not searched. Unions can nest, so each level runs under
// grow_stack to keep deep nesting from exhausting the stack.
bool is_secret_annotation(const annotations::AnnotationType& type) {
  return platform::grow_stack([&] {
    if (const auto* p = type.as<annotations::ty::Parameterized>()) return p->name == "secret" && p->args.size() == 1;
    if (const auto* u = type.as<annotations::ty::Union>()) {
      for (const annotations::AnnotationType& member : u->members) {
        if (is_secret_annotation(member)) return true;
      }
    }
    return false;
  });
}

}  // namespace

std::vector<std::string> return_description_lines(const model::Function& function) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < function.return_descriptions.size(); ++i) {
    const std::optional<std::string>& description = function.return_descriptions[i];
    if (!description) continue;
    const std::string* name = nullptr;
    // Labels pair with descriptions by index, but the label list may be shorter, so the bound is
    // checked before the read. An absent or empty label gives the unnamed form.
    if (i < function.return_labels.size() && function.return_labels[i] && !function.return_labels[i]->empty()) {
      name = &*function.return_labels[i];
    }
    lines.push_back(name ? "@*return* `" + *name + "` \u2014 " + *description : "@*return* \u2014 " + *description);
  }
  return lines;
}

std::vector<std::string> names_with_prefix(std::span<const std::string> candidates, std::string_view prefix) {
  std::vector<std::string> kept;
  for (const std::string& name : candidates) {
    // Only the candidate is lowered, so `Name` is kept for `na` but not for `Na`. An empty prefix
    // keeps every name.
    if (syntax::unicode::to_lower(name).starts_with(prefix)) kept.push_back(name);
  }
  return kept;
}

std::vector<ExprId> without_empty_table_exprs(const AnalysisData& data, std::span<const ExprId> exprs,
                                              const DisplayTypeOf& display_type) {
  std::vector<ExprId> kept;
  for (const ExprId id : exprs) {
    const std::optional<core::ValueType> type = display_type(id);
    if (!type || !type_is_empty_table(data, *type)) kept.push_back(id);
  }
  return kept;
}

std::vector<core::ValueType> most_derived_tables(const AnalysisData& data, std::span<const core::ValueType> types) {
  std::vector<core::ValueType> kept;
  for (const core::ValueType& type : types) {
    const std::optional<TableIndex> base = type.is(core::TypeKind::Table) ? type.table_index() : std::nullopt;
    bool derived_listed = false;
    for (const core::ValueType& other : types) {
      const std::optional<TableIndex> id = other.is(core::TypeKind::Table) ? other.table_index() : std::nullopt;
      // The inequality test keeps a table listed twice from being weighed against itself. With
      // Derived deriving from Base, the list Base, Derived, Derived becomes Derived, Derived: Base
      // goes and both duplicates stay. A type without a table index has no base here and is kept.
      if (base && id && *id != *base && is_subclass_of(data, *id, *base)) {
        derived_listed = true;
        break;
      }
    }
    if (!derived_listed) kept.push_back(type);
  }
  return kept;
}

bool shown_in_type_text(const AnalysisData& data, const core::ValueType& type) {
  if (!type.is(core::TypeKind::Table)) return true;
  const std::optional<TableIndex> id = type.table_index();
  // Exclusion applies to global tables only. This return also guarantees that the index and the
  // shared store are present before the next line dereferences them.
  if (!id || !id->is_global() || !data.shared) return true;
  // Either mark is enough to hide the table: its own flag or its entry in the shared set.
  return !data.table(*id).excluded && !data.shared->excluded_tables.contains(*id);
}

std::vector<std::pair<SymbolIndex, bool>> return_slot_sources(const AnalysisData& data,
                                                              std::span<const SymbolIndex> symbols,
                                                              std::uint64_t position) {
  std::vector<std::pair<SymbolIndex, bool>> out;
  for (const SymbolIndex id : symbols) {
    const Symbol& symbol = data.symbol(id);
    const auto* slot = symbol.name.function_ret();
    // The empty test must come before front() below, which needs at least one version.
    if (!slot || slot->index != position || symbol.versions.empty()) continue;
    const std::optional<ExprId> source = symbol.versions.front().source;
    // A first version without a source still lists its slot, paired with false; testing the source
    // first also keeps the expression lookup from reading an empty optional.
    out.emplace_back(id, source && data.expr(*source).kind() == ExprKind::Call);
  }
  return out;
}

bool is_embedded_secret_annotation(std::string_view text) {
  return is_secret_annotation(annotations::parse_annotation_type(text));
}

std::vector<TableIndex> tables_with_field(const AnalysisData& data, std::span<const TableIndex> tables,
                                          std::string_view name) {
  std::vector<TableIndex> out;
  for (const TableIndex table : tables) {
    if (find_field(data, table, name)) out.push_back(table);
  }
  return out;
}

std::vector<core::ValueType> without_any_types(std::span<const core::ValueType> types) {
  std::vector<core::ValueType> kept;
  for (const core::ValueType& type : types) {
    if (type.is(core::TypeKind::Any)) continue;
    // Only unions and intersections are searched for an inner `Any`; a type of another kind that
    // mentions it in one of its parts stays.
    if ((type.is(core::TypeKind::Union) || type.is(core::TypeKind::Intersection)) && type.contains_any()) continue;
    kept.push_back(type);
  }
  return kept;
}

}  // namespace orvane::engine::analysis::resolve
