// Class names in parameter types (`self`, generic names, key-of types, `expression<X>`)
// turned into class tables at one call site; pure reads of the context.
#include <utility>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/table_hierarchy.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::resolve_call {

using core::TypeKind;

namespace {

// The file's class map (its own layer before the store's), then the store's classes.
std::optional<TableIndex> class_named(const AnalysisContext& ctx, std::string_view name) {
  if (const TableIndex* found = ctx.classes.get(name)) return *found;
  if (!ctx.shared) return std::nullopt;
  const auto& store_classes = ctx.shared->classes;
  const auto it = store_classes.find(name);
  if (it == store_classes.end()) return std::nullopt;
  return it->second;
}

using ClassTables = std::pair<std::vector<TableIndex>, bool>;

// The bool in the result is true when the name could not be turned into tables, which includes
// `self` without a `self_class`. It lets a caller tell an unknown class from an annotation that
// names none.
ClassTables simple_class_tables(AnalysisContext& ctx, const std::string& name, std::optional<TableIndex> self_class,
                                const BindingMap& bindings) {
  if (name == "self") {
    if (self_class) return {{*self_class}, false};
    return {{}, true};
  }
  // A binding hides classes of the same name even when it is no table: with T bound to string the
  // result is unresolved, and a class called T is not looked up. `resolve_class_name` differs here
  // and falls through to the classes.
  if (const auto bound = bindings.find(name); bound != bindings.end()) {
    const ValueType& type = bound->second;
    if (type.is(TypeKind::Table) && type.table_index()) return {{*type.table_index()}, false};
    if (type.is(TypeKind::Union) || type.is(TypeKind::Intersection)) {
      std::vector<TableIndex> ids = call_table_ids_of_type(type);
      const bool unresolved = ids.empty();
      return {std::move(ids), unresolved};
    }
    return {{}, true};
  }
  if (std::optional<TableIndex> found = class_named(ctx, name)) return {{*found}, false};
  return {{}, true};
}

}  // namespace

std::optional<TableIndex> resolve_class_name(AnalysisContext& ctx, std::string_view name,
                                             std::optional<TableIndex> self_class, const BindingMap& bindings) {
  // `self` is settled first, so neither a binding nor a class of that name can replace it, and the
  // result is empty when there is no `self_class`.
  if (name == "self") return self_class;
  if (const auto bound = bindings.find(name); bound != bindings.end()) {
    // A binding to anything but a table falls through to the classes of that name.
    if (bound->second.is(TypeKind::Table) && bound->second.table_index()) return bound->second.table_index();
  }
  return class_named(ctx, name);
}

// Returns the first class found, depth first in member order. A key-of member whose class is
// unknown does not end the search, so a later member can still answer.
std::optional<TableIndex> keyof_class(AnalysisContext& ctx, const ValueType& type,
                                      std::optional<TableIndex> self_class, const BindingMap& bindings) {
  if (type.is(TypeKind::KeyOf)) return resolve_class_name(ctx, type.text(), self_class, bindings);
  if (!type.is(TypeKind::Union) && !type.is(TypeKind::Intersection)) return std::nullopt;
  for (const ValueType& member : type.members()) {
    // The recursion goes one level deeper for each nested union or intersection, so it runs
    // through `grow_stack` to keep a deeply nested type from exhausting the stack.
    const std::optional<TableIndex> found =
        platform::grow_stack([&] { return keyof_class(ctx, member, self_class, bindings); });
    if (found) return found;
  }
  return std::nullopt;
}

// Replaces key-of types by the field names of their class, also inside unions and intersections.
// For a class with the fields hide and show, the key-of type becomes the union of the literals
// "hide" and "show". Types of other kinds come back unchanged.
ValueType expand_keyof(AnalysisContext& ctx, ValueType type, std::optional<TableIndex> self_class,
                       const BindingMap& bindings, std::optional<TableIndex>& found_class) {
  if (type.is(TypeKind::KeyOf)) {
    const std::optional<TableIndex> found = resolve_class_name(ctx, type.text(), self_class, bindings);
    // An unknown class widens to plain string, and `found_class` keeps the value it had.
    if (!found) return ValueType::string();
    // With several key-of members, the last one that resolves is the class the caller sees.
    found_class = found;
    std::vector<ValueType> names;
    for (std::string& name : class_field_names(ctx, *found)) names.push_back(ValueType::string_literal(std::move(name)));
    // The names stay as listed: sorted, once each (a fieldless class gives the empty union).
    return ValueType::union_unchecked(std::move(names));
  }
  const bool is_union = type.is(TypeKind::Union);
  if (!is_union && !type.is(TypeKind::Intersection)) return type;
  // The members are moved out and replaced in place, so their order and number stay the same when
  // the type is rebuilt.
  std::vector<ValueType> members = std::move(type).into_members();
  for (ValueType& member : members) {
    member = platform::grow_stack(
        [&] { return expand_keyof(ctx, std::move(member), self_class, bindings, found_class); });
  }
  return is_union ? ValueType::union_unchecked(std::move(members)) : ValueType::intersection(std::move(members));
}

std::pair<std::vector<TableIndex>, bool> annotation_class_tables(AnalysisContext& ctx,
                                                                 const AnnotationType& annotation,
                                                                 std::optional<TableIndex> self_class,
                                                                 const BindingMap& bindings) {
  if (const std::string* name = annotation.simple_text())
    return simple_class_tables(ctx, *name, self_class, bindings);
  const auto* alternatives = annotation.as<annotations::ty::Union>();
  // An annotation that is neither a simple name nor a union gives no tables but is not flagged as
  // unresolved.
  if (!alternatives) return {{}, false};
  ClassTables all{{}, false};
  for (const AnnotationType& member : alternatives->members) {
    ClassTables part =
        platform::grow_stack([&] { return annotation_class_tables(ctx, member, self_class, bindings); });
    all.first.insert(all.first.end(), part.first.begin(), part.first.end());
    // One unresolved member marks the whole union, yet the tables of the others are kept: for
    // `A|Missing` the result is A's table together with true. A table that several members name
    // appears several times.
    all.second = all.second || part.second;
  }
  return all;
}

std::function<std::optional<ValueType>(std::string_view)> union_with_named_field(AnalysisContext& ctx,
                                                                                std::vector<TableIndex> tables) {
  // The returned function owns `tables` but holds the context by reference, so it must not outlive
  // the context.
  return [&ctx, tables = std::move(tables)](std::string_view name) -> std::optional<ValueType> {
    for (TableIndex table : tables) {
      const FieldInfo* field = find_field(ctx, table, name);
      // A table without the field, or with a field that has no type yet, is passed over, so a
      // later table can answer. The first typed field ends the search, and its type is not merged
      // with those of later tables.
      if (!field || !field->ty) continue;
      if (!field->optional) return *field->ty;
      // An optional field may be absent, so a field of type number reads as number or nil.
      return ValueType::union_of({*field->ty, ValueType::nil()});
    }
    return std::nullopt;
  };
}

}  // namespace orvane::engine::analysis::resolve_call
