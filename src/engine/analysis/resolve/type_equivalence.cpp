// Type equivalence and structural compatibility.
#include "engine/analysis/resolve/type_equivalence.hpp"

#include <utility>
#include <vector>

#include "engine/analysis/resolve/resolve_expr.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::resolve {

using core::TypeKind;
using core::ValueType;

namespace {

// Made from a type annotation rather than from source code.
bool is_synthetic(const Function& f) {
  return f.def_node.start == 0 && f.def_node.end == 2 && !f.def_node.node_id;
}

// Keeps references to the data and the callback, so an object may not outlive the call that built
// it. `depth` counts nesting: it goes up by one wherever two inner types are compared through
// `pair` or `covered`.
class Structural {
 public:
  Structural(const AnalysisData& data, const ExprTypeOf& expr_type) : data_(data), expr_type_(expr_type) {}

  // Dispatches on the kind of `a` alone and does not test equality. Two equal plain types such as
  // `number` give false here, as do two `function` types without a record, which is why `pair` and
  // `covered` try `==` first.
  bool compatible(const ValueType& a, const ValueType& b, std::uint32_t depth) const {
    switch (a.kind()) {
      case TypeKind::Function: return a.function_index() && functions(a, b, depth);
      case TypeKind::Table: return a.table_index() && tables(a, b, depth);
      case TypeKind::Union:
      case TypeKind::Intersection: return member_sets(a, b, depth);
      default: return false;
    }
  }

 private:
  // Two absent types match and one absent type does not. The inner comparison may recurse deeply,
  // so it runs under grow_stack.
  bool pair(const std::optional<ValueType>& p, const std::optional<ValueType>& q, std::uint32_t depth) const {
    if (!p || !q) return !p && !q;
    return *p == *q || platform::grow_stack([&] { return compatible(*p, *q, depth + 1); });
  }

  bool functions(const ValueType& a, const ValueType& b, std::uint32_t depth) const {
    // A depth equal to the limit is still compared; one past it gives false. Types that keep
    // nesting therefore end as incompatible instead of recursing without end.
    if (!b.is(TypeKind::Function) || !b.function_index() || depth > STRUCTURAL_DEPTH_LIMIT) return false;
    const FunctionIndex fa = *a.function_index();
    const FunctionIndex fb = *b.function_index();
    if (fa.is_global() || fb.is_global()) return false;
    const Function& x = data_.function(fa);
    const Function& y = data_.function(fb);
    // The sizes must agree before the loops below, which index the lists of `y` with positions
    // taken from `x`. One parameter against two ends here, without looking at any type.
    if (!is_synthetic(x) || !is_synthetic(y) || x.args.size() != y.args.size() ||
        x.return_annotations.size() != y.return_annotations.size() || x.is_vararg != y.is_vararg) {
      return false;
    }
    for (std::size_t i = 0; i < x.args.size(); ++i) {
      // A parameter's type is what version 0 of its symbol resolved to. A parameter without a type
      // matches only another one without a type.
      const std::optional<ValueType>& p = data_.version(x.args[i], 0).resolved;
      const std::optional<ValueType>& q = data_.version(y.args[i], 0).resolved;
      if (!pair(p, q, depth)) return false;
    }
    for (std::size_t i = 0; i < x.return_annotations.size(); ++i) {
      if (!pair(x.return_annotations[i], y.return_annotations[i], depth)) return false;
    }
    return true;
  }

  bool tables(const ValueType& a, const ValueType& b, std::uint32_t depth) const {
    const std::optional<TableIndex> tb = b.table_index();
    if (!tb) return false;
    const TableIndex ta = *a.table_index();
    // The same table matches itself at any depth, so this comes before the limit test.
    if (ta == *tb) return true;
    if (depth > STRUCTURAL_DEPTH_LIMIT) return false;
    const TableInfo& x = data_.table(ta);
    const TableInfo& y = data_.table(*tb);
    // Only unnamed tables are compared by content; a name on either side fails unless the index
    // was the same. Equal field counts let the loop below check names in one direction: for {a, b}
    // against {a, c} the counts agree, but `b` is missing.
    if (x.name || y.name || x.fields.size() != y.fields.size()) return false;
    for (const auto& [name, field] : x.fields) {
      if (!y.fields.contains(name)) return false;
    }
    if (!pair(x.key_type, y.key_type, depth) || !pair(x.value_type, y.value_type, depth)) return false;
    // Resolving may append records and fields: the value ids are taken first.
    std::vector<std::pair<ExprId, ExprId>> values;
    values.reserve(x.fields.size());
    // The result of `find` is dereferenced without a test and relies on the name check above.
    for (const auto& [name, field] : x.fields) values.emplace_back(field.value_expr, y.fields.find(name)->value_expr);
    for (const auto& [left, right] : values) {
      // Two fields that both resolve to no type count as a match.
      if (!pair(expr_type_(left), expr_type_(right), depth)) return false;
    }
    return true;
  }

