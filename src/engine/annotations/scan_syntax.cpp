// Small read-only questions the declaration scans ask of the syntax tree.
#include "engine/annotations/scan_syntax.hpp"

#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/name_paths.hpp"
#include "engine/annotations/node_reads.hpp"
#include "engine/annotations/tree_walks.hpp"
#include "engine/annotations/value_recognisers.hpp"

namespace orvane::engine::annotations {

using syntax::AstExpr;
using syntax::Operator;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

// Answers narrow questions about single syntax nodes by reading their children or climbing their
// parents, without changing the tree. The pieces build on one another: is_member_definition_named
// tries the assignment form through single_assignment_target_path and then the table form through
// field_key_value, while both call_string_arguments overloads share one argument check and differ
// only in how the callee is judged. A "no" comes back as nullopt, false or an empty vector. Where
// two nodes must be the same, their text ranges are compared.
std::optional<FieldKeyValue> field_key_value(const SyntaxNode& field) {
  syntax::FieldParts parts = syntax::Field::parts(field);
  if (parts.kind == syntax::FieldParts::Kind::Positional) return std::nullopt;
  if (parts.kind == syntax::FieldParts::Kind::Named) {
    syntax::TextRange range = field.text_range().value_or(syntax::TextRange{0, 0});
    // The Name token narrows the range to the key alone; without one, the range of the whole field
    // stands.
    if (auto name = field.child_token_of_kind(SyntaxKind::Name)) range = name->text_range();
    return FieldKeyValue{*parts.value, std::move(parts.key), range};
  }
  auto key = field.bracket_string_key();
  if (!key) return std::nullopt;
  // The first expression child is the key and the second the value. For `["a"] = 1`, `"a"` is kept
  // in key_expr, then `1` is returned together with the range of `"a"`, quotes included.
  std::optional<AstExpr> key_expr;
  for (syntax::SyntaxElement e : field.children()) {
    if (!e.is_node()) continue;
    auto expr = AstExpr::cast(e.as_node());
    if (!expr) continue;
    if (!key_expr) {
      key_expr = expr;
      continue;
    }
    return FieldKeyValue{*expr, std::move(*key), key_expr->node().text_range().value_or(syntax::TextRange{0, 0})};
  }
  // Reached when the field holds fewer than two expressions, so a bracket key without a value
  // gives no split.
  return std::nullopt;
}

std::vector<std::string> declared_local_names(const SyntaxNode& node) {
  std::vector<std::string> out;
  for_each_declared_local_name(node, [&](std::string_view name) { out.emplace_back(name); });
  return out;
}

std::vector<std::string_view> plain_name_targets(const SyntaxNode& variable_list) {
  std::vector<std::string_view> out;
  for (const SyntaxNode& target : variable_list.var_children()) {
    // Other targets are skipped, so positions in the result are not target positions: `a, b.c, d =
    // ...` gives `a` and `d`.
    if (auto name = plain_name_of_target(target)) out.push_back(*name);
  }
  return out;
}

std::optional<std::vector<std::string>> single_assignment_target_path(const SyntaxNode& value) {
  auto statement = sole_value_statement(value);
  if (!statement || statement->kind() != syntax::Statement::Kind::Assign) return std::nullopt;
  auto variables = statement->node().variable_list();
  if (!variables) return std::nullopt;
  std::vector<SyntaxNode> targets = variables->var_children();
  if (targets.size() != 1) return std::nullopt;
  const SyntaxNode& target = targets[0];
  if (target.access_base_is_expression()) return std::nullopt;
  // `t[k]` has no key known from the text and is refused, while `t["k"]` goes on to its static
  // path.
  if (target.kind() == SyntaxKind::BracketAccess && !target.bracket_string_key()) return std::nullopt;
  return static_path_strings(target);
}

bool is_and_guarded_value(const SyntaxNode& value) {
  // Climbs as long as the value is the right operand. In `a or b and v`, `v` sits right of the
  // `and`, so the answer is true. In `a and b or v`, it sits right of the `or`, the climb moves to
  // the whole expression, and without a further logical parent the answer is false.
  SyntaxNode current = value;
  while (true) {
    auto parent = current.parent();
    if (!parent || parent->kind() != SyntaxKind::BinaryExpression) return false;
    const auto op = parent->binary_operator();
    if (op != Operator::Or && op != Operator::And) return false;
    const std::optional<AstExpr> right = child_expression_at(*parent, 1);
    // The two operands cover different text, so an equal range proves that the climb came from the
    // right one.
    if (!right || right->node().text_range() != current.text_range()) return false;
    if (op == Operator::And) return true;
    current = *parent;
  }
}

bool is_member_definition_named(const SyntaxNode& node, std::string_view name) {
  // Two segments are the minimum, so a bare `name = node` is no member definition.
  if (auto path = single_assignment_target_path(node); path && path->size() >= 2 && path->back() == name) return true;
  auto parent = node.parent();
  if (!parent || parent->kind() != SyntaxKind::Field) return false;
  auto split = field_key_value(*parent);
  // The range test matters because the key literal of `["name"] = v` is a child of the same field
  // and must not pass for its value.
  return split && split->key == name && split->value.node().text_range() == node.text_range();
}

namespace {

// Whether the argument is a string literal; its content (escapes as written) goes onto `out` when given.
bool string_argument_content(const AstExpr& a, std::vector<std::string>* out) {
  if (a.kind() != AstExpr::Kind::Literal) return false;
  const std::optional<std::string> raw = a.node().string_literal_text();
  if (!raw) return false;
  const std::optional<std::string_view> content = string_literal_content(*raw);
  if (!content) return false;
  if (out) out->emplace_back(*content);
  return true;
}

// Whether the node has a static path of one segment or more, read without keeping it.
bool has_static_path(const SyntaxNode& node) {
  thread_local std::vector<std::string_view> path;
  // The buffer is reused between calls on a thread, so views left from an earlier node must go
  // before the emptiness test.
  path.clear();
  static_path_views(node, path);
  return !path.empty();
}

// The unquoted texts of a call's arguments when every one (at least one) is a string literal
// and `callee_ok()` holds; empty otherwise.
template <class CalleeTest>
std::vector<std::string> string_arguments_if(const SyntaxNode& call, const CalleeTest& callee_ok) {
  auto list = call.call_arguments();
  if (!list) return {};
  std::size_t count = 0;
  bool all_strings = true;
  for_each_child_expression(*list, [&](const AstExpr& a) {
    ++count;
    // Each argument overwrites the flag, so the result relies on the visit ending once false is
    // returned.
    all_strings = string_argument_content(a, nullptr);
    return all_strings;
  });
  if (count == 0 || !all_strings) return {};
  // Asked only after the arguments have passed, which spares the callee test for calls that fail
  // anyway.
  if (!callee_ok()) return {};
  std::vector<std::string> out;
  out.reserve(count);
  // The second pass cannot fail, since the first accepted these same arguments; only now are
  // strings copied.
  for_each_child_expression(*list, [&](const AstExpr& a) { return string_argument_content(a, &out); });
  return out;
}

}  // namespace

std::vector<std::string> call_string_arguments(const SyntaxNode& call) {
  // The calls `tree_node_to_name_path` accepts, in its order of checks, without building the
  // callee's path or the argument ranges it also gives.
  // Most calls have an argument that is no string: they are turned away before anything is built.
  return string_arguments_if(call, [&] {
    if (has_call_outside_value_lists(call)) return false;
    auto callee = call.call_target();
    return callee && has_static_path(*callee);
  });
}

std::vector<std::string> call_string_arguments(const SyntaxNode& call, bool static_callee) {
  if (!static_callee) return {};
  return string_arguments_if(call, [] { return true; });
}

bool is_static_var_reference(const AstExpr& expr) {
  // `a.b` and `a["b"]` pass, `a[1]` and an access on a parenthesised expression do not.
  return expr.kind() == AstExpr::Kind::Var && !expr.node().has_non_string_bracket_key() &&
         !expr.node().access_base_is_expression();
}

}  // namespace orvane::engine::annotations
