// Questions about classes and the tables a type names.
#include "engine/analysis/class_queries.hpp"

#include "engine/analysis/table_hierarchy.hpp"

namespace orvane::engine::analysis {

using core::TypeKind;
using core::ValueType;

namespace {

// Callers dereference `name.text()` after a match, so a symbol without a proper name has to be
// rejected here. Any version may match, which keeps a variable that is later reassigned findable.
bool holds_function(const Symbol& symbol, FunctionIndex function) {
  if (!symbol.name.is_name()) return false;
  for (const SymbolVersion& v : symbol.versions) {
    if (v.resolved && v.resolved->is(TypeKind::Function) && v.resolved->function_index() == function) return true;
  }
  return false;
}

// Inherits from `d` without being the same class.
bool strictly_derives(const AnalysisData& data, TableIndex t, TableIndex d) {
  return !same_class(data, t, d) && is_subclass_of(data, t, d);
}

}  // namespace

std::optional<std::string> function_symbol_name(const AnalysisData& data, FunctionIndex function) {
  for (const Symbol& s : data.symbols) {
    if (holds_function(s, function)) return *s.name.text();
  }
  // The store is searched only after the file's own symbols, so a local variable holding the
  // function gives the name even when a shared one holds it too.
  for (const Symbol& s : data.store().symbols) {
    if (holds_function(s, function)) return *s.name.text();
  }
  return std::nullopt;
}

// The table counts either by being the recorded global table or by its name, so a separate table
// named `_G` is accepted as well.
bool is_global_table(const AnalysisData& data, TableIndex table) {
  if (data.global_table == table) return true;
  const std::optional<std::string>& name = data.table(table).name;
  return name && *name == "_G";
}

// Only the first parent is compared; a parent of the same name further down the list is not
// considered. A table without a name or without parents gives nothing.
std::optional<ValueType> same_name_parent_type(const AnalysisData& data, const ValueType& type) {
  const std::optional<TableIndex> id = type.table_index();
  if (!id) return std::nullopt;
  const TableInfo& t = data.table(*id);
  if (!t.name || t.parents.empty()) return std::nullopt;
  const std::optional<std::string>& parent_name = data.table(t.parents.front()).name;
  if (!parent_name || *parent_name != *t.name) return std::nullopt;
  return ValueType::table(t.parents.front());
}

bool parent_is_same_class(const AnalysisData& data, TableIndex table, const ValueType& type) {
  const std::optional<ValueType> parent = same_name_parent_type(data, type);
  return parent && same_class(data, *parent->table_index(), table);
}

// Two separate sets of rules apply. A class that re-declares a parent of its own name refines
// intersections only, by taking that parent's place; for other classes, a type that already
// derives from the class or contains it is returned unchanged. An empty result means no refinement
// applies, not that the types conflict.
std::optional<ValueType> refine_type_by_class(const AnalysisData& data, const ValueType& type,
                                              const ValueType& class_type) {
  const std::optional<TableIndex> d = class_type.table_index();
  if (!d) return std::nullopt;
  if (const std::optional<ValueType> parent = same_name_parent_type(data, class_type)) {
    if (!type.is(TypeKind::Intersection)) return std::nullopt;
    const auto members = type.members();
    // This check comes before the replacement so that an intersection already holding the class
    // does not get it a second time in the parent's place.
    if (std::find(members.begin(), members.end(), class_type) != members.end()) return type;
    if (std::find(members.begin(), members.end(), *parent) == members.end()) return std::nullopt;
    std::vector<ValueType> replaced;
    replaced.reserve(members.size());
    // With parent P and class C, the intersection of P and X becomes that of C and X. Each
    // occurrence of the parent is replaced and the order of the members is kept.
    for (const ValueType& m : members) replaced.push_back(m == *parent ? class_type : m);
    return ValueType::intersection(std::move(replaced));
  }
  if (const std::optional<TableIndex> t = type.table_index()) {
    // The class itself does not count as a refinement, because `strictly_derives` excludes the
    // same class. A table that re-declares the class under the same name does count.
    if (strictly_derives(data, *t, *d) || parent_is_same_class(data, *d, type)) return type;
    return std::nullopt;
  }
  if (!type.is(TypeKind::Intersection)) return std::nullopt;
  // One fitting member is enough, and the whole intersection is returned so that the other members
  // are not lost. Here the class itself counts as a fit, unlike for a plain table above.
  for (const ValueType& m : type.members()) {
    if (m == class_type || parent_is_same_class(data, *d, m)) return type;
    if (const std::optional<TableIndex> t = m.table_index(); t && strictly_derives(data, *t, *d)) return type;
  }
  return std::nullopt;
}

// Nil members are skipped, but any other member that cannot be refined makes the whole result
// empty. Refinements A, nil, A give A, while A and B give nothing; a list that is empty or all nil
// gives nothing either.
std::optional<ValueType> common_class_refinement(const AnalysisData& data, std::span<const ValueType> types,
                                                 const ValueType& class_type) {
  std::optional<ValueType> first;
  for (const ValueType& t : types) {
    if (t.is(TypeKind::Nil)) continue;
    std::optional<ValueType> refined = refine_type_by_class(data, t, class_type);
    if (!refined) return std::nullopt;
    if (!first) {
      first = std::move(refined);
    } else if (*refined != *first) {
      return std::nullopt;
    }
  }
  return first;
}

// Unions are opened one level deep: members that are not tables, such as an intersection, are left
// out.
std::vector<TableIndex> table_ids_of_type(const ValueType& type) {
  std::vector<TableIndex> out;
  if (const std::optional<TableIndex> id = type.table_index()) {
    out.push_back(*id);
  } else if (type.is(TypeKind::Union)) {
    for (const ValueType& m : type.members())
      if (const std::optional<TableIndex> id = m.table_index()) out.push_back(*id);
  }
  return out;
}

}  // namespace orvane::engine::analysis
