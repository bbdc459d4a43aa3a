// The annotation metadata rule's last pass: calls whose callee resolves to a function
// marked deprecated, named as the user wrote or declared it. Stub functions are exempt
// for files that target a classic flavor where they still exist.
#include <string>

#include "engine/analysis/class_queries.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/display_memo.hpp"
#include "engine/analysis/queries/stub_deprecation.hpp"
#include "engine/diagnostics/annotation_metadata.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/shared_exprs_by_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::Expr;
using analysis::ExprId;
using analysis::FileAnalysis;
using analysis::FunctionIndex;
using core::TypeKind;

// Through the run's display memo: the other rules ask the same callees and receivers.
using analysis::queries::expr_display_type_view;

std::string deprecated_name(const FileAnalysis& file, FunctionIndex id, const Expr::Call& call) {
  if (std::optional<std::string> holder = analysis::function_symbol_name(file, id)) return *holder;
  const auto* access = file.expr(call.callee).as<Expr::FieldAccess>();
  if (!access) return "?";
  std::optional<core::ValueType> receiver_fresh;
  const std::optional<core::ValueType>& receiver = expr_display_type_view(file, access->receiver, receiver_fresh);
  if (receiver && receiver->is(TypeKind::Table) && receiver->table_index()) {
    if (const std::optional<std::string>& table = file.table(*receiver->table_index()).name)
      return *table + (call.method_call ? ":" : ".") + access->name;
  }
  return access->name;
}

}  // namespace

void check_deprecated_calls(const FileAnalysis& file, std::vector<Diagnostic>& out) {
  const std::shared_ptr<const ExprsByKind> by_kind = exprs_by_kind(file);
  for (const analysis::ExprId call_id : by_kind->of(analysis::ExprKind::Call)) {
    const auto* call = file.expr(call_id).as<Expr::Call>();
    std::optional<core::ValueType> callee_fresh;
    const std::optional<core::ValueType>& callee = expr_display_type_view(file, call->callee, callee_fresh);
    if (!callee || !callee->is(TypeKind::Function) || !callee->function_index()) continue;
    const FunctionIndex id = *callee->function_index();
    const analysis::Function& f = file.function(id);
    if (!f.deprecated || analysis::queries::stub_deprecation_exempt(file, id)) continue;
    const std::string name = deprecated_name(file, id, *call);
    std::string message = "'" + name + "' is deprecated";
    if (f.deprecated_message) message += ": " + *f.deprecated_message;
    std::vector<RelatedInfo> related;
    if (!id.is_global() && f.def_node.node_id)
      related.push_back(RelatedInfo{"Deprecated declaration here", std::nullopt, f.def_node.start, f.def_node.end});
    push_diagnostic_with_related(codes::DEPRECATED, out, std::move(message), call->range.start, call->range.end,
                                 std::move(related));
  }
}

}  // namespace orvane::engine::diagnostics
