// Shared pieces of the return checks.
#include "engine/diagnostics/return_statements.hpp"

#include <algorithm>

#include "engine/analysis/queries/display.hpp"

namespace orvane::engine::diagnostics {

using core::TypeKind;

// No list and a list without expressions give the same empty result, so callers must test for it
// before indexing.
std::vector<syntax::AstExpr> statement_expressions(const syntax::SyntaxNode& node) {
  const std::optional<syntax::SyntaxNode> list = node.call_arguments();
  if (!list) return {};
  return list->child_expressions();
}

// Looks at the union's direct members only; a nil deeper inside a member's own type does not
// count.
bool admits_nil(const core::ValueType& type) {
  if (type.is(TypeKind::Nil)) return true;
  if (!type.is(TypeKind::Union)) return false;
  return std::any_of(type.members().begin(), type.members().end(),
                     [](const core::ValueType& m) { return m.is(TypeKind::Nil); });
}

// Through the run's display memo: callees of chained calls are asked link by link.
std::optional<core::ValueType> expr_display_type(const analysis::FileAnalysis& file, analysis::ExprId expr) {
  return analysis::queries::expr_display_type(file, expr);
}

std::optional<syntax::SyntaxNode> recorded_node(const syntax::SyntaxTree& tree,
                                                const std::optional<core::NodeId>& node) {
  // Node ids are indexes into `tree.nodes()`: with 10 nodes, ids 0 to 9 are accepted and 10 is
  // refused. The test runs on the full value, before the cast to 32 bits could shorten it.
  if (!node || node->value() >= tree.nodes().size()) return std::nullopt;
  return syntax::SyntaxNode(&tree, static_cast<std::uint32_t>(node->value()));
}

std::optional<analysis::FunctionIndex> named_function(const std::optional<core::ValueType>& type) {
  // The kind is tested before `function_index` is read, so a missing type and a union of functions
  // both give none.
  if (!type || !type->is(TypeKind::Function)) return std::nullopt;
  return type->function_index();
}

}  // namespace orvane::engine::diagnostics
