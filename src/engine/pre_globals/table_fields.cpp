// Table field helpers of the builds.
#include "engine/pre_globals/table_fields.hpp"

#include <string>
#include <utility>
#include <vector>

#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/class_lineage.hpp"
#include "engine/pre_globals/scanned_globals.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::pre_globals {

using core::TypeKind;
using core::ValueType;

namespace {

// A bare function type names no particular function, which is how a placeholder differs from a
// function with a known body.
bool is_bare_function(const ValueType& t) { return t.kind() == TypeKind::Function && !t.function_index(); }
bool is_any(const ValueType& t) { return t.kind() == TypeKind::Any; }

bool is_function_literal(const Exprs& exprs, ExprId id) {
  const model::Expr* e = store_expr(exprs, id);
  return e && e->as<model::Expr::FunctionLiteral>();
}

// The anonymous table a store constant holds.
std::optional<TableIndex> anonymous_constant_table(const Tables& tables, const Exprs& exprs, ExprId id) {
  std::optional<TableIndex> table = constant_table(exprs, id);
  if (!table || table_at(tables, *table).name) return std::nullopt;
  return table;
}

// A union without its nil members; nil alone, or no type, gives nothing.
std::optional<ValueType> without_nil_or_none(const std::optional<ValueType>& type) {
  // Number or nil gives a union built from number alone, and a union holding just nil gives
  // nothing. A type that is not a union comes back unchanged.
  if (!type || type->kind() == TypeKind::Nil) return std::nullopt;
  if (type->kind() != TypeKind::Union) return type;
  std::vector<ValueType> members;
  for (const ValueType& m : type->members())
    if (m.kind() != TypeKind::Nil) members.push_back(m);
  if (members.empty()) return std::nullopt;
  return ValueType::union_of(std::move(members));
}

bool union_with_nil(const std::optional<ValueType>& type) {
  if (!type || type->kind() != TypeKind::Union) return false;
  for (const ValueType& m : type->members())
    if (m.kind() == TypeKind::Nil) return true;
  return false;
}

}  // namespace

const model::FieldInfo* find_table_field(const Tables& tables, std::uint64_t index, std::string_view name) {
  const model::TableInfo& table = tables.get(index);
  // The table's own field hides one from a parent, and earlier parents hide later ones. Parents of
  // parents are not followed, so an inherited field is found only if the parent list already holds
  // the full lineage, as apply_declared_table_type builds it.
  if (const model::FieldInfo* own = table.fields.find(name)) return own;
  for (TableIndex parent : table.parents)
    if (const model::FieldInfo* field = table_at(tables, parent).fields.find(name)) return field;
  return nullptr;
}

std::optional<TableIndex> declared_nested_table(const DeclaredFieldSet& declared_fields, const Tables& tables,
                                                const Exprs& exprs, TableIndex table, std::string_view name) {
  // The empty test comes first so that no string is built for the key when nothing has been
  // declared.
  if (declared_fields.empty() || !declared_fields.contains({table, std::string(name)})) return std::nullopt;
  const model::FieldInfo* field = table_at(tables, table).fields.find(name);
  if (!field) return std::nullopt;
  return anonymous_constant_table(tables, exprs, field->value_expr);
}

bool is_placeholder_field(const Tables& tables, const Exprs& exprs, const NamePairSet& declared_class_fields,
                          TableIndex table, std::string_view name) {
  const model::TableInfo& info = table_at(tables, table);
  const model::FieldInfo* field = info.fields.find(name);
  if (!field) return false;
  // Only a field whose value is a constant can be a placeholder.
  const ValueType* v = constant_type(exprs, field->value_expr);
  if (!v) return false;
  const std::optional<ValueType>& t = field->ty;
  // An unnamed table is treated more loosely than a class. A field typed any with an any constant
  // is a placeholder here even when it is not weak, while in a named table the same field must be
  // weak.
  if (!info.name) {
    return (!t && is_bare_function(*v)) || (t && is_any(*t) && is_any(*v)) ||
           (t && is_bare_function(*t) && is_bare_function(*v));
  }
  if (!t && is_bare_function(*v)) return true;
  // In a class, a bare function also counts when the class declares that field, whatever type the
  // field has.
  if (is_bare_function(*v) && declared_class_fields.contains(NamePair{*info.name, name})) return true;
  return field->weak && t && is_any(*t) && is_any(*v);
}

