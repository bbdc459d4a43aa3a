// Per-member steps over lists of types that resolution, display and the cross-file
// harvest rebuild: filters, retargets, optional returns, writer merges, pair checks.
// Operations of the analyses above this one come in as callables.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/ids.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/model/table_info.hpp"

namespace orvane::engine::analysis::ir {

using core::ExprId;
using core::SymbolIndex;
using core::TableIndex;
using core::ValueType;
using model::FieldInfo;
using model::FieldMap;

// Drops `Table` without an id and field-less shapes whose value type is or holds `any`.
std::vector<ValueType> drop_uninformative_table_members(std::vector<ValueType> types);
// The same, and union members rebuilt through the member filter.
std::vector<ValueType> drop_uninformative_table_types(std::vector<ValueType> types);

// Drops the table types whose id the set holds; `IdSet` has `contains(TableIndex)`.
template <class IdSet>
std::vector<ValueType> drop_excluded_table_types(std::vector<ValueType> types, const IdSet* excluded) {
  if (!excluded) return types;
  std::erase_if(types, [&](const ValueType& t) {
    const auto id = t.is(core::TypeKind::Table) ? t.table_index() : std::nullopt;
    return id && excluded->contains(*id);
  });
  return types;
}

struct WriterFieldRecord {
  std::string name;
  std::vector<ValueType> types;
  std::uint32_t writers = 0;
};

// One type per field: the union of its writers' types, with nil added when fewer than
// `writer_count` writers gave it and none gave nil.
std::vector<std::pair<std::string, ValueType>> merge_writer_field_types(std::vector<WriterFieldRecord> fields,
                                                                        std::uint32_t writer_count);

// Harvests return types from `first_index` on: `harvest(type)` gives the self-contained type;
// one that is or holds `any` becomes `any`, else `harvest_shape(type, harvested, index)` answers.
template <class Harvest, class HarvestShape>
std::vector<ValueType> harvest_return_slot_types(std::vector<ValueType> types, std::uint32_t first_index,
                                                 Harvest&& harvest, HarvestShape&& harvest_shape) {
  std::uint32_t index = first_index;
  for (auto& t : types) {
    ValueType harvested = harvest(t);
    const bool any = harvested.is(core::TypeKind::Any) ||
                     (harvested.is(core::TypeKind::Union) && std::any_of(harvested.members().begin(), harvested.members().end(),
                                                                        [](const ValueType& m) { return m.is(core::TypeKind::Any); }));
    t = any ? ValueType::any() : harvest_shape(t, std::move(harvested), index);
    ++index;
  }
  return types;
}

// Per (key, symbol): no symbol gives nil; otherwise `display(symbol)`, harvested and
// normalised by `normalise(list)`; a step that gives nothing leaves the key out. A later
// pair replaces an earlier one of the same key.
template <class Map, class Key, class Display, class Harvest, class Normalise>
Map deferred_param_types(std::vector<std::pair<Key, std::optional<SymbolIndex>>> pairs, Display&& display,
                         Harvest&& harvest, Normalise&& normalise) {
  Map out;
  if constexpr (requires { out.reserve(pairs.size()); }) out.reserve(pairs.size());
  for (auto& [key, symbol] : pairs) {
    if (!symbol) {
      out.insert_or_assign(std::move(key), ValueType::nil());
      continue;
    }
    std::optional<ValueType> shown = display(*symbol);
    if (!shown) continue;
    std::vector<ValueType> one;
    one.push_back(harvest(*shown));
    std::optional<ValueType> type = normalise(std::move(one));
    if (!type) continue;
    out.insert_or_assign(std::move(key), std::move(*type));
  }
  return out;
}

// True when the type names the type variable anywhere: through unions, intersections,
// aliases, secret and case-insensitive wrappers, signatures and table shapes.
bool mentions_type_variable_deep(const ValueType& type, std::string_view name);

// The names some present type still uses as a type variable.
std::vector<std::string> names_used_as_type_variables(std::vector<std::string> names,
                                                      std::span<const std::optional<ValueType>> types);

// Missing returns become `any`; with `optional` set, a type without nil gains it.
std::vector<ValueType> optional_return_types(std::vector<std::optional<ValueType>> types, bool optional);

std::vector<ValueType> retarget_table_type(std::vector<ValueType> types, TableIndex from, TableIndex to);
// Also one level into intersection members (never into unions).
std::vector<ValueType> retarget_table_type_in_intersections(std::vector<ValueType> types, TableIndex from,
                                                            TableIndex to);
std::vector<ValueType> replace_table_type(std::vector<ValueType> types, TableIndex table,
                                          const ValueType& replacement);

// `any` and `nil` members replaced by `overload_return()` when it answers.
template <class OverloadReturn>
std::vector<ValueType> fill_placeholder_returns(std::vector<ValueType> types, OverloadReturn&& overload_return) {
  for (auto& t : types) {
    if (!t.is(core::TypeKind::Any) && !t.is(core::TypeKind::Nil)) continue;
    if (std::optional<ValueType> found = overload_return()) t = std::move(*found);
  }
  return types;
}

// True at the first expression `resolve` gives no type for; the rest are not resolved.
template <class Resolve>
bool any_expr_unresolved(std::span<const ExprId> exprs, Resolve&& resolve) {
  for (ExprId e : exprs) {
    if (!resolve(e)) return true;
  }
  return false;
}

// Members assignable to `expected`, or accepted by `extra(member, expected)`.
template <class Extra>
std::vector<ValueType> members_assignable_to(std::vector<ValueType> types, const ValueType& expected, Extra&& extra) {
  std::erase_if(types, [&](const ValueType& m) { return !m.is_assignable_to(expected) && !extra(m, expected); });
  return types;
}

// A new field map with every declared type passed through `instantiate`.
template <class Instantiate>
FieldMap substitute_field_types(std::vector<std::pair<std::string, FieldInfo>> fields, Instantiate&& instantiate) {
  FieldMap out;
  for (auto& [key, field] : fields) {
    if (field.ty) field.ty = instantiate(*field.ty);
    out.insert_or_assign(key, std::move(field));
  }
  return out;
}

using TypePair = std::pair<std::optional<ValueType>, std::optional<ValueType>>;

template <class Resolve>
std::vector<TypePair> resolve_expr_pairs(std::vector<std::pair<ExprId, ExprId>> pairs, Resolve&& resolve) {
  std::vector<TypePair> out;
  out.reserve(pairs.size());
  for (auto [a, b] : pairs) {
    std::optional<ValueType> left = resolve(a);
    out.emplace_back(std::move(left), resolve(b));
  }
  return out;
}

// True at the first pair that mismatches: one side absent, or two types neither equal nor
// `structurally_compatible(a, b, depth + 1)`.
template <class Compatible>
bool field_entries_compatible(std::vector<TypePair> pairs, std::uint32_t depth, Compatible&& structurally_compatible) {
  for (const auto& [a, b] : pairs) {
    if (!a && !b) continue;
    if (!a || !b) return true;
    if (a->eq(*b)) continue;
    if (!structurally_compatible(*a, *b, depth + 1)) return true;
  }
  return false;
}

// One union per entry list of (name, type) entries.
std::vector<ValueType> union_of_entry_types(std::vector<std::vector<std::pair<std::string, ValueType>>> lists);

}  // namespace orvane::engine::analysis::ir
