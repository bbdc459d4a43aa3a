// Small helpers over value types and table records.
#include "engine/analysis/type_helpers.hpp"

namespace orvane::engine::analysis {

using core::TypeKind;
using core::ValueType;

// Small queries over types and table records that leave the analysis data unchanged: they pick
// table ids out of types, recognise function-only and Any-like types, and read an expression's
// type without resolving it. They differ in how deep they look, as some peel wrappers, some check
// only direct members, and type_tables recurses through unions.
std::optional<ValueType> union_of_narrowed_members(std::vector<ValueType> members) {
  if (members.empty()) return std::nullopt;
  if (members.size() == 1) return std::move(members.front());
  return ValueType::union_of(std::move(members));
}

std::optional<TableIndex> type_table_id(const ValueType& type) {
  // Nested wrappers are peeled one at a time until another kind remains, and that type's own index
  // is the answer.
  const ValueType* t = &type;
  while (t->is(TypeKind::Secret) || t->is(TypeKind::CaseInsensitive) || t->is(TypeKind::OpaqueAlias)) t = &t->inner();
  return t->table_index();
}

// The first member with an id wins: for tables A and B, A | B gives A and nil | B gives B. Unlike
// type_table_id, this does not peel wrappers here.
std::optional<TableIndex> first_table_id_of_type(const ValueType& type) {
  if (type.is(TypeKind::Table)) return type.table_index();
  if (type.is(TypeKind::Union)) {
    for (const ValueType& m : type.members())
      if (auto id = m.table_index()) return id;
  }
  return std::nullopt;
}

namespace {

bool is_function_type(const ValueType& t) { return t.is(TypeKind::Function) || t.is(TypeKind::FunctionSig); }

}  // namespace

bool is_function_only_type(const ValueType& type) {
  if (is_function_type(type)) return true;
  // The loop below would accept a union without members, so that case is refused first.
  if (!type.is(TypeKind::Union) || type.members().empty()) return false;
  for (const ValueType& m : type.members())
    if (!is_function_type(m)) return false;
  return true;
}

// One member containing Any is enough, in a union as well as in an intersection.
bool is_anyish(const ValueType& type) {
  if (type.is(TypeKind::Any)) return true;
  if (!type.is(TypeKind::Union) && !type.is(TypeKind::Intersection)) return false;
  for (const ValueType& m : type.members())
    if (m.contains_any()) return true;
  return false;
}

// Holds when the type says nothing definite: nil joined with an unnamed, empty table passes, and
// adding string to that union makes it fail.
bool type_tables(const AnalysisData& data, const ValueType& type) {
  switch (type.kind()) {
    case TypeKind::Any:
    case TypeKind::Nil: return true;
    case TypeKind::Table: {
      const std::optional<TableIndex> id = type.table_index();
      if (!id) return true;
      const TableInfo& t = data.table(*id);
      // A name, a field, an element type, a parent, a base or the marker flag is each enough to
      // make the table count as known.
      return !t.name && t.fields.empty() && !t.key_type && !t.value_type && t.parents.empty() && !t.base &&
             !t.marker_flag;
    }
    case TypeKind::Union:
      for (const ValueType& m : type.members())
        if (!type_tables(data, m)) return false;
      return true;
    case TypeKind::Intersection:
      for (const ValueType& m : type.members())
        if (m.contains_any()) return true;
      // Without Any the intersection fails, even if each member would pass on its own.
      return false;
    default: return false;
  }
}

std::optional<ValueType> table_type_of(const AnalysisData& data, const ValueType& type) {
  const std::optional<TableIndex> id = type.table_index();
  if (!id) return std::nullopt;
  const TableInfo& t = data.table(*id);
  // Both the table and its first parent must be named. With parents P and Q the result is P, and
  // if P has no name, Q is not tried.
  if (!t.name || t.parents.empty()) return std::nullopt;
  const TableIndex parent = t.parents.front();
  if (!data.table(parent).name) return std::nullopt;
  return ValueType::table(parent);
}

std::optional<ValueType> expr_static_type(const AnalysisData& data, ResolvedTypes resolved, ExprId expr) {
  const Expr& e = data.expr(expr);
  // Constants, function literals and table constructors carry their type in the expression, so
  // they answer before `resolved` is consulted.
  if (const auto* c = e.as<Expr::Constant>()) return c->type;
  if (const auto* f = e.as<Expr::FunctionLiteral>()) return ValueType::function(f->function);
  if (const auto* t = e.as<Expr::TableConstructor>()) return ValueType::table(t->table);
  // `resolved` is indexed by the file's own expression ids. A store expression, or an id past the
  // end, has no slot there and gives nullopt.
  if (expr.is_global() || expr.value() >= resolved.size()) return std::nullopt;
  return resolved[expr.value()];
}

// The kind comes straight from the table record; it is the field that table_is_blank compares with
// TABLE_NOT_ENUM.
std::uint8_t AnalysisNarrowContext::table_enum_kind(TableIndex table) const { return data_.table(table).kind; }

}  // namespace orvane::engine::analysis
