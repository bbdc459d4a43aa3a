// Class field application.
#include "engine/pre_globals/shared/apply_class_fields.hpp"

#include <string>
#include <utility>
#include <vector>

#include "engine/pre_globals/annotation_predicates.hpp"
#include "engine/pre_globals/annotation_types.hpp"
#include "engine/pre_globals/scanned_globals.hpp"
#include "engine/pre_globals/signature_functions.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::pre_globals::shared {

using annotations::ClassDeclaration;
using core::ValueType;

namespace {

TableIndex registered_class(const StoreBuildView& view, const std::string& name) {
  auto it = view.classes.empty() ? view.classes.end() : view.classes.find(name);
  if (it == view.classes.end()) platform::invariant_stop("no entry found for key");
  return it->second;
}

// The names every declaration of the class declares, looked up once per declaration; none
// when no class has any.
const model::StringSet* declared_by_class(const ClassDeclaration& d, const DeclaredClassFields& declared) {
  if (declared.empty()) return nullptr;
  auto it = declared.find(d.name);
  return it == declared.end() ? nullptr : &it->second;
}

// Another declaration of the class declares the field, this one only lists it. The class's
// names hold this declaration's own (they are gathered first), so a name outside them is
// declared nowhere, and names as many as this declaration's are exactly its own.
bool declared_elsewhere(const ClassDeclaration& d, const model::StringSet* by_class, std::string_view name) {
  if (!by_class || by_class->size() == d.declared_field_names.size() || !by_class->contains(name)) return false;
  return !d.declared_field_names.contains(std::string(name));
}

template <class Map>
const typename Map::mapped_type* find_in(const Map& map, const std::string& key) {
  if (map.empty()) return nullptr;
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

// The same for a key held as another text: the map's key is made only when the map has entries.
template <class Map>
const typename Map::mapped_type* find_in_text(const Map& map, std::string_view key) {
  if (map.empty()) return nullptr;
  auto it = map.find(std::string(key));
  return it == map.end() ? nullptr : &it->second;
}

void record_locations(const ClassDeclaration& d, TableIndex table, const model::StringSet* by_class,
                      FieldLocations& field_locations) {
  // The class's location map is found once, when its first member takes a location.
  model::StringMap<core::ExternalLocation>* locations = nullptr;
  for (const auto& [site_name, range] : d.member_ranges) {
    if (declared_elsewhere(d, by_class, site_name)) continue;
    std::string name(site_name);
    const std::filesystem::path* path = find_in(d.member_origins, name);
    if (!path && d.origin) path = &*d.origin;
    if (!path) continue;
    if (locations == nullptr) locations = &field_locations.get_mut_copy(table);
    // Filled in its node, no location made to be moved there; a name there takes the new one.
    // The name's text moves into a new node: it is not read after.
    auto [it, inserted] = locations->try_emplace(std::move(name));
    core::ExternalLocation& location = it->second;
    if (!inserted) location = core::ExternalLocation{};
    location.path = path->native();
    location.start = range.start;
    location.end = range.end;
  }
}

// [string], [number] or [G] for a generic name G of the class: the key type it stands for.
std::optional<ValueType> index_key_type(std::string_view name, const std::vector<std::string>& generics) {
  if (name.size() < 2 || name.front() != '[' || name.back() != ']') return std::nullopt;
  const std::string key(name.substr(1, name.size() - 2));
  if (key == "string") return ValueType::string();
  if (key == "number") return ValueType::number();
  if (std::find(generics.begin(), generics.end(), key) != generics.end()) return ValueType::type_variable(key);
  return std::nullopt;
}

std::optional<ValueType> field_type(const annotations::FieldDoc& field, std::span<const annotations::GenericDecl> scope,
                                    const std::vector<std::string>& generics, StoreBuildView& view) {
  if (const std::string* text = field.typ.simple_text()) {
    annotations::TypeParseState state;
    if (std::optional<annotations::OverloadSig> sig = annotations::parse_fun_signature(*text, state)) {
      DeclaredSignature signature;
      signature.params = sig->params;
      signature.returns = sig->returns;
      signature.owner_generics = generics;
      return ValueType::function(function_from_signature(signature, view));
    }
  }
  return resolve_annotation_type(field.typ, scope, view);
}

void apply_declaration(const ClassDeclaration& d, StoreBuildView& view, const DeclaredClassFields& declared,
                       FieldLocations& field_locations, ExprTexts& string_literals, ExprTexts& number_literals) {
  const TableIndex table = registered_class(view, d.name);
  const model::StringSet* by_class = declared_by_class(d, declared);
  record_locations(d, table, by_class, field_locations);
  const std::vector<std::string> generics = table_at(view.tables, table).generic_params;
  std::vector<annotations::GenericDecl> scope;
  for (const std::string& g : generics) scope.push_back({g, std::nullopt});

  for (const annotations::FieldDoc& field : d.members) {
    if (declared_elsewhere(d, by_class, field.name) && table_at(view.tables, table).fields.contains(field.name))
      continue;
    if (std::optional<ValueType> key = index_key_type(field.name, generics)) {
      std::optional<ValueType> value = resolve_annotation_type(field.typ, scope, view);
      if (!value) continue;
      model::TableInfo& target = table_mut(view.tables, table);
      target.key_type = std::move(key);
      target.value_type = std::move(value);
      continue;
    }
    std::optional<ValueType> type = field_type(field, scope, generics, view);
    const bool inferred = !d.inferred_members.empty() && d.inferred_members.contains(field.name);
    if (inferred) {
      const model::FieldInfo* existing = table_at(view.tables, table).fields.find(field.name);
      if (existing && !existing->inferred) continue;
    }
    ExprId value_expr;
    if (type) {
      value_expr = push_constant(view.exprs, *type);
      if (const std::string* text = find_in_text(d.member_values, field.name)) {
        if (is_string_literal_text(*text)) {
          string_literals.insert_or_assign(value_expr, unquote_string_literal(*text));
        } else {
          number_literals.insert_or_assign(value_expr, *text);
        }
      }
    } else if (mentions_any_of(field.typ, generics)) {
      value_expr = push_constant(view.exprs, ValueType::nil());
    } else {
      continue;
    }
    // Filled in its place (a present field starts over from a blank record): a record made
    // aside would be moved in and destroyed.
    model::FieldInfo& info = table_mut(view.tables, table).fields.insert_or_assign_default(field.name);
    info.value_expr = value_expr;
    info.annotation = field.typ;
    info.visibility = field.visibility;
    if (const std::string* note = find_in_text(d.field_descriptions, field.name)) info.description = *note;
    info.inferred = inferred;
    if (type) {
      info.weak = type->kind() == core::TypeKind::Table;
      info.ty = std::move(type);
    }
  }
  if (d.is_enum && !d.enum_is_key) infer_enum_value_kind(view.tables, table.position());
}

}  // namespace

void apply_class_fields(std::span<const ClassDeclaration> batch, StoreBuildView& view,
                        DeclaredClassFields& declared_class_fields, FieldLocations& field_locations,
                        ExprTexts& string_literals, ExprTexts& number_literals) {
  for (const ClassDeclaration& d : batch) {
    if (d.declared_field_names.empty()) continue;
    model::StringSet& names = declared_class_fields[d.name];
    names.reserve(names.size() + d.declared_field_names.size());
    for (const std::string& name : d.declared_field_names) names.insert(name);
  }
  for (const ClassDeclaration& d : batch)
    apply_declaration(d, view, declared_class_fields, field_locations, string_literals, number_literals);
  for (const ClassDeclaration& d : batch) {
    if (d.overloads.empty()) continue;
    const TableIndex table = registered_class(view, d.name);
    DeclaredSignature signature;
    signature.params = d.overloads.front().params;
    signature.returns = d.overloads.front().returns;
    signature.overloads = std::span<const annotations::OverloadSig>(d.overloads).subspan(1);
    signature.generics = d.generics;
    signature.owner_class = d.name;
    signature.owner_generics = d.generic_names;
    const FunctionIndex call = function_from_signature(signature, view);
    table_mut(view.tables, table).call_signature = call;
  }
}

}  // namespace orvane::engine::pre_globals::shared
