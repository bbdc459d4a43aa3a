// Only a callee typed as one known function is judged; a union may hold a function whose
// results are free to drop.
#include "engine/diagnostics/discard_returns.hpp"

#include <string>

#include "engine/analysis/class_queries.hpp"
#include "engine/analysis/queries/display_memo.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/return_statements.hpp"
#include "engine/diagnostics/shared_exprs_by_kind.hpp"

namespace orvane::engine::diagnostics {

void DiscardReturns::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& /*tree*/,
                                std::vector<Diagnostic>& out) const {
  const std::shared_ptr<const ExprsByKind> by_kind = exprs_by_kind(file);
  for (const analysis::ExprId id : by_kind->of(analysis::ExprKind::Call)) {
    const auto* call = file.expr(id).as<analysis::Expr::Call>();
    // A call counts only when it stands as a statement, and only through its expression for result
    // 0. Expressions with another result index are passed over, so one call is not judged again
    // for its later results.
    if (call->result_index != 0 || !call->as_statement) continue;
    std::optional<core::ValueType> fresh;
    const std::optional<analysis::FunctionIndex> callee =
        named_function(analysis::queries::expr_display_type_view(file, call->callee, fresh));
    // An empty callee means the type is not one known function. It has to be tested first, because
    // `*callee` is used to look the function up.
    if (!callee || !file.function(*callee).nodiscard) continue;
    // A function without a symbol name is still reported, as '?'.
    const std::string name = analysis::function_symbol_name(file, *callee).value_or("?");
    push_diagnostic(codes::DISCARD_RETURNS, out, "return value of '" + name + "' must be used", call->range.start,
                    call->range.end);
  }
}

const DiagnosticRule& rule_discard_returns() {
  static const DiscardReturns rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
