// Class field tests: open placeholders, fields that want a writer type, open dictionaries.
#include "engine/analysis/deferred/class_field_tests.hpp"

#include <algorithm>
#include <string>

#include "core/value_type.hpp"
#include "engine/analysis/deferred/table_shape_harvest.hpp"
#include "engine/analysis/deferred/type_folding.hpp"

namespace orvane::engine::analysis::deferred {

using core::TypeKind;
using core::ValueType;

namespace {

// The constant a store expression holds; null for own ids, ids past the store and other kinds.
const ValueType* field_store_constant(const model::PreResolvedGlobals& store, model::ExprId id) {
  // This test comes before the lookup because the store is searched by position alone: a file's
  // own id at position 5 would otherwise read the unrelated store expression 5.
  if (!id.is_global()) return nullptr;
  const model::Expr* expr = store.exprs.find(id.position());
  const auto* constant = expr ? expr->as<model::Expr::Constant>() : nullptr;
  return constant ? &constant->type : nullptr;
}

bool any_or_bare_table(const ValueType& type) { return type.is(TypeKind::Any) || type.is_plain_table(); }

// Either form in which an annotation declares a field: the parsed type or its text.
bool has_declaration(const model::FieldInfo& field) { return field.annotation || field.signature_text; }

bool is_member_list(const ValueType& type) {
  return type.is(TypeKind::Union) || type.is(TypeKind::Intersection);
}

bool some_member_holds_function(const ValueType& type) {
  return std::any_of(type.members().begin(), type.members().end(),
                     [](const ValueType& m) { return contains_function(m); });
}

// A class that is missing from the map and one listed with an empty set both give false.
bool class_lists_field(const model::StringMap<model::StringSet>& map, std::string_view class_name, std::string_view name) {
  if (map.empty()) return false;
  auto it = map.find(class_name);
  return it != map.end() && !it->second.empty() && it->second.contains(name);
}

// What the store already says about the value, when it says more than a placeholder.
bool value_is_known(const model::FieldInfo& field, const model::PreResolvedGlobals& store) {
  // A present type settles the question and the constant is not read: `string` is known, `any` is
  // not, even over a concrete constant.
  if (field.ty) return !field.ty->is(TypeKind::Any);
  const ValueType* constant = field_store_constant(store, field.value_expr);
  // A value that is no store constant counts as known, so only a constant of `any` or a plain
  // table leaves it unknown.
  return !constant || !any_or_bare_table(*constant);
}

}  // namespace

// Not the opposite of value_is_known: a weak, undeclared table type without an id is known there
// and open here.
bool value_is_open(const model::FieldInfo& field, const model::PreResolvedGlobals& store) {
  if (!field.ty) {
    const ValueType* constant = field_store_constant(store, field.value_expr);
    return constant && any_or_bare_table(*constant);
  }
  const ValueType& type = *field.ty;
  // Tested before weakness and declarations, so `any` is open even on a declared field.
  if (type.is(TypeKind::Any)) return true;
  if (!type.is(TypeKind::Table) || !field.weak || has_declaration(field)) return false;
  const std::optional<model::TableIndex> id = type.table_index();
  if (!id) return true;
  // Only global ids index the store's tables, so a table of a file's own is closed.
  if (!id->is_global()) return false;
  const model::TableInfo* table = store.tables.find(id->position());
  // A class, or a table open to methods: other files may still add to either.
  return table && (table->is_class || table->method_owner);
}

bool wants_writer_type(const model::FieldInfo& field, const model::PreResolvedGlobals& store,
                       std::string_view class_name, std::string_view name) {
  const auto& workspace_classes = store.cross_file_excluded_classes;
  // For a class in this set the placeholder test alone decides. A declared field typed `any` is
  // open here, while in other classes its declaration closes it.
  if (!workspace_classes.empty() && workspace_classes.contains(class_name)) return value_is_open(field, store);
  if (has_declaration(field)) return false;
  // Weak fields skip this exit. A non-weak `number` field stops here unless the class-field list
  // names it; if listed, it goes on and ends up open when it has no declaration and no constant.
  if (!field.weak && value_is_known(field, store) && !class_lists_field(store.cross_file_class_fields, class_name, name)) {
    return false;
  }
  // Runs after the list above and so overrides it: a field named in both lists stays closed.
  if (class_lists_field(store.declared_class_fields, class_name, name)) return false;

  if (field.ty) {
    const ValueType& type = *field.ty;
    if (is_member_list(type)) {
      // A concrete function among the members keeps the field, unless an untyped part is open.
      if (some_member_holds_function(type) && !has_untyped_part(type)) return false;
    } else if (type.is(TypeKind::FunctionSig) || (type.is(TypeKind::Function) && type.function_index())) {
      // A Function type without a function index points at no definition, so it does not stop here
      // and the constant decides.
      return false;
    }
  }

  // The type has not closed the field by now, but a function held in the constant still can.
  const ValueType* constant = field_store_constant(store, field.value_expr);
  if (!constant) return true;
  if (is_member_list(*constant)) {
    // A union constant without a function stays open; one with a function is open only if some
    // part of it is untyped.
    return some_member_holds_function(*constant) ? has_untyped_part(*constant) : true;
  }
  if (constant->is(TypeKind::Function) || constant->is(TypeKind::FunctionSig)) return has_untyped_part(*constant);
  return true;
}

bool is_open_dictionary_field(const model::PreResolvedGlobals& store, std::string_view table, std::string_view name,
                              std::string_view writer) {
  const std::optional<model::TableIndex> id = layered_field_lookup(store, table, name);
  if (!id || !id->is_global()) return false;
  const model::TableInfo* info = store.tables.find(id->position());
  if (!info) return false;
  if (!info->key_type || !info->key_type->is_plain_string()) return false;
  if (!info->value_type) return false;
  const ValueType& value = *info->value_type;
  const bool any_valued =
      value.is(TypeKind::Any) ||
      (is_member_list(value) &&
       std::any_of(value.members().begin(), value.members().end(), [](const ValueType& m) { return m.contains_any(); }));
  // A value type of `any` passes, and so does a union such as `string` or `any`, because one
  // member containing `any` is enough.
  if (!any_valued || info->name || info->is_class) return false;
  const std::string writers[] = {std::string(writer)};
  return !table_known_beyond_writers(store, table, name, writers);
}

}  // namespace orvane::engine::analysis::deferred
