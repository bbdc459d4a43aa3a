// Recognisers of values and calls the global declaration scan names declarations by.
#include "engine/annotations/value_recognisers.hpp"

#include "engine/annotations/call_recognisers.hpp"
#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/name_paths.hpp"
#include "engine/annotations/node_reads.hpp"
#include "engine/annotations/scan_syntax.hpp"
#include "engine/annotations/tree_walks.hpp"

namespace orvane::engine::annotations {

using syntax::AstExpr;
using syntax::Operator;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// An `or`/`and` with two operands or more, as its operands.
std::optional<std::vector<AstExpr>> and_or_operands(const SyntaxNode& node) {
  // The operand count is not checked here, so an unfinished expression can give fewer than two.
  // `strip_and_or` therefore asks for exactly two operands and `sole_value_statement` for at least
  // two before either reads index 1.
  if (node.kind() != SyntaxKind::BinaryExpression) return std::nullopt;
  const auto op = node.binary_operator();
  if (op != Operator::Or && op != Operator::And) return std::nullopt;
  return node.child_expressions();
}

}  // namespace

std::optional<FieldValueKind> literal_value_kind(const AstExpr& expr) {
  const SyntaxNode n = expr.node();
  if (expr.kind() == AstExpr::Kind::Literal) {
    if (auto text = n.string_literal_text()) return value_kind::String{std::move(*text)};
    if (n.bool_literal_value()) return value_kind::Boolean{};
    if (auto text = n.number_literal_text()) return value_kind::Number{std::move(*text)};
    if (n.is_nil_literal()) return value_kind::Nil{};
    return std::nullopt;
  }
  // A negated number such as `-5` is a Unary expression and not a Literal, so it needs its own
  // branch; it gives a Number with the text `-5`.
  if (expr.kind() == AstExpr::Kind::Unary) {
    if (auto text = signed_number_literal_text(expr)) return value_kind::Number{std::move(*text)};
  }
  return std::nullopt;
}

// Each round moves to the right operand until the expression is no longer an `or`/`and`. In `x or
// y and {}` the `and` binds tighter, so the first round gives `y and {}` and the second `{}`. An
// expression without such an operator comes back unchanged.
AstExpr strip_and_or(const AstExpr& expr) {
  AstExpr current = expr;
  while (auto operands = and_or_operands(current.node())) {
    // Keeps the index below in range: an expression with a missing operand is returned as it
    // stands.
    if (operands->size() != 2) break;
    current = (*operands)[1];
  }
  return current;
}