void merge_table_fields(TableIndex source, TableIndex target, std::string_view path, Tables& tables,
                        const Exprs& exprs, PathTables& path_tables, std::uint32_t depth) {
  // Depths 0 to 16 do work and 17 stops, which ends the recursion when tables refer to each other
  // in a circle. Merging a table into itself would change nothing.
  if (depth >= 17 || source == target) return;
  // The source fields are copied first because the loop and its recursive calls write to the same
  // table store, which could disturb a walk over the live fields.
  std::vector<std::pair<std::string, model::FieldInfo>> snapshot;
  for (const auto& [name, info] : table_at(tables, source).fields) snapshot.emplace_back(name, info);
  for (auto& [name, info] : snapshot) {
    // The target is looked up afresh in each round, since the previous round may have changed it.
    const model::TableInfo& into = table_at(tables, target);
    const model::FieldInfo* existing = into.fields.find(name);
    if (!existing) {
      table_mut(tables, target).fields.insert_or_assign(name, std::move(info));
      continue;
    }
    const bool target_is_class = into.name.has_value();
    const ValueType* v = constant_type(exprs, existing->value_expr);
    // A function with a body replaces only a placeholder: an untyped bare function in either kind
    // of target, or a matching any or function pair in an unnamed one. The round ends here either
    // way, so a function is not taken further as a table.
    if (is_function_literal(exprs, info.value_expr) && v) {
      const std::optional<ValueType>& g = existing->ty;
      if (!g && is_bare_function(*v)) {
        table_mut(tables, target).fields.insert_or_assign(name, std::move(info));
      } else if (g && ((is_any(*g) && is_any(*v)) || (is_bare_function(*g) && is_bare_function(*v))) &&
                 !target_is_class) {
        table_mut(tables, target).fields.insert_or_assign(name, std::move(info));
      }
      continue;
    }
    // Fields a class already has are kept; past this point only two unnamed tables are merged, and
    // the target's stays.
    if (target_is_class) continue;
    std::optional<TableIndex> a = anonymous_constant_table(tables, exprs, info.value_expr);
    std::optional<TableIndex> b = anonymous_constant_table(tables, exprs, existing->value_expr);
    if (!a || !b) continue;
    // A cached path that led to the source table is turned to the surviving one, so later lookups
    // see the merged fields. For path ns and name sub, the entry for that pair moves from a to b,
    // and the recursion goes on under ns.sub.
    if (auto cached = path_tables.find(NamePair{path, name}); cached != path_tables.end() && cached->second == *a)
      cached->second = *b;
    const std::string nested = std::string(path) + "." + name;
    platform::grow_stack([&] { merge_table_fields(*a, *b, nested, tables, exprs, path_tables, depth + 1); });
  }
}

void copy_field_location(FieldLocations& field_locations, TableIndex table, std::string_view name,
                         const annotations::ExternalGlobal& global) {
  // A start and end that are both 0 count as no position, and any location recorded earlier then
  // stays.
  if (!global.source_path || (global.decl_start == 0 && global.decl_end == 0)) return;
  auto [it, inserted] = field_locations.get_mut_copy(table).try_emplace(std::string(name));
  // An existing entry is cleared before it is filled, so no part of an older declaration's
  // location is left in it.
  if (!inserted) it->second = core::ExternalLocation{};
  fill_declaration_location(it->second, global);
}

