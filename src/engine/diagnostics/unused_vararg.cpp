// A vararg parameter whose body never reads `...`; the use inside a nested function
// belongs to that function.
#include "engine/diagnostics/unused_vararg.hpp"

#include <string>

#include "engine/diagnostics/code_table.hpp"
#include "platform/grow_stack.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

using syntax::SyntaxKind;

// Depth-first search that stops at the first `...` token. It is called on the body alone, so the
// `...` in the function's own parameter list can't count as a use.
bool uses_vararg(const syntax::SyntaxTree& tree, const syntax::SyntaxNode& node) {
  for (const syntax::SyntaxElement child : node.children()) {
    if (child.is_token()) {
      if (child.kind() == SyntaxKind::TripleDot) return true;
      continue;
    }
    const syntax::SyntaxNode inner = child.as_node();
    // The whole nested function is skipped, so in `function(...) return function(...) return ...
    // end end` the outer one is still reported.
    if (inner.kind() == SyntaxKind::FunctionDefinition) continue;
    // Recursion depth follows the nesting of the source, so each descent goes through
    // `grow_stack`.
    if (platform::grow_stack([&] { return uses_vararg(tree, inner); })) return true;
  }
  return false;
}

// Works from the syntax alone and leaves the analysis unread. The cheap parameter checks come
// first, so the body is walked only for functions that declare `...`.
void UnusedVararg::check_node(const syntax::SyntaxTree& tree, std::uint32_t index,
                              const analysis::FileAnalysis& /*file*/, std::vector<Diagnostic>& out) const {
  const syntax::SyntaxNode node(&tree, index);
  if (node.kind() != SyntaxKind::FunctionDefinition) return;
  const std::optional<syntax::SyntaxNode> params = node.child_node_of_kind(SyntaxKind::ParameterList);
  if (!params) return;
  const std::optional<syntax::SyntaxToken> dots = params->child_token_of_kind(SyntaxKind::ParameterVarArgs);
  if (!dots) return;
  const std::optional<syntax::SyntaxNode> body = node.child_node_of_kind(SyntaxKind::Block);
  if (!body || uses_vararg(tree, *body)) return;

  std::optional<std::string> name;
  if (const std::optional<syntax::SyntaxNode> written = node.first_var_child()) {
    std::vector<std::string> segments;
    written->static_path_segments(segments);
    // Only the last segment is kept: a function written as `a.b.c` is reported as `c`. Without any
    // segments, the node's own name text is tried, and failing that the message names no function.
    if (!segments.empty()) name = segments.back();
  }
  if (!name) name = node.name_text();
  const syntax::TextRange range = dots->text_range();
  push_diagnostic(codes::UNUSED_VARARG, out,
                  name ? "function '" + *name + "' declares '...' but never uses it"
                       : std::string("function declares '...' but never uses it"),
                  range.start, range.end);
}

std::span<const syntax::SyntaxKind> UnusedVararg::node_kinds() const {
  // Static storage is required here, since the returned span only points at the array and would
  // dangle if it were an ordinary local.
  static constexpr syntax::SyntaxKind kKinds[] = {
    syntax::SyntaxKind::FunctionDefinition,
  };
  return kKinds;
}

const DiagnosticRule& rule_unused_vararg() {
  static const UnusedVararg rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