std::optional<std::string> string_argument_text(const AstExpr& expr) {
  if (expr.kind() != AstExpr::Kind::Literal) return std::nullopt;
  auto raw = expr.node().string_literal_text();
  if (!raw) return std::nullopt;
  std::string_view text = trim_quotes(*raw);
  // `""` is a string literal but names nothing, so it is turned away like a non-literal.
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

// A callee path read off `call`: a local path alias declared before the call replaces its
// first segment, then that segment is made the namespace's canonical name. In line in both
// readers: out of line it changed what the compiler wrote in place around it.
[[gnu::always_inline]] inline void resolve_callee_root(const SyntaxNode& call, const ScanContext& context,
                                                       std::vector<std::string>& path) {
  // `path` must not be empty, since its front is read here and again below; both callers return
  // early on an empty path. With an alias `L` for [A, B], the path [L, New] becomes [A, B, New].
  if (const PathAliasEntry* alias = find_name(context.local_path_aliases, path.front())) {
    const syntax::TextSize at = call.text_range().value_or(syntax::TextRange{}).start;
    // An alias declared further down the file is not yet visible at the call, so the name then
    // keeps its own meaning.
    if (at >= alias->offset) {
      path.erase(path.begin());
      path.insert(path.begin(), alias->path.begin(), alias->path.end());
    }
  }
  // Runs after the splice, so that a root brought in by an alias is canonicalised as well.
  path.front() = canonical_addon_ns_path(context, path.front());
}

// The unquoted text of the call's first argument when that is a string literal, empty text
// included (`first_string_argument` turns that away).
[[gnu::always_inline]] inline std::optional<std::string> first_literal_argument_text(const SyntaxNode& call) {
  // Only the first argument counts: `f(x, "Lib")` gives none, although a string follows.
  if (auto args = call.call_arguments()) {
    if (auto first = args->first_child_expression(); first && first->kind() == AstExpr::Kind::Literal) {
      if (auto raw = first->node().string_literal_text()) return std::string(trim_quotes(*raw));
    }
  }
  return std::nullopt;
}

CallValuePath call_value_path(const SyntaxNode& call, const ScanContext& context) {
  return call_value_path(call, context, has_call_outside_value_lists(call));
}

CallValuePath call_value_path(const SyntaxNode& call, const ScanContext& context, bool call_outside_value_lists) {
  CallValuePath out;
  // A call inside the callee leaves no static path to read. Only the chained form that
  // `scan_call_argument_value` recognises gives a path here, of exactly two segments, with no
  // alias lookup; `first_string_argument` stays unset on this branch.
  if (call_outside_value_lists) {
    if (auto chained = scan_call_argument_value(call)) {
      out.path.push_back(std::move(chained->first));
      out.path.push_back(std::move(chained->second));
    }
    return out;
  }
  auto callee = call.call_target();
  if (!callee) return out;
  append_static_path(*callee, out.path);
  // A callee without a static path ends the read before the argument is looked at, so the result
  // is wholly empty.
  if (out.path.empty()) return out;
  resolve_callee_root(call, context, out.path);
  out.first_string_argument = first_literal_argument_text(call);
  return out;
}

// The steps of `call_value_path` after the callee's path is read, kept apart from it: sharing
// them made the compiler call out of line what it writes in place there.
CallValuePath callee_value_path(const SyntaxNode& call, std::span<const std::string_view> callee,
                                const ScanContext& context, bool with_path) {
  CallValuePath out;
  // An empty callee gives an empty result even without `with_path`, which matches what
  // `call_value_path` does.
  if (callee.empty()) return out;
  if (with_path) {
    out.path.reserve(callee.size());
    // The segments are views, while the alias splice below rewrites the path, so each is copied
    // into a string of its own first.
    for (std::string_view segment : callee) out.path.emplace_back(segment);
    resolve_callee_root(call, context, out.path);
  }
  out.first_string_argument = first_literal_argument_text(call);
  return out;
}

std::vector<std::string> mixin_names(const SyntaxNode& call, std::span<const std::string> callee_path,
                                     const NameMap<std::string>& local_classes) {
  // Order and duplicates of the arguments are kept. With a local `A` that holds class `Foo`,
  // `CreateFromMixins(A, B, ns.C, {})` gives [Foo, B]: the dotted path and the table are skipped
  // and do not empty the list.
  std::vector<std::string> out;
  if (callee_path.size() != 1 || callee_path[0] != "CreateFromMixins") return out;
  auto args = call.call_arguments();
  if (!args) return out;
  for (const AstExpr& argument : args->child_expressions()) {
    if (argument.kind() != AstExpr::Kind::Var) continue;
    std::vector<std::string> path = argument.node().static_path();
    if (path.size() != 1) continue;
    if (const std::string* cls = find_name(local_classes, path[0])) {
      out.push_back(*cls);
    } else {
      out.push_back(std::move(path[0]));
    }
  }
  return out;
}

// Climbs from the value through the `or`/`and` expressions around it, then expects a list with
// that single expression, then the statement that holds the list. In `local f = x or g()`,
// starting at `g()` reaches the local statement, while starting at `x` gives none.
std::optional<syntax::Statement> sole_value_statement(const SyntaxNode& value) {
  SyntaxNode current = value;
  while (true) {
    auto parent = current.parent();
    if (!parent) return std::nullopt;
    auto operands = and_or_operands(*parent);
    if (!operands) break;
    // Only the right operand may climb further. Text ranges tell which operand `current` is, since
    // they differ between the operands of one expression.
    if (operands->size() < 2 || (*operands)[1].node().text_range() != current.text_range()) return std::nullopt;
    current = *parent;
  }
  auto list = current.parent();
  if (!list || (list->kind() != SyntaxKind::ExpressionList && list->kind() != SyntaxKind::ArgumentList)) {
    return std::nullopt;
  }
  // With `local a, b = f(), g()` neither call is the sole value, so both give none.
  if (child_expression_count(*list, 2) != 1) return std::nullopt;
  auto holder = list->parent();
  if (!holder) return std::nullopt;
  return syntax::Statement::cast(*holder);
}

bool is_local_declared_value(const SyntaxNode& value, std::string_view name) {
  auto statement = sole_value_statement(value);
  if (!statement || statement->kind() != syntax::Statement::Kind::LocalAssign) return false;
  auto names = statement->node().name_list();
  if (!names) return false;
  // `equal` is overwritten at each name and ends up describing the last one, so the result relies
  // on the count being exactly one: `local a, b = v` is refused for `b` too.
  std::size_t count = 0;
  bool equal = false;
  detail::visit_child_tokens(*names, SyntaxKind::Name, [&](std::string_view n) {
    ++count;
    equal = n == name;
  });
  return count == 1 && equal;
}

bool is_global_assigned_value(const SyntaxNode& value, std::string_view name) {
  auto path = single_assignment_target_path(value);
  if (!path) return false;
  // One segment is a plain global name and two must start with `_G`. A longer target such as
  // `_G.a.b` sets a field and not a global, so it falls through to false.
  if (path->size() == 1) return (*path)[0] == name;
  if (path->size() == 2) return (*path)[0] == "_G" && (*path)[1] == name;
  return false;
}

// Scope is ignored: a name declared in a deeply nested function counts like one at the top, and
// repeated names fold into one entry.
NameSet collect_subtree_names(const SyntaxNode& node) {
  NameSet out;
  for (SyntaxNode n : node.descendant_nodes()) {
    for_each_declared_local_name(n, [&](std::string_view name) { out.insert(name); });
  }
  return out;
}

}  // namespace orvane::engine::annotations