void apply_declared_table_type(TableIndex holder, std::string_view name, TableIndex value,
                               const std::optional<ValueType>& declared, Tables& tables, bool workspace) {
  // Nil is dropped only for finding tables. The original type is still needed below, where its nil
  // goes back into the field's type.
  const std::optional<ValueType> stripped = without_nil_or_none(declared);
  std::vector<TableIndex> candidates;
  if (stripped && stripped->kind() == TypeKind::Table) {
    if (auto id = stripped->table_index()) candidates.push_back(*id);
  } else if (stripped && stripped->kind() == TypeKind::Union) {
    for (const ValueType& m : stripped->members())
      if (m.kind() == TypeKind::Table && m.table_index()) candidates.push_back(*m.table_index());
  }

  std::optional<std::string> class_name;
  std::vector<TableIndex> parents;
  for (TableIndex x : candidates) {
    // The value's own table can be among the declared ones, and it must not become its own parent
    // or source of fields.
    if (x == value) continue;
    const model::TableInfo& candidate = table_at(tables, x);
    if (candidate.name) {
      // The first named table gives the name, while every named one adds its lineage without
      // repeats. For Foo or Bar the value is named Foo, and its parents are Foo's lineage followed
      // by what Bar's adds.
      if (!class_name) class_name = candidate.name;
      for (TableIndex id : table_lineage(tables, x))
        if (std::find(parents.begin(), parents.end(), id) == parents.end()) parents.push_back(id);
      continue;
    }
    // An unnamed table lends only the fields the value lacks. When two of them offer the same
    // field, the first wins, because the second finds it already there.
    std::vector<std::pair<std::string, model::FieldInfo>> missing;
    const model::TableInfo& into = table_at(tables, value);
    for (const auto& [field_name, field] : candidate.fields)
      if (!into.fields.contains(field_name)) missing.emplace_back(field_name, field);
    if (missing.empty()) continue;
    model::TableInfo& target = table_mut(tables, value);
    for (auto& [field_name, field] : missing) target.fields.insert_or_assign(field_name, std::move(field));
  }

  if (class_name) {
    const model::TableInfo& v = table_at(tables, value);
    // Write access is requested only when the name or parents differ, so a repeated call with the
    // same class leaves the record alone.
    if (v.name != class_name || v.parents != parents) {
      model::TableInfo& target = table_mut(tables, value);
      target.name = class_name;
      target.parents = std::move(parents);
    }
  }
  // This looks at the declared type as given, so a field declared as nil counts as typed.
  const bool untyped = !declared && workspace;
  if (untyped && !table_at(tables, value).open_shape) table_mut(tables, value).open_shape = true;

  const model::FieldInfo* field = table_at(tables, holder).fields.find(name);
  if (!field) return;
  if (class_name) {
    // The field points at the value's own table, not at the class, so fields assigned to the value
    // stay visible beside the inherited ones.
    ValueType type = ValueType::table(value);
    if (union_with_nil(declared)) type = ValueType::union_of({std::move(type), ValueType::nil()});
    if (field->ty == type && field->weak) return;
    model::FieldInfo& target = *table_mut(tables, holder).fields.find(name);
    target.ty = std::move(type);
    target.weak = true;
    return;
  }
  // Without a class, the field's type and annotation are cleared so that its value speaks for it,
  // and weak is left set only for an undeclared workspace field.
  if (!field->ty && !field->annotation && field->weak == untyped) return;
  model::FieldInfo& target = *table_mut(tables, holder).fields.find(name);
  target.ty.reset();
  target.annotation.reset();
  target.weak = untyped;
}

NamePairSet declared_class_field_pairs(std::span<const annotations::ClassDeclaration> declarations) {
  NamePairSet pairs;
  // Sized once for every member: the set would otherwise rehash its way up through each growth.
  std::size_t members = 0;
  for (const annotations::ClassDeclaration& d : declarations) members += d.members.size();
  pairs.reserve(members);
  for (const annotations::ClassDeclaration& d : declarations) {
    for (const annotations::FieldDoc& f : d.members) {
      // An inferred member gives no pair, so is_placeholder_field, when handed this set, does not
      // treat it as declared by the class.
      if (!d.inferred_members.empty() && d.inferred_members.contains(f.name)) continue;
      pairs.insert(NamePair{d.name, f.name});
    }
  }
  return pairs;
}

}  // namespace orvane::engine::pre_globals
