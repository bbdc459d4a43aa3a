// Small steps the return rules share.
#include "engine/analysis/resolve_call/return_helpers.hpp"

#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/type_key_text.hpp"

namespace orvane::engine::analysis::resolve_call {

using core::TypeKind;
using core::ValueType;

namespace {

// Any counts because nil adds nothing to it. For a union only the direct members are tested.
bool admits_nil_already(const ValueType& type) {
  if (type.is(TypeKind::Any) || type.is(TypeKind::Nil)) return true;
  if (!type.is(TypeKind::Union)) return false;
  for (const ValueType& m : type.members())
    if (m.is(TypeKind::Nil)) return true;
  return false;
}

// An anonymous table that carries nothing but its key and value types.
bool is_plain_anonymous_table(const TableInfo& t) {
  return !t.name && t.fields.empty() && t.parents.empty() && !t.base && !t.extends && !t.call_signature &&
         !t.builder;
}

}  // namespace

ValueType widen_with_nil(ValueType type) {
  // String becomes string or nil, and a second call returns that union unchanged.
  if (admits_nil_already(type)) return type;
  return ValueType::union_pair(std::move(type), ValueType::nil());
}

ValueType simplify_union(const AnalysisData& data, ValueType type) {
  if (!type.is(TypeKind::Union)) return type;
  // The members are moved out, so type must not be read after this line.
  std::vector<ValueType> members = std::move(type).into_members();
  std::vector<ValueType> kept;
  std::vector<std::string> kept_shapes;  // parallel to kept; empty when not a plain table
  kept.reserve(members.size());
  kept_shapes.reserve(members.size());
  for (ValueType& m : members) {
    std::string shape;
    if (const std::optional<TableIndex> id = m.table_index()) {
      const TableInfo& t = data.table(*id);
      if (is_plain_anonymous_table(t)) {
        shape = type_key_text(data, t.key_type, 0);
        // The separator keeps key and value text apart; without it "ab" with "c" and "a" with "bc"
        // would give one shape.
        shape += ':';
        shape += type_key_text(data, t.value_type, 0);
      }
    }
    bool repeated = false;
    // The first of several equal members stays and order is kept. The empty-shape test matters:
    // without it two unrelated named tables, both with no shape, would match and one would be
    // lost.
    for (std::size_t k = 0; k < kept.size() && !repeated; ++k)
      repeated = kept[k].eq(m) || (!shape.empty() && kept_shapes[k] == shape);
    if (repeated) continue;
    kept.push_back(std::move(m));
    // Pushed together with the member, so index k means the same entry in both vectors.
    kept_shapes.push_back(std::move(shape));
  }
  return ValueType::union_of(std::move(kept));
}

bool is_user_function(const AnalysisData& data, FunctionIndex function) {
  if (!function.is_global()) return true;
  // The end position is exclusive: with an end of 500, function 499 is a stub and 500 is a user
  // function. Without shared data a global function is not a user's.
  return data.shared && function.position() >= data.shared->stub_functions_end;
}

}  // namespace orvane::engine::analysis::resolve_call
