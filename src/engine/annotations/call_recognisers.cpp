// Call shapes the declaration scans name values by: string arguments, calls inside callees, `F("x"):m()`.
#include "engine/annotations/call_recognisers.hpp"

#include "engine/annotations/deep_call.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::annotations {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

bool is_call_kind(SyntaxKind k) { return k == SyntaxKind::FunctionCall || k == SyntaxKind::MethodCall; }

}  // namespace

// The result is a view into `text`, so it lasts only as long as the caller's buffer. Both ends are
// stripped independently and repeatedly: `"'a'"` gives `a`, and a text of quotes alone ends empty,
// where the `empty()` tests stop the loops before `front()` or `back()`.
std::string_view trim_quotes(std::string_view text) {
  while (!text.empty() && (text.front() == '"' || text.front() == '\'')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == '"' || text.back() == '\'')) text.remove_suffix(1);
  return text;
}

std::optional<std::string> first_string_argument(const SyntaxNode& call) {
  auto args = call.call_arguments();
  if (!args) return std::nullopt;
  auto first = args->first_child_expression();
  if (!first || first->kind() != syntax::AstExpr::Kind::Literal) return std::nullopt;
  auto raw = first->node().string_literal_text();
  if (!raw) return std::nullopt;
  std::string_view text = trim_quotes(*raw);
  if (text.empty()) return std::nullopt;
  // Copied, so the result does not depend on the literal text that the view points into.
  return std::string(text);
}

std::optional<SyntaxNode> call_in_callee(const SyntaxNode& call) {
  auto callee = call.call_target();
  if (!callee) return std::nullopt;
  for (syntax::SyntaxElement e : callee->children()) {
    if (!e.is_node()) continue;
    SyntaxKind k = e.kind();
    if (is_call_kind(k)) return e.as_node();
    // The target of a method call is the call node itself, so its own argument list is among these
    // children; skipping it keeps `obj:Get(f())` from reporting `f()`.
    if (k == SyntaxKind::ArgumentList || k == SyntaxKind::ExpressionList) continue;
    // A call may sit below an access node, as in `F("x").y:m()`, so the other children are
    // searched all the way down.
    for (SyntaxNode d : e.as_node().descendant_nodes()) {
      if (is_call_kind(d.kind())) return d;
    }
  }
  return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> scan_call_argument_value(const SyntaxNode& call) {
  auto callee = call.call_target();
  if (!callee || !callee->is_method_syntax()) return std::nullopt;
  std::vector<std::string> segments = callee->static_path();
  // The last segment is the method name taken below, and `back()` needs a non-empty list.
  if (segments.empty()) return std::nullopt;
  for (syntax::SyntaxElement e : callee->children()) {
    if (!e.is_node()) continue;
    SyntaxKind k = e.kind();
    if (k == SyntaxKind::ArgumentList || k == SyntaxKind::ExpressionList) continue;
    // The receiver must itself be the call: `F("x").y:m()` has an access there and is turned away.
    if (!is_call_kind(k)) return std::nullopt;
    SyntaxNode inner = e.as_node();
    auto inner_callee = inner.call_target();
    // Rules out receivers such as `a:F("x")` and `G()("x")`, whose string is not passed to a
    // plainly named function.
    if (!inner_callee || inner_callee->is_method_syntax() || call_in_callee(inner)) return std::nullopt;
    auto argument = first_string_argument(inner);
    if (!argument) return std::nullopt;
    return std::make_pair(std::move(*argument), std::move(segments.back()));
  }
  return std::nullopt;
}

bool is_string_method_chain(const SyntaxNode& call) {
  auto callee = call.call_target();
  if (!callee || !callee->is_method_syntax() || !first_string_argument(call)) return false;
  auto inner = call_in_callee(call);
  // The recursion ends here for `obj:Get("a"):Sub("b")`: `Sub` passes "b", `Get` passes "a", and
  // `obj` holds no call. `F("x"):Get("a")` fails one step later, because `F("x")` is no method
  // call.
  if (!inner) return true;
  return detail::deep_call([&] { return is_string_method_chain(*inner); });
}

std::optional<std::string> method_chain_string_argument(const SyntaxNode& call) {
  auto callee = call.call_target();
  if (!callee) return std::nullopt;
  if (callee->is_method_syntax()) {
    // A method call without a usable string does not end the search, it passes it down.
    // `F("Lib"):Get(1)` still gives nothing, since `F("Lib")` is not method syntax and its own
    // string is not taken.
    if (auto argument = first_string_argument(call)) return argument;
  }
  for (syntax::SyntaxElement e : callee->children()) {
    // Only a direct child continues the chain, so calls inside argument lists are not followed.
    if (!e.is_node() || !is_call_kind(e.kind())) continue;
    const SyntaxNode inner = e.as_node();
    return detail::deep_call([&] { return method_chain_string_argument(inner); });
  }
  return std::nullopt;
}

}  // namespace orvane::engine::annotations
