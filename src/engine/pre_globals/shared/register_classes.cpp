// Class and alias registration.
#include "engine/pre_globals/shared/register_classes.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/annotations/alias_order.hpp"
#include "engine/annotations/alias_types.hpp"
#include "engine/annotations/generic_parents.hpp"
#include "engine/annotations/type_queries.hpp"
#include "engine/pre_globals/annotation_types.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::pre_globals::shared {

using annotations::AliasDeclaration;
using annotations::ClassDeclaration;

namespace {

// Records class declarations as tables and alias declarations in maps chosen by their form.
// Classes go first, because resolving an alias type reads the class map through the build view. A
// repeated class either merges into its table or gets a new one that carries over part of the old,
// while a repeated alias may extend the stored type. The result names the aliases that were
// extended by every one of their declarations.
template <class T, class List>
void append_missing(std::vector<T>& list, const List& added) {
  for (const T& item : added)
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// A class the store knows gains only the declaration's new name paths and a missing description.
void merge_into(TableIndex id, const ClassDeclaration& d, Tables& tables) {
  // New paths are gathered before `table_mut` is called, so a declaration that adds nothing never
  // asks for a mutable table.
  const model::TableInfo& known = table_at(tables, id);
  std::vector<std::vector<std::string>> added;
  for (const std::vector<std::string>& path : d.correlated)
    if (std::find(known.paths.begin(), known.paths.end(), path) == known.paths.end()) added.push_back(path);
  if (!added.empty()) {
    std::vector<std::vector<std::string>>& paths = table_mut(tables, id).paths;
    paths.insert(paths.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
  }
  // Looked up afresh rather than through `known`, which was taken before `table_mut` ran. A
  // description already present wins over the new one.
  if (d.description && !table_at(tables, id).description) table_mut(tables, id).description = d.description;
}

// `earlier` is null for a new class. From a replaced table only `decl_strings_b`, the paths and,
// if the declaration has none, the description carry over; everything else comes from the
// declaration alone.
void fill_class_table(model::TableInfo& t, const ClassDeclaration& d, const model::TableInfo* earlier) {
  for (const annotations::AccessorDoc& a : d.accessors) t.field_visibility.insert_or_assign(a.name, a.visibility);
  if (earlier) {
    t.decl_strings_b = earlier->decl_strings_b;
    t.paths = earlier->paths;
  }
  // Runs after the copy from `earlier`, so old entries keep their place and repeats are dropped:
  // paths p, then p and q, give p, q.
  append_missing(t.decl_strings_b, d.secret_when_names);
  append_missing(t.paths, d.correlated);
  t.description = d.description ? d.description : earlier ? earlier->description : std::nullopt;
  t.name = d.name;
  t.generic_params = d.generic_names;
  t.generic_constraints_raw = d.generic_constraints;
  if (auto index = annotations::generic_index_signature(d)) t.generic_kv_annotations = std::move(*index);
  for (const std::string& method : d.constructor_names) t.declared_name_set.insert(method);
  t.key_enum = d.enum_is_key;
  // `enum_is_key` is tested first and wins when both flags are set.
  t.kind = d.enum_is_key ? model::TABLE_STRING_ENUM : d.is_enum ? model::TABLE_NUMBER_ENUM : model::TABLE_NOT_ENUM;
  t.decl_strings = d.see_also;
}

// The name is hashed once: a new class's entry is made by the lookup, and its table is
// filled in its place.
void register_class(const ClassDeclaration& d, TypeDeclarationView& view, bool merge_in_place) {
  auto [known, added] = view.classes.try_emplace(d.name);
  if (added) {
    // The length must be read before the append: with 7 tables present the new one gets index 7.
    known->second = TableIndex::global(view.tables.len());
    fill_class_table(view.tables.emplace_back(), d, nullptr);
    return;
  }
  if (merge_in_place) {
    merge_into(known->second, d, view.tables);
    return;
  }
  // The earlier table is read while the new one is made aside: the append may move it.
  model::TableInfo t;
  fill_class_table(t, d, &table_at(view.tables, known->second));
  // Only the map entry is redirected. The earlier table stays in the list, so indices already
  // handed out keep their meaning.
  known->second = push_table(view.tables, std::move(t));
}

std::optional<std::vector<std::string>> take_literals(model::StringMap<std::vector<std::string>>& map,
                                                      const std::string& name) {
  auto it = map.find(name);
  if (it == map.end()) return std::nullopt;
  std::vector<std::string> taken = std::move(it->second);
  map.erase(it);
  return taken;
}

// Stores one alias in the map of its form; true when it extended an existing alias.
bool register_alias(const AliasDeclaration& a, TypeDeclarationView& view, bool extend_aliases) {
  // Taken out before the form is known, so an alias redeclared as generic or as a tuple form
  // leaves no old literals behind. Only the path through `register_alias_type` can put values
  // back.
  const std::optional<std::vector<std::string>> earlier = take_literals(view.alias_string_literals, a.name);
  if (!a.generic_names.empty()) {
    view.parameterized_aliases.insert_or_assign(a.name, model::ParameterizedAlias{a.generic_names, a.typ});
    const bool constrained = std::any_of(a.generic_constraints.begin(), a.generic_constraints.end(),
                                         [](const auto& c) { return c.has_value(); });
    // Constraints stay aligned with the generic names: for two names where only the second is
    // constrained, the list is an empty entry followed by the parsed constraint.
    if (constrained) {
      model::AliasConstraints constraints;
      for (const std::optional<std::string>& c : a.generic_constraints) {
        if (c) {
          constraints.push_back(model::AliasConstraint{*c, annotations::parse_annotation_type(*c)});
        } else {
          constraints.push_back(std::nullopt);
        }
      }
      view.alias_generic_constraints.insert_or_assign(a.name, std::move(constraints));
    }
    return false;
  }
  // Tuple forms are stored as written and never reach the resolver or `aliases`.
  if (annotations::is_tuple_form(a.typ)) {
    view.tuple_form_aliases.insert_or_assign(a.name, a.typ);
    return false;
  }
  StoreBuildView build = view.build_view();
  std::optional<core::ValueType> resolved = resolve_annotation_type(a.typ, {}, build);
  if (!resolved) return false;
  // A function alias is stored twice: its written form here and its resolved type in `aliases`
  // below.
  if (resolved->kind() == core::TypeKind::Function) view.alias_fun_types.insert_or_assign(a.name, a.typ);
  std::optional<core::ValueType> existing;
  // Without `extend_aliases` the stored type is not passed on, though the earlier literals still
  // are.
  if (extend_aliases) {
    if (auto it = view.aliases.find(a.name); it != view.aliases.end()) existing = it->second;
  }
  annotations::AliasRegistration entry = annotations::register_alias_type(a, *resolved, existing, earlier);
  if (!entry.values.empty()) view.alias_string_literals.insert_or_assign(a.name, std::move(entry.values));
  view.aliases.insert_or_assign(a.name, std::move(entry.typ));
  return entry.extended;
}

}  // namespace

NameSet register_classes(std::span<const ClassDeclaration> classes, std::span<const AliasDeclaration> aliases,
                         TypeDeclarationView& view, bool merge_in_place, bool extend_aliases) {
  // At most one new entry per declaration: grown instead, the map rehashed every class name.
  view.classes.reserve(view.classes.size() + classes.size());
  for (const ClassDeclaration& d : classes) register_class(d, view, merge_in_place);

  model::StringMap<bool> extended_only;
  for (std::size_t index : annotations::index_generic_names(aliases)) {
    const AliasDeclaration& a = platform::checked_at(aliases, index, "alias declarations");
    const bool extended = register_alias(a, view, extend_aliases);
    // The flag starts true and is combined with each result, so true followed by false gives false
    // and the name is left out of the result.
    auto [flag, inserted] = extended_only.try_emplace(a.name, true);
    flag->second = flag->second && extended;
    // A location needs both the origin and the line. For a name declared more than once, the last
    // declaration handled that has both wins.
    if (a.origin && a.alias_line) {
      core::ExternalLocation location;
      location.path = a.origin->string();
      location.start = a.alias_line->start;
      location.end = a.alias_line->end;
      view.alias_locations.insert_or_assign(a.name, std::move(location));
    }
  }
  NameSet merged;
  for (const auto& [name, only] : extended_only)
    if (only) merged.insert(name);
  return merged;
}

}  // namespace orvane::engine::pre_globals::shared
