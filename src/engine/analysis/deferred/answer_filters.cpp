// Answer filters: strict bare-table refusal, field merging and the informative value test.
#include "engine/analysis/deferred/answer_filters.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/analysis/deferred/record_operations.hpp"

namespace orvane::engine::analysis::deferred {

using core::TypeKind;

std::optional<ValueType> usable_answer(std::optional<ValueType> type, bool strict) {
  if (!type) return std::nullopt;
  // A bare table passes through untouched when strict is false; in strict mode it becomes no
  // answer at all.
  if (strict && contains_bare_table(*type)) return std::nullopt;
  return type;
}

ValueType type_with_table_fields(const ValueType& answer, const ValueType& current) {
  if (!current.is(TypeKind::TableShape) || !answer.is(TypeKind::TableShape)) return current;
  const core::TableShape& extra = answer.table_shape();
  if (extra.fields.empty()) return current;
  // Works on a copy, so the caller's current type keeps its own fields.
  core::TableShape shape = current.table_shape();
  for (const core::TableShapeField& field : extra.fields) {
    auto it = std::find_if(shape.fields.begin(), shape.fields.end(),
                           [&](const core::TableShapeField& f) { return f.name == field.name; });
    if (it == shape.fields.end()) {
      shape.fields.push_back(field);
    } else {
      // The union replaces the type in place. For example, current {a: number} with answer {a:
      // string, b: boolean} ends as {a: number or string, b: boolean}.
      it->type = ValueType::union_of({it->type, field.type});
    }
  }
  // Definitions are merged apart from the fields. A name that is already defined keeps its current
  // definition, and the answer's one for it is dropped.
  for (const core::TableShapeFieldDef& def : extra.field_defs) {
    const bool known = std::any_of(shape.field_defs.begin(), shape.field_defs.end(),
                                   [&](const core::TableShapeFieldDef& d) { return d.name == def.name; });
    if (!known) shape.field_defs.push_back(def);
  }
  // New entries were appended at the end, so both lists are sorted by name to make the result
  // independent of the order they were added in.
  auto by_name = [](const auto& a, const auto& b) { return std::string_view(a.name) < std::string_view(b.name); };
  std::stable_sort(shape.fields.begin(), shape.fields.end(), by_name);
  std::stable_sort(shape.field_defs.begin(), shape.field_defs.end(), by_name);
  return ValueType::table_shape(std::move(shape));
}

namespace {

bool value_says_something(const std::optional<ValueType>& value) {
  if (!value || value->is(TypeKind::Any)) return false;
  if (value->is(TypeKind::Union) || value->is(TypeKind::Intersection)) {
    // One member that contains any makes the whole union or intersection uninformative, however
    // precise the others are.
    return std::none_of(value->members().begin(), value->members().end(),
                        [](const ValueType& m) { return m.contains_any(); });
  }
  return true;
}

}  // namespace

bool table_value_is_informative(const model::PreResolvedGlobals& store, const ValueType& type) {
  if (type.is(TypeKind::TableShape)) return value_says_something(type.table_shape().value_type);
  if (!type.is(TypeKind::Table)) return false;
  const std::optional<TableIndex> id = type.table_index();
  // The position is tested before table_at reads the store, so a missing id, a file table or a
  // position past the end gives false.
  if (!id || !id->is_global() || id->position() >= store.tables.len()) return false;
  return value_says_something(store.table_at(id->position()).value_type);
}

bool global_table_declared_type_check(const model::PreResolvedGlobals& store, const ValueType& type) {
  return table_value_is_informative(store, type);
}

}  // namespace orvane::engine::analysis::deferred
