// Class-table merging, a field's class table and the shared function ids of a type.
#include "engine/analysis/deferred/lookup_operations.hpp"

#include <vector>

#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::deferred {

using core::TypeKind;

// Nil is taken off before the merge and joined again after it, so the class table never ends up
// intersected with nil. With class table C, a bare table or nil gives C or nil, string or nil
// gives (string & C) or nil, and A & B gives A & B & C.
ValueType merge_with_class_table(const ValueType& type, core::TableIndex table) {
  const bool had_nil = type.includes_nil();
  const ValueType base = type.without_nil();
  const ValueType class_table = ValueType::table(table);
  ValueType merged;
  if (base.is(TypeKind::Intersection)) {
    // Extending the member list keeps the result one flat intersection; wrapping the base again
    // would nest one inside another.
    std::vector<ValueType> members(base.members().begin(), base.members().end());
    members.push_back(class_table);
    merged = ValueType::intersection(std::move(members));
  } else if (base.is_plain_table()) {
    merged = class_table;
  } else {
    merged = ValueType::intersection({base, class_table});
  }
  if (had_nil) return ValueType::union_of({std::move(merged), ValueType::nil()});
  return merged;
}

std::optional<FieldClassTable> class_table_of_field(const AnalysisData& analysis, const model::FieldInfo& field) {
  std::optional<ValueType> type = field.ty;
  if (!type) {
    const ExprId value = field.value_expr;
    // An id indexes either the store's expressions or the file's own, so each kind is checked
    // against its own list before `expr` is called. An id out of range leaves the type unset, and
    // the field then has no class table.
    const bool reachable = value.is_global() ? analysis.shared && value.position() < analysis.shared->exprs.len()
                                             : value.value() < analysis.exprs.size();
    if (reachable) {
      if (const auto* constant = analysis.expr(value).as<model::Expr::Constant>()) type = constant->type;
    }
  }
  if (!type) return std::nullopt;
  const ValueType base = type->without_nil();
  if (!base.is(TypeKind::Table)) return std::nullopt;
  const std::optional<TableIndex> id = base.table_index();
  // The file's own table ids stop here, as does a store position at or past the table count, so
  // the lookup below only gets an id the store holds.
  if (!id || !id->is_global() || !analysis.shared || id->position() >= analysis.shared->tables.len()) {
    return std::nullopt;
  }
  return FieldClassTable{analysis.table(*id).is_class, *id};
}

void collect_shared_function_ids(const ValueType& type, model::IdSet<FunctionIndex>& out) {
  switch (type.kind()) {
    case TypeKind::Function:
      // A function id of the file's own is skipped, since only store ids may enter `out`.
      if (const auto id = type.function_index(); id && id->is_global()) out.insert(*id);
      return;
    case TypeKind::Union:
    case TypeKind::Intersection:
      // Recursion is as deep as the type is nested, so each step goes through `grow_stack`. `out`
      // is shared by all levels, and an id met twice is kept once.
      for (const ValueType& m : type.members()) platform::grow_stack([&] { collect_shared_function_ids(m, out); });
      return;
    case TypeKind::FunctionSig: {
      const core::FunctionShape& shape = type.function_shape();
      for (const core::ShapeParam& p : shape.params) platform::grow_stack([&] { collect_shared_function_ids(p.ty, out); });
      for (const ValueType& r : shape.returns) platform::grow_stack([&] { collect_shared_function_ids(r, out); });
      return;
    }
    default:
      return;
  }
}

}  // namespace orvane::engine::analysis::deferred
