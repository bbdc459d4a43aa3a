// Distinct element-type lists shared by the table step and the element-type queries.
#include "engine/analysis/resolve/element_type_lists.hpp"

#include "engine/analysis/resolve/type_equivalence.hpp"

namespace orvane::engine::analysis::resolve {

using core::ValueType;

// The first entry wins: a later compatible type is dropped, not merged, so the order of adding
// decides which form is kept.
void add_element_type_distinct(AnalysisContext& ctx, std::vector<ValueType>& list, ValueType type) {
  for (const ValueType& entry : list) {
    if (entry.eq(type) || types_structurally_compatible(ctx, entry, type, 0)) return;
  }
  list.push_back(std::move(type));
}

std::optional<ValueType> drop_nil_element(const ValueType& type) {
  ValueType rest = type.without_nil();
  if (rest.is_empty_union()) return std::nullopt;
  return rest;
}

// Given string or nil, an append key yields string, while a plain key keeps both members. Only a
// type that is nil itself yields none there.
std::optional<ValueType> written_value_element(ValueType value, bool appends) {
  if (appends) return drop_nil_element(value);
  if (value.is(core::TypeKind::Nil)) return std::nullopt;
  return value;
}

ValueType union_of_element_types(std::vector<ValueType> list) {
  // A single entry is returned unchanged, without going through union_of; an empty list does go
  // through it.
  if (list.size() == 1) return std::move(list.front());
  return ValueType::union_of(std::move(list));
}

}  // namespace orvane::engine::analysis::resolve
