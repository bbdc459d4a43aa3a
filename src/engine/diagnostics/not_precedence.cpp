// The not-precedence syntax rule.
#include "engine/diagnostics/not_precedence.hpp"

#include <optional>
#include <string>

#include "engine/diagnostics/code_table.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::diagnostics {

namespace {

using syntax::Operator;

// Flags comparisons such as `not a == b`, where the `not` negates only the left operand.
// check_node narrows a binary expression step by step, from its operator to its first operand to
// its full operand list, and pushes one diagnostic over the whole expression. comparison_text is
// both the filter and the source of the message text: null means the operator is no comparison.
const char* comparison_text(Operator op) {
  switch (op) {
    case Operator::Less: return "<";
    case Operator::Greater: return ">";
    case Operator::LessEqual: return "<=";
    case Operator::GreaterEqual: return ">=";
    case Operator::NotEqual: return "~=";
    case Operator::Equal: return "==";
    default: return nullptr;
  }
}

// The kind is tested first, so the operator is read only from unary nodes; another unary operator,
// such as a minus, gives false.
bool is_not_expression(const syntax::AstExpr& expr) {
  return expr.kind() == syntax::AstExpr::Kind::Unary && expr.node().unary_operator() == Operator::Not;
}

}  // namespace

void NotPrecedence::check_node(const syntax::SyntaxTree& tree, std::uint32_t node, const analysis::FileAnalysis&,
                               std::vector<Diagnostic>& out) const {
  const syntax::SyntaxNode n(&tree, node);
  if (n.kind() != syntax::SyntaxKind::BinaryExpression) return;
  const std::optional<Operator> op = n.binary_operator();
  // A missing operator and a non-comparison such as `+` both end as null, so one test drops both.
  const char* text = op ? comparison_text(*op) : nullptr;
  if (text == nullptr) return;
  // Most comparisons do not start with `not`: the first operand decides before the list is made.
  const std::optional<syntax::AstExpr> left = n.first_child_expression();
  if (!left || !is_not_expression(*left)) return;
  const std::vector<syntax::AstExpr> operands = n.child_expressions();
  // Exactly two operands are required, which also makes `operands[1]` below valid to read.
  if (operands.size() != 2 || !is_not_expression(operands[0])) return;
  // Two negations compared for (in)equality say what they mean.
  if ((*op == Operator::Equal || *op == Operator::NotEqual) && is_not_expression(operands[1])) return;
  // Ordering operators have no exemption for a second `not`: `not a < not b` still gets here, `not
  // a == not b` does not.
  const std::optional<syntax::TextRange> range = n.text_range();
  if (!range) return;
  push_diagnostic(codes::NOT_PRECEDENCE, out,
                  std::string("'not' binds tighter than '") + text +
                      "' \u2014 the 'not' applies only to the LHS, not the whole comparison. Add parentheses to "
                      "clarify intent.",
                  range->start, range->end);
}

std::span<const syntax::SyntaxKind> NotPrecedence::node_kinds() const {
  // Static storage keeps the array alive after the return, since the span only points at it.
  static constexpr syntax::SyntaxKind kKinds[] = {
    syntax::SyntaxKind::BinaryExpression,
  };
  return kKinds;
}

const DiagnosticRule& rule_not_precedence() {
  static const NotPrecedence rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
