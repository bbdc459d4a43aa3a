// Small predicates over tables, types, parameters and stub fields.
#include "engine/analysis/table_predicates.hpp"

#include <algorithm>

#include "core/path_key.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/type_helpers.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis {

using core::TypeKind;
using core::ValueType;

// Answers questions about tables, types, parameters and stub fields by reading the analysis data,
// which it leaves unchanged. The type predicates build on each other: the class test falls back on
// the emptiness test, and the string method queries go through string_methods_table. Two of the
// symbol checks start from the constant behind a symbol's first version, found by
// first_version_constant. The two definition site queries share one lookup in the store and then
// compare paths with the current file.
bool type_is_empty_table(const AnalysisData& data, const ValueType& type) {
  if (!type.is(TypeKind::Table)) return false;
  const std::optional<TableIndex> id = type.table_index();
  if (!id) return true;
  if (!data.table(*id).is_bare()) return false;
  // A bare record is not enough: fields kept in the overlay for this id also make the table
  // non-empty, while an overlay entry that is itself empty does not.
  if (data.field_overlay.empty()) return true;
  auto it = data.field_overlay.find(*id);
  return it == data.field_overlay.end() || it->second.empty();
}

bool table_type_is_class(const AnalysisData& data, const ValueType& type) {
  if (!type.is(TypeKind::Table)) return false;
  const std::optional<TableIndex> id = type.table_index();
  // Without an id there is no record that could rule a class out, so the answer is yes.
  if (!id) return true;
  if (data.table(*id).is_class) return true;
  // A store table nothing is known of may stand for any class.
  return id->is_global() && type_is_empty_table(data, type);
}

bool table_is_blank(const AnalysisData& data, TableIndex table) {
  const TableInfo& t = data.table(table);
  return t.is_bare() && t.items.empty() && !t.builder && !t.extends && t.kind == TABLE_NOT_ENUM;
}

// A union passes only when each member does, so nil with a bare table is untyped, while nil with
// string is not. An intersection needs just one member that contains Any.
bool type_is_untyped_table(const AnalysisData& data, const ValueType& type) {
  switch (type.kind()) {
    case TypeKind::Any:
    case TypeKind::Nil: return true;
    case TypeKind::Table: {
      const std::optional<TableIndex> id = type.table_index();
      return !id || data.table(*id).is_bare();
    }
    case TypeKind::Union:
      return std::all_of(type.members().begin(), type.members().end(), [&](const ValueType& m) {
        // Unions can nest and each level adds a frame, so the recursive step goes through
        // grow_stack.
        return platform::grow_stack([&] { return type_is_untyped_table(data, m); });
      });
    case TypeKind::Intersection:
      return std::any_of(type.members().begin(), type.members().end(),
                         [](const ValueType& m) { return m.contains_any(); });
    default: return false;
  }
}

std::optional<TableIndex> string_methods_table(const AnalysisData& data, const ValueType& type) {
  // Secret wrappers are peeled until another kind remains; CaseInsensitive is accepted as it
  // stands, without a look at its inner type.
  const ValueType* t = &type;
  while (t->is(TypeKind::Secret)) t = &t->inner();
  if (!t->is(TypeKind::String) && !t->is(TypeKind::CaseInsensitive)) return std::nullopt;
  const std::optional<SymbolIndex> symbol = root_symbol_by_name(data, SymbolNameRef::name("string"));
  if (!symbol) return std::nullopt;
  // The latest version of the global decides, so there is no answer until that version has been
  // resolved to a Table.
  const std::optional<ValueType>& resolved = data.last_version(*symbol).resolved;
  if (!resolved || !resolved->is(TypeKind::Table)) return std::nullopt;
  return resolved->table_index();
}

// One string member is enough. Members are tested directly, so a union nested inside another is
// not opened.
bool type_has_string_methods(const AnalysisData& data, const ValueType& type) {
  if (type.is(TypeKind::Union) || type.is(TypeKind::Intersection)) {
    return std::any_of(type.members().begin(), type.members().end(),
                       [&](const ValueType& m) { return string_methods_table(data, m).has_value(); });
  }
  return string_methods_table(data, type).has_value();
}

void collect_string_methods_tables(const AnalysisData& data, const ValueType& type, std::vector<TableIndex>& tables) {
  auto add = [&](const ValueType& t) {
    const std::optional<TableIndex> id = string_methods_table(data, t);
    if (id && std::find(tables.begin(), tables.end(), *id) == tables.end()) tables.push_back(*id);
  };
  if (type.is(TypeKind::Union) || type.is(TypeKind::Intersection)) {
    for (const ValueType& m : type.members()) add(m);
  } else {
    add(type);
  }
}

namespace {

// The constant the own symbol's first version was assigned, or nullptr.
const Expr::Constant* first_version_constant(const AnalysisData& data, SymbolIndex symbol) {
  // Store symbols are turned away before any version is read, so only the file's own symbols get
  // further. A first version without a source has no constant either.
  if (symbol.is_global()) return nullptr;
  const Symbol& s = data.symbol(symbol);
  if (s.versions.empty() || !s.versions.front().source) return nullptr;
  return data.expr(*s.versions.front().source).as<Expr::Constant>();
}

}  // namespace

