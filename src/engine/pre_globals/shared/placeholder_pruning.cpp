// Pruning of placeholder fields that a parent class types.
#include "engine/pre_globals/shared/placeholder_pruning.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/pre_globals/annotation_predicates.hpp"

namespace orvane::engine::pre_globals::shared {

using core::TypeKind;
using core::ValueType;

namespace {

// Drops a class's own `any` field when a parent table gives that field a usable type, so that the
// placeholder no longer hides it. The pruning pass takes the untyped members of each declaration,
// keeps the names that pass the parent test, then erases them from the class table and from the
// recorded locations. A field that the declarations list for the class itself is kept.
bool declares(const DeclaredClassFields& declared, std::string_view cls, std::string_view field) {
  if (declared.empty()) return false;
  auto it = declared.find(cls);
  return it != declared.end() && it->second.contains(field);
}

// A lone nil becomes a union of no members, and a union is rebuilt from its other members in their
// order. Any other type comes back unchanged.
ValueType without_nil(const ValueType& type) {
  if (type.kind() == TypeKind::Nil) return ValueType::union_of({});
  if (type.kind() != TypeKind::Union) return type;
  std::vector<ValueType> members;
  for (const ValueType& m : type.members())
    if (m.kind() != TypeKind::Nil) members.push_back(m);
  return ValueType::union_of(std::move(members));
}

}  // namespace

// Asks the tables listed in `parents` in order and goes no further up itself. A parent without the
// field is passed over, and the first one that reaches a return settles the answer.
bool is_inherited_placeholder(const DeclaredClassFields& declared_class_fields,
                              const annotations::ClassDeclaration& declaration, TableIndex class_table,
                              const Tables& tables, std::string_view name) {
  if (declares(declared_class_fields, declaration.name, name)) return false;
  const model::TableInfo& table = table_at(tables, class_table);
  const model::FieldInfo* own = table.fields.find(name);
  if (!own || !own->ty || own->ty->kind() != TypeKind::Any) return false;
  for (TableIndex parent_id : table.parents) {
    const model::TableInfo& parent = table_at(tables, parent_id);
    const model::FieldInfo* field = parent.fields.find(name);
    if (!field) continue;
    // A type written with the parent's own generic parameters ends the search, and the class keeps
    // its field.
    if (field->annotation && mentions_any_of(*field->annotation, parent.generic_params)) return false;
    if (!field->ty) return false;
    const ValueType type = without_nil(*field->ty);
    // Nil is already removed, so `string|nil` is judged by its string part and gives true. A
    // function type keeps the placeholder. A table without an index counts no more than `any`: it
    // decides only if the parent declares the field, otherwise the next parent is asked.
    switch (type.kind()) {
      case TypeKind::Function:
      case TypeKind::FunctionSig: return false;
      case TypeKind::Table:
        if (type.table_index()) return true;
        [[fallthrough]];
      case TypeKind::Any:
        if (parent.name && declares(declared_class_fields, *parent.name, name)) return true;
        continue;
      default: return true;
    }
  }
  return false;
}

void prune_inherited_placeholder_fields(std::span<const annotations::ClassDeclaration> declarations,
                                        const ClassMap& class_tables, Tables& tables,
                                        const DeclaredClassFields& declared_class_fields,
                                        FieldLocations& field_locations) {
  if (class_tables.empty()) return;
  for (const annotations::ClassDeclaration& d : declarations) {
    if (d.untyped_members.empty()) continue;
    auto found = class_tables.find(d.name);
    if (found == class_tables.end()) continue;
    const TableIndex table = found->second;
    std::vector<std::string> names(d.untyped_members.begin(), d.untyped_members.end());
    std::sort(names.begin(), names.end());
    std::erase_if(names, [&](const std::string& n) {
      return !is_inherited_placeholder(declared_class_fields, d, table, tables, n);
    });
    for (const std::string& name : names) {
      table_mut(tables, table).fields.erase(name);
      // The mutable entry is requested only once the name is known to be there.
      const model::StringMap<core::ExternalLocation>* located = field_locations.get(table);
      if (located && located->contains(name)) field_locations.get_mut_copy(table).erase(name);
    }
  }
}

}  // namespace orvane::engine::pre_globals::shared
