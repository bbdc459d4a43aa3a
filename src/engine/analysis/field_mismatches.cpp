// Field mismatches of an anonymous table against a class.
#include "engine/analysis/field_mismatches.hpp"

#include <algorithm>
#include <charconv>

#include "engine/analysis/number_literal.hpp"
#include "engine/analysis/table_hierarchy.hpp"
#include "engine/analysis/resolution_predicates.hpp"
#include "engine/analysis/type_helpers.hpp"
#include "engine/analysis/type_relation.hpp"

namespace orvane::engine::analysis {

using core::TypeKind;
using core::ValueType;

namespace {

OwnFieldType typed(std::optional<ValueType> type) {
  // Keeps a field that exists without a known type apart from an absent one: walk_mismatches
  // passes over the first but may report the second as missing.
  if (!type) return {OwnFieldType::Kind::Untyped, {}};
  return {OwnFieldType::Kind::Type, std::move(*type)};
}

// "[k]": the positional index k (from 1), or none for a malformed or zero index.
std::optional<std::uint64_t> bracketed_index(std::string_view name) {
  if (name.size() < 3 || name.front() != '[' || name.back() != ']') return std::nullopt;
  std::string_view inside = name.substr(1, name.size() - 2);
  // One leading plus is dropped, as from_chars does not accept it: [+2] gives 2, while [++2] is
  // refused by the next test.
  if (inside.front() == '+') inside.remove_prefix(1);
  if (inside.empty() || inside.front() == '-' || inside.front() == '+') return std::nullopt;
  std::uint64_t k = 0;
  const char* end = inside.data() + inside.size();
  auto [ptr, ec] = std::from_chars(inside.data(), end, k, 10);
  // The whole text must be digits, so [2x] fails on `ptr`, and a number too large for 64 bits
  // fails on `ec`. Zero is refused because own_field_type reads items[k - 1].
  if (ec != std::errc() || ptr != end || k == 0) return std::nullopt;
  return k;
}

// The literal value the field's first value was written with, in the kind of `literal`.
std::optional<ValueType> written_literal(const AnalysisData& data, const ValueType& literal, ExprId value) {
  // The wanted literal picks the map to search. If the class wants a string and the field was
  // written as 5, there is no string entry, and the caller falls back to comparing types.
  if (literal.is(TypeKind::NumberLiteral)) {
    if (data.number_values.empty()) return std::nullopt;
    auto it = data.number_values.find(value);
    if (it == data.number_values.end()) return std::nullopt;
    return ValueType::number_literal(it->second);
  }
  if (literal.is(TypeKind::String)) {
    if (data.string_values.empty()) return std::nullopt;
    auto it = data.string_values.find(value);
    if (it == data.string_values.end()) return std::nullopt;
    return ValueType::string_literal(it->second);
  }
  // What remains is a boolean, since the caller passes only literals that literal_type_of found.
  if (data.boolean_values.empty()) return std::nullopt;
  auto it = data.boolean_values.find(value);
  if (it == data.boolean_values.end()) return std::nullopt;
  return ValueType::boolean_literal(it->second);
}

bool literals_match(const ValueType& found, const ValueType& wanted) {
  if (found.is(TypeKind::NumberLiteral) && wanted.is(TypeKind::NumberLiteral)) {
    // Equal text settles it without parsing. Otherwise the values decide, so 1 and 1.0 match, and
    // text that does not parse matches nothing but itself.
    if (found.text() == wanted.text()) return true;
    const std::optional<double> a = parse_lua_number_literal(found.text());
    const std::optional<double> b = parse_lua_number_literal(wanted.text());
    return a && b && *a == *b;
  }
  return found == wanted;
}

// Calls sink(mismatch) for each mismatch in the class's field order while it answers true.
template <class Sink>
void walk_mismatches(const AnalysisData& data, ResolvedTypes resolved, TableIndex table, TableIndex class_table,
                     Sink&& sink) {
  std::vector<TypedField> own;
  // `own` must stay alive as long as `wanted` is read, as the reference may point into it.
  const std::vector<TypedField>& wanted = table_fields_in(data, resolved, class_table, own);
  const TableInfo& have = data.table(table);
  for (const TypedField& f : wanted) {
    OwnFieldType found = own_field_type(data, resolved, have, f.name);
    if (found.kind == OwnFieldType::Kind::Untyped) continue;
    if (found.kind == OwnFieldType::Kind::Absent) {
      // A class field of type string | nil, or one marked optional, may be left out; any other
      // absent field is reported.
      if ((f.type.is(TypeKind::Union) && f.type.includes_nil()) || f.optional) continue;
      if (!sink(FieldMismatch{FieldMismatch::Kind::Missing, f.name, std::nullopt, std::nullopt})) return;
      continue;
    }
    const FieldInfo* own = have.fields.find(f.name);
    const ValueType* literal = literal_type_of(f.type);
    // A field without a type of its own is compared by the value written. For a wanted "left" |
    // nil, a written "right" is reported with that literal as the found type. If no written value
    // is recorded, the type comparison below decides.
    if (own && !own->ty && literal) {
      if (std::optional<ValueType> value = written_literal(data, *literal, own->value_expr)) {
        if (literals_match(*value, *literal)) continue;
        if (!sink(FieldMismatch{FieldMismatch::Kind::WrongType, f.name, f.type, std::move(*value)})) return;
        continue;
      }
    }
    // A nil value is accepted for every class field, whatever its type.
    if (found.type.is(TypeKind::Nil) || found.type.is_assignable_to(f.type) ||
        is_subtype(data, resolved, found.type, f.type))
      continue;
    if (!sink(FieldMismatch{FieldMismatch::Kind::WrongType, f.name, f.type, std::move(found.type)})) return;
  }
}

}  // namespace

OwnFieldType own_field_type(const AnalysisData& data, ResolvedTypes resolved, const TableInfo& table,
                            std::string_view name) {
  if (!table.fields.empty()) {
    // A field stored under the exact name wins, even when the name also reads as a positional
    // index.
    if (const FieldInfo* f = table.fields.find(name)) return typed(field_value_type(data, *f, resolved));
  }
  const std::optional<std::uint64_t> k = bracketed_index(name);
  if (!k) return {};
  // Positions count from 1 and items from 0: [2] in a table of two items reads items[1], while [3]
  // goes on to the table's value type.
  if (*k <= table.items.size()) return typed(expr_static_type(data, resolved, table.items[*k - 1]));
  if (!table.value_type) return {};
  // The value type answers for the remaining indexes only if the key type is unknown or admits
  // numbers; a table keyed by strings has no [3].
  if (!table.key_type || ValueType::number().is_assignable_to(*table.key_type)) return typed(table.value_type);
  return {};
}

// The result points into `type`, so the argument has to outlive it. "a" | nil gives "a", while "a"
// | "b" gives null, as there is no single literal to compare with.
const ValueType* literal_type_of(const ValueType& type) {
  if (type.is(TypeKind::NumberLiteral) || type.is_string_literal() || type.boolean_value()) return &type;
  if (!type.is(TypeKind::Union)) return nullptr;
  const ValueType* found = nullptr;
  for (const ValueType& m : type.members()) {
    if (m.is(TypeKind::Nil)) continue;
    if (found || !(m.is(TypeKind::NumberLiteral) || m.is_string_literal() || m.boolean_value())) return nullptr;
    found = &m;
  }
  return found;
}

std::vector<FieldMismatch> field_mismatches(const AnalysisData& data, ResolvedTypes resolved, TableIndex table,
                                            TableIndex class_table) {
  std::vector<FieldMismatch> out;
  // The sink always answers true, so the walk covers every class field and the list keeps the
  // class's field order.
  walk_mismatches(data, resolved, table, class_table, [&](FieldMismatch m) {
    out.push_back(std::move(m));
    return true;
  });
  return out;
}

bool has_no_field_mismatches(const AnalysisData& data, ResolvedTypes resolved, TableIndex table,
                             TableIndex class_table) {
  bool none = true;
  // The assignment itself yields false, which stops the walk at the first mismatch.
  walk_mismatches(data, resolved, table, class_table, [&](const FieldMismatch&) { return none = false; });
  return none;
}

}  // namespace orvane::engine::analysis