bool symbol_constant_type_matches(const AnalysisData& data, SymbolIndex symbol, const ValueType& type) {
  const Expr::Constant* constant = first_version_constant(data, symbol);
  if (!constant) return false;
  // In an intersection, each member with a named first parent is replaced by that parent before
  // the comparison. If A has the named parent P and B has none, A & B is compared as P & B. When
  // no member is replaced, `type` itself is compared.
  std::optional<ValueType> derived;
  if (type.is(TypeKind::Intersection)) {
    bool any = false;
    std::vector<ValueType> members;
    members.reserve(type.members().size());
    for (const ValueType& m : type.members()) {
      std::optional<ValueType> parent = table_type_of(data, m);
      any = any || parent.has_value();
      members.push_back(parent ? std::move(*parent) : m);
    }
    if (any) derived = ValueType::intersection(std::move(members));
  }
  const ValueType& wanted = derived ? *derived : type;
  const ValueType& k = constant->type;
  // A union constant matches through one of its members: a constant of string | nil accepts string
  // or nil, but not number.
  if (k.is(TypeKind::Union)) return std::find(k.members().begin(), k.members().end(), wanted) != k.members().end();
  return k == wanted;
}

bool param_is_literal_union(const AnalysisData& data, SymbolIndex symbol) {
  if (data.param_symbols.empty() || !data.param_symbols.contains(symbol)) return false;
  const Expr::Constant* constant = first_version_constant(data, symbol);
  if (!constant || !constant->type.is(TypeKind::Union)) return false;
  std::size_t literals = 0;
  for (const ValueType& m : constant->type.members()) {
    // Nil only makes the parameter optional, so it neither counts as a literal nor spoils the
    // union.
    if (m.is(TypeKind::Nil)) continue;
    if (m.boolean_value() || m.is_string_literal() || m.is(TypeKind::NumberLiteral)) {
      ++literals;
      continue;
    }
    // A single member that is neither nil nor a literal settles the answer, however many literals
    // came before it.
    return false;
  }
  // "a" | "b" | nil counts 2 and passes; "a" | nil counts 1 and does not.
  return literals >= 2;
}

std::optional<ValueType> param_generic_table_constraint(const AnalysisData& data, SymbolIndex symbol,
                                                        std::string_view name) {
  if (data.param_symbols.empty() || !data.param_symbols.contains(symbol)) return std::nullopt;
  for (const Function& f : data.functions) {
    if (std::find(f.args.begin(), f.args.end(), symbol) == f.args.end()) continue;
    for (const GenericParam& g : f.generics) {
      if (g.name != name) continue;
      // Only a Table constraint with an id is usable. A generic of this name with another
      // constraint, or none, ends the search with nullopt.
      if (g.constraint && g.constraint->is(TypeKind::Table) && g.constraint->table_index()) return g.constraint;
      return std::nullopt;
    }
    // The first function that lists the parameter decides, even when it has no generic of this
    // name; later functions are not tried.
    return std::nullopt;
  }
  return std::nullopt;
}

bool shared_expr_is_anonymous_table(const AnalysisData& data, ExprId expr) {
  if (!expr.is_global()) return false;
  const PreResolvedGlobals& store = data.store();
  // A deferred expression is refused before its constant is read, even if that constant is a
  // table.
  if (!store.deferred_value_exprs.empty() && store.deferred_value_exprs.contains(expr)) return false;
  const auto* constant = data.expr(expr).as<Expr::Constant>();
  if (!constant || !constant->type.is(TypeKind::Table)) return false;
  const std::optional<TableIndex> id = constant->type.table_index();
  if (!id || !id->is_global()) return false;
  const TableInfo& t = data.table(*id);
  return !t.name && !t.is_bare();
}

std::optional<ValueType> first_map_value_type(const AnalysisData& data, std::span<const TableIndex> tables) {
  for (TableIndex id : tables) {
    const TableInfo& t = data.table(id);
    // A map table without a value type does not stop the scan; the next table is tried.
    if (t.is_map_type && t.value_type) return t.value_type;
  }
  return std::nullopt;
}

namespace {

// The result points into the store's map, so it is valid only as long as that entry is. Null means
// that nothing is recorded for the value, which both callers take as no answer.
const std::vector<core::ExternalLocation>* definition_sites(const AnalysisData& data, const FieldInfo& field) {
  const auto& sites = data.store().expr_definition_sites;
  if (sites.empty()) return nullptr;
  auto it = sites.find(field.value_expr);
  return it == sites.end() ? nullptr : &it->second;
}

}  // namespace

bool field_declared_elsewhere_only(const AnalysisData& data, const FieldInfo& field) {
  const std::vector<core::ExternalLocation>* sites = definition_sites(data, field);
  // Without recorded sites or a current path nothing can be said about where the field is
  // declared, and the answer is false.
  if (!sites || !data.current_path) return false;
  return std::none_of(sites->begin(), sites->end(), [&](const core::ExternalLocation& l) {
    return core::path_key_equal(l.path, *data.current_path);
  });
}

std::optional<std::vector<core::ExternalLocation>> expr_locations_in_file(const AnalysisData& data,
                                                                          const FieldInfo& field) {
  const std::vector<core::ExternalLocation>* sites = definition_sites(data, field);
  if (!sites || !data.current_path) return std::nullopt;
  std::vector<core::ExternalLocation> here;
  for (const core::ExternalLocation& l : *sites)
    if (core::path_key_equal(l.path, *data.current_path)) here.push_back(l);
  // No match gives nullopt instead of an empty list, so a returned list holds at least one
  // location.
  if (here.empty()) return std::nullopt;
  return here;
}

}  // namespace orvane::engine::analysis