  bool member_sets(const ValueType& a, const ValueType& b, std::uint32_t depth) const {
    if (depth > STRUCTURAL_DEPTH_LIMIT || b.kind() != a.kind() || b.members().size() != a.members().size()) {
      return false;
    }
    // Both directions are needed even with equal counts. If A1 and A2 are compatible with each
    // other, {A1, A2} is covered by {A1, B}, yet B has no partner on the way back.
    return covered(a, b, depth) && covered(b, a, depth);
  }

  // Every member of `from` is equal or compatible with some member of `to`.
  bool covered(const ValueType& from, const ValueType& to, std::uint32_t depth) const {
    // The matching is not one to one: the same member of `to` may serve several members of `from`.
    for (const ValueType& m : from.members()) {
      bool found = false;
      for (const ValueType& n : to.members()) {
        if (m == n || platform::grow_stack([&] { return compatible(m, n, depth + 1); })) {
          found = true;
          break;
        }
      }
      if (!found) return false;
    }
    return true;
  }

  const AnalysisData& data_;
  const ExprTypeOf& expr_type_;
};

}  // namespace

// Compares tables by name, value type and key type, and never looks at their fields. The caller's
// depth is raised on entry, so a call with depth 0 compares at depth 1.
bool types_equivalent(const AnalysisData& data, const ValueType& a, const ValueType& b, std::uint32_t depth) {
  ++depth;
  const ValueType* x = &a;
  const ValueType* y = &b;
  // Key types continue the same comparison one level deeper, without recursion.
  for (;;) {
    // Equality comes before the depth test, so equal types still match at the limit. Unequal types
    // go on only if both carry a table index.
    if (*x == *y) return true;
    const std::optional<TableIndex> tx = x->table_index();
    const std::optional<TableIndex> ty = y->table_index();
    if (depth >= EQUIVALENCE_DEPTH_LIMIT || !tx || !ty) return false;
    const TableInfo& p = data.table(*tx);
    const TableInfo& q = data.table(*ty);
    if (p.name != q.name) return false;
    if (p.value_type.has_value() != q.value_type.has_value()) return false;
    // Passes the depth already reached; the callee adds one itself, so value types sit at the same
    // level as the key types handled by the loop.
    if (p.value_type &&
        !platform::grow_stack([&] { return types_equivalent(data, *p.value_type, *q.value_type, depth); })) {
      return false;
    }
    // Names and value types agree by now. Two unnamed tables with neither key nor value types are
    // therefore equivalent whatever fields they hold.
    if (!p.key_type && !q.key_type) return true;
    if (!p.key_type || !q.key_type) return false;
    ++depth;
    x = &*p.key_type;
    y = &*q.key_type;
  }
}

bool types_structurally_compatible(const AnalysisData& data, const ValueType& a, const ValueType& b,
                                   std::uint32_t depth, const ExprTypeOf& expr_type) {
  return Structural(data, expr_type).compatible(a, b, depth);
}

bool types_structurally_compatible(AnalysisContext& ctx, const ValueType& a, const ValueType& b,
                                   std::uint32_t depth) {
  // The context goes in twice: as read-only data, and inside this callback, which resolves field
  // values on demand and may append records while the comparison runs.
  const ExprTypeOf resolved = [&ctx](ExprId id) { return resolve_expr(ctx, id); };
  return types_structurally_compatible(ctx, a, b, depth, resolved);
}

}  // namespace orvane::engine::analysis::resolve
