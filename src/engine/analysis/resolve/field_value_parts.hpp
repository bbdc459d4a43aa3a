// The parts a field's value expressions are split into: the typed pairs gathered while
// resolving them, the alternatives of `or` and same-as values, their expansion, the
// plain value list, and the small type tests the value lists use.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/resolve/field_types.hpp"

namespace orvane::engine::analysis::resolve {

// (expression, optional type) pairs in insertion order; an expression's recorded type
// is the type of its first pair.
class ValuePairs {
 public:
  void add(ExprId id, std::optional<core::ValueType> type);
  bool holds(ExprId id) const { return first_.contains(id); }
  // The recorded type's slot, nullptr when no pair holds the expression.
  const std::optional<core::ValueType>* recorded(ExprId id) const;
  std::size_t size() const { return pairs_.size(); }
  const std::pair<ExprId, std::optional<core::ValueType>>& at(std::size_t i) const { return pairs_.at(i); }

 private:
  std::vector<std::pair<ExprId, std::optional<core::ValueType>>> pairs_;
  IdMap<ExprId, std::size_t> first_;
};

// Appends the parts of a same-as value (its inner expression and the inner's parts)
// and of an `or` (each operand followed by its parts); nothing for other expressions.
void value_alternatives(const AnalysisContext& ctx, ExprId expr, std::vector<ExprId>& out);

// Appends the expressions `expr` stands for: itself when its recorded type is definite,
// else the expansions of its parts; nothing for an excluded expression.
void expand_value_expr(const AnalysisContext& ctx, ExprId expr, const ValuePairs& pairs, std::vector<ExprId>& out);

// The definition and its further values as written, excluded parts replaced.
FieldValueExprs plain_field_value_exprs(const AnalysisContext& ctx, ExprId definition,
                                        std::span<const ExprId> further, bool definition_is_nil);

// The expression evaluates to an appended-to table whose declared value type is a union
// with a member other than a table.
bool expr_has_mixed_elements(const AnalysisContext& ctx, ExprId expr);

// Any, nil, a table without id or of a bare table, a union of such, or an intersection
// with a member holding Any: a value of that type says nothing about the field.
bool type_is_uninformative(const AnalysisContext& ctx, const core::ValueType& type);

// The member-type rule's candidates without those whose recorded type is an empty table.
std::vector<ExprId> member_value_exprs_without_empty_tables(const AnalysisContext& ctx,
                                                            std::span<const ExprId> candidates,
                                                            const ValuePairs& pairs);

}  // namespace orvane::engine::analysis::resolve
