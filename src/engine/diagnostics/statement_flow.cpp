// The statement-flow syntax rule.
#include "engine/diagnostics/statement_flow.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <vector>
#include <optional>
#include <string>
#include <string_view>

#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/path_segment_count.hpp"
#include "engine/diagnostics/ast_kinds.hpp"
#include "syntax/ast.hpp"
#include "syntax/tree_accessors.hpp"

namespace orvane::engine::diagnostics {

namespace {

using syntax::AstExpr;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

struct Range {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

Range range_of(const SyntaxNode& node) {
  const std::optional<syntax::TextRange> range = node.text_range();
  if (!range) return {};
  return {range->start, range->end};
}

void report_at(const DiagnosticCode& code, std::vector<Diagnostic>& out, std::string message, const SyntaxNode& at) {
  const Range range = range_of(at);
  push_diagnostic(code, out, std::move(message), range.start, range.end);
}

// No statement, no `break` and no comment among the direct children: `break` is a token,
// but a block holding it leaves the loop, which is what the block is there for.
bool block_is_empty(const SyntaxNode& block) {
  for (const syntax::SyntaxElement child : block.children()) {
    if (child.is_token() ? child.kind() == SyntaxKind::Comment || child.kind() == SyntaxKind::BreakKeyword
                         : is_statement_kind(child.kind()))
      return false;
  }
  return true;
}

// One pass over the block's children; the reports keep their order: the code after a
// `break`, then each statement after a `return`, then a redundant final `return`.
void check_block(const SyntaxNode& block, std::vector<Diagnostic>& out) {
  // The children read from the tree's entries: every block of the file comes here.
  const syntax::SyntaxTree& tree = block.tree();
  const syntax::NodeRecord& record = tree.node_record(block.index());
  const syntax::ChildEntry* entry = tree.children().data() + record.children_start;
  const syntax::ChildEntry* const end = entry + record.children_len;
  bool after_break = false;
  std::optional<std::uint32_t> after_break_statement;
  std::uint32_t last = 0;
  bool last_returns = false;
  // Statements after a return are rare: most blocks never fill the list.
  std::vector<std::uint32_t> after_return;
  for (; entry != end; ++entry) {
    const std::uint32_t index = entry->index();
    if (entry->is_token()) {
      if (tree.token_kind(index) == SyntaxKind::BreakKeyword) after_break = true;
      continue;
    }
    const SyntaxKind kind = tree.node_kind(index);
    if (!is_statement_kind(kind)) continue;
    if (after_break && !after_break_statement) after_break_statement = index;
    if (last_returns) after_return.push_back(index);
    last = index;
    last_returns = kind == SyntaxKind::ReturnStatement;
  }
  if (after_break_statement)
    report_at(codes::CODE_AFTER_BREAK, out, "unreachable code after break statement",
              SyntaxNode(&tree, *after_break_statement));
  for (const std::uint32_t index : after_return)
    report_at(codes::UNREACHABLE_CODE, out, "unreachable code after return statement", SyntaxNode(&tree, index));
  if (!last_returns) return;
  const SyntaxNode final_return(&tree, last);
  const std::optional<SyntaxNode> values = final_return.call_arguments();
  if (values && values->first_child_expression()) return;
  const std::optional<SyntaxNode> parent = block.parent();
  if (parent && parent->kind() == SyntaxKind::FunctionDefinition)
    report_at(codes::REDUNDANT_RETURN, out, "redundant return statement at end of function", final_return);
}

void check_loop_body(const SyntaxNode& loop, std::vector<Diagnostic>& out) {
  const std::optional<SyntaxNode> body = loop.block();
  if (body && block_is_empty(*body)) report_at(codes::EMPTY_BLOCK, out, "empty block", loop);
}

// A number literal whose whole text reads as a floating-point number, or its negation;
// hexadecimal literals do not read and have no value.
std::optional<double> number_value(const AstExpr& expr) {
  if (expr.kind() == AstExpr::Kind::Unary) {
    if (expr.node().unary_operator() != syntax::Operator::Sub) return std::nullopt;
    const std::optional<AstExpr> operand = expr.node().first_child_expression();
    if (!operand || operand->kind() != AstExpr::Kind::Literal) return std::nullopt;
    const std::optional<double> value = number_value(*operand);
    if (!value) return std::nullopt;
    return -*value;
  }
  if (expr.kind() != AstExpr::Kind::Literal) return std::nullopt;
  const std::optional<syntax::SyntaxToken> token = expr.node().child_token_of_kind(SyntaxKind::Number);
  if (!token) return std::nullopt;
  const std::string_view text = token->text();
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Shortest text that reads back to the same value, never with an exponent or a ".0".
std::string bound_text(double value) {
  char buffer[400];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (error != std::errc()) return std::to_string(value);
  return std::string(buffer, end);
}

void check_count_loop(const SyntaxNode& loop, std::vector<Diagnostic>& out) {
  check_loop_body(loop, out);
  const std::optional<SyntaxNode> list = loop.call_arguments();
  if (!list) return;
  // The first three bounds are read in place, and the rest only counted.
  std::array<std::optional<AstExpr>, 3> bounds;
  std::size_t bound_count = 0;
  for (const syntax::SyntaxElement e : list->children()) {
    if (!e.is_node() || !is_expression_kind(e.kind())) continue;
    if (bound_count < bounds.size()) bounds[bound_count] = AstExpr::cast(e.as_node());
    ++bound_count;
  }
  if (bound_count < 2) return;
  const std::optional<double> start = number_value(*bounds[0]);
  const std::optional<double> end = number_value(*bounds[1]);
  if (!start || !end) return;
  const bool explicit_step = bound_count > 2;
  double step = 1;
  if (explicit_step) {
    const std::optional<double> value = number_value(*bounds[2]);
    if (!value) return;
    step = *value;
  }
  // The bounds' text is made only for a report: most counted loops run.
  const auto from = [&] { return "loop from " + bound_text(*start) + " to " + bound_text(*end); };
  if (step == 0) {
    report_at(codes::COUNT_DOWN_LOOP, out, from() + " with step 0 will loop forever", loop);
  } else if ((*start > *end && step > 0) || (*start < *end && step < 0)) {
    report_at(codes::COUNT_DOWN_LOOP, out,
              explicit_step ? from() + " with step " + bound_text(step) + " will not execute"
                            : from() + " will not execute (implicit step is 1; use -1)",
              loop);
  }
}

void check_assignment_statement(const SyntaxNode& statement, std::vector<Diagnostic>& out) {
  std::size_t targets = 0;
  if (statement.kind() == SyntaxKind::AssignStatement) {
    const std::optional<SyntaxNode> variables = statement.variable_list();
    if (!variables) return;
    targets = var_child_count(*variables);
  } else {
    const std::optional<SyntaxNode> names = statement.name_list();
    if (!names) return;
    targets = name_count(*names);
  }
  const std::optional<SyntaxNode> list = statement.call_arguments();
  if (!list) return;
  // The values counted in place: their number, the last one's kind and the first one past
  // the targets.
  // Read from the tree's entries: every assignment of the file comes here.
  const syntax::SyntaxTree& tree = statement.tree();
  const syntax::NodeRecord& record = tree.node_record(list->index());
  const syntax::ChildEntry* entry = tree.children().data() + record.children_start;
  const syntax::ChildEntry* const end = entry + record.children_len;
  std::size_t count = 0;
  std::uint32_t last = 0;
  SyntaxKind last_kind = SyntaxKind::Invalid;
  std::uint32_t first_extra = 0;
  for (; entry != end; ++entry) {
    if (entry->is_token()) continue;
    const std::uint32_t index = entry->index();
    const SyntaxKind kind = tree.node_kind(index);
    if (!is_expression_kind(kind)) continue;
    if (count == targets) first_extra = index;
    ++count;
    last = index;
    last_kind = kind;
  }
  if (count == 0) return;
  // A call or `...` last may yield any number of values.
  if (last_kind == SyntaxKind::FunctionCall || last_kind == SyntaxKind::MethodCall) return;
  if (last_kind == SyntaxKind::Literal && syntax::literal_expr_kind(SyntaxNode(&tree, last)) == AstExpr::Kind::VarArgs)
    return;
  if (count == targets) return;
  const std::string v = std::to_string(count);
  const std::string t = std::to_string(targets);
  if (count > targets) {
    report_at(codes::REDUNDANT_VALUE, out, v + " value(s) assigned to " + t + " variable(s)",
              SyntaxNode(&tree, first_extra));
  } else {
    report_at(codes::UNBALANCED_ASSIGNMENTS, out, t + " variable(s) but only " + v + " value(s)", statement);
  }
}

// Out of line: inlined into the node check, it cost the block check, which every block
// passes, more than the call costs the few if chains.
[[gnu::noinline]] void check_if_chain(const SyntaxNode& chain, std::vector<Diagnostic>& out) {
  // The branches read in place, in order, rather than listed first.
  for (const syntax::SyntaxElement child : chain.children()) {
    if (!child.is_node() || child.kind() != SyntaxKind::IfBranch) continue;
    const SyntaxNode branch = child.as_node();
    const std::optional<SyntaxNode> body = branch.block();
    if (body && block_is_empty(*body)) report_at(codes::EMPTY_BLOCK, out, "empty block", branch);
  }
  const std::optional<SyntaxNode> otherwise = chain.else_branch();
  if (!otherwise) return;
  const std::optional<SyntaxNode> body = otherwise->block();
  if (body && block_is_empty(*body)) report_at(codes::EMPTY_BLOCK, out, "empty block", *otherwise);
}

}  // namespace

void StatementFlow::check_node(const syntax::SyntaxTree& tree, std::uint32_t node, const analysis::FileAnalysis&,
                               std::vector<Diagnostic>& out) const {
  const SyntaxNode n(&tree, node);
  switch (n.kind()) {
    case SyntaxKind::Block: check_block(n, out); break;
    case SyntaxKind::WhileLoop:
    case SyntaxKind::RepeatUntilLoop:
    case SyntaxKind::ForInLoop: check_loop_body(n, out); break;
    case SyntaxKind::ForCountLoop: check_count_loop(n, out); break;
    case SyntaxKind::AssignStatement:
    case SyntaxKind::LocalAssignStatement: check_assignment_statement(n, out); break;
    case SyntaxKind::IfChain: check_if_chain(n, out); break;
    default: break;
  }
}

std::span<const syntax::SyntaxKind> StatementFlow::node_kinds() const {
  static constexpr syntax::SyntaxKind kKinds[] = {
    syntax::SyntaxKind::Block,
    syntax::SyntaxKind::WhileLoop,
    syntax::SyntaxKind::RepeatUntilLoop,
    syntax::SyntaxKind::ForInLoop,
    syntax::SyntaxKind::ForCountLoop,
    syntax::SyntaxKind::AssignStatement,
    syntax::SyntaxKind::LocalAssignStatement,
    syntax::SyntaxKind::IfChain,
  };
  return kKinds;
}

const DiagnosticRule& rule_statement_flow() {
  static const StatementFlow rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
