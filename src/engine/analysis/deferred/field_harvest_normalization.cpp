// Field-harvest normalization under the untyped-write flag.
#include "engine/analysis/deferred/field_harvest_normalization.hpp"

#include <algorithm>
#include <vector>

#include "engine/analysis/deferred/answer_filters.hpp"

namespace orvane::engine::analysis::deferred {

using core::TypeKind;

namespace {

// A missing declaration, any, nil and an empty union all count as no information. When this is
// false, the optional holds a value and can be dereferenced.
bool declared_says_nothing(const std::optional<ValueType>& declared) {
  return !declared || declared->is(TypeKind::Any) || declared->is(TypeKind::Nil) || declared->is_empty_union();
}

}  // namespace

// Take an untyped write with types {bare table, number}. Declared as string and with no known
// table, the result is {string}; declared as any, it is {number}. If bare tables were the only
// types and nothing useful is declared, the list ends up empty.
FieldHarvest normalize_field_harvest(const model::PreResolvedGlobals& store, const FieldHarvest& harvest) {
  FieldHarvest out = harvest;
  if (!harvest.has_untyped_write) return out;
  std::vector<ValueType> kept;
  for (const ValueType& t : harvest.types) {
    if (!t.is_plain_table()) kept.push_back(t);
  }
  const auto known_table = [&](const ValueType& t) { return global_table_declared_type_check(store, t); };
  const bool has_known_table = std::any_of(kept.begin(), kept.end(), [&](const ValueType& t) {
    // A union counts as known when at least one of its members does.
    if (t.is(TypeKind::Union)) return std::any_of(t.members().begin(), t.members().end(), known_table);
    return known_table(t);
  });
  if (has_known_table || declared_says_nothing(harvest.declared)) {
    out.types = std::move(kept);
  } else {
    out.types = {*harvest.declared};
  }
  return out;
}

}  // namespace orvane::engine::analysis::deferred
