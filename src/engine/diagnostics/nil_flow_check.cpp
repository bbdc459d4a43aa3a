// Possibly-nil types and the flow check of the nil rules.
#include "engine/diagnostics/nil_flow_check.hpp"

#include <algorithm>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/display_memo.hpp"
#include "engine/analysis/scope_locator.hpp"

namespace orvane::engine::diagnostics {

// Answers the two questions behind a nil diagnostic: whether an expression's display type admits
// nil, looking one union level deep, and whether the flow state at a position leaves that open.
// The two answers are independent, so a caller needs both before it reports.
bool type_is_possibly_nil(const core::ValueType& type) {
  if (type.is(core::TypeKind::Nil)) return true;
  if (!type.is(core::TypeKind::Union)) return false;
  return std::any_of(type.members().begin(), type.members().end(),
                     [](const core::ValueType& m) { return m.is(core::TypeKind::Nil); });
}

std::optional<core::ValueType> possibly_nil_display_type(const analysis::FileAnalysis& file, analysis::ExprId expr) {
  std::optional<core::ValueType> fresh;
  const std::optional<core::ValueType>& type = analysis::queries::expr_display_type_view(file, expr, fresh);
  // Returned by value, so the result does not depend on the local fresh; an expression without a
  // display type yields none.
  if (type && type_is_possibly_nil(*type)) return type;
  return std::nullopt;
}

bool flow_check_passes(const analysis::FileAnalysis& file, analysis::ExprId expr, analysis::TextSize position) {
  const std::optional<analysis::ScopeIndex> scope = analysis::innermost_scope_at(file, position);
  // Without a scope the check fails and the caller stays silent; testing scope first also keeps
  // *scope from being read when empty.
  return scope && analysis::nil_check_state(file, expr, *scope, position) == 0;
}

}  // namespace orvane::engine::diagnostics
