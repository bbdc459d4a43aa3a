// The add-on-name local and class names read from call arguments.
#include "engine/annotations/class_name_arguments.hpp"

#include <vector>

#include "engine/annotations/call_recognisers.hpp"

namespace orvane::engine::annotations {

using syntax::AstExpr;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

// Strips every quote at both ends, not just one pair, and returns an owned copy. A long-bracket
// literal keeps its brackets: `[[Foo]]` comes back unchanged.
std::string unquote_literal_text(std::string_view raw) { return std::string(trim_quotes(raw)); }

namespace {

// The names and values of a local statement.
struct LocalParts {
  // The two lists need not be equally long: `local a, b = ...` has two names and one value. A list
  // absent from the statement stays empty.
  std::vector<std::string> names;
  std::vector<AstExpr> values;
};
LocalParts local_parts(const SyntaxNode& statement) {
  LocalParts out;
  if (auto names = statement.name_list()) out.names = names->name_texts();
  if (auto values = statement.call_arguments()) out.values = values->child_expressions();
  return out;
}

}  // namespace

std::optional<std::string> addon_name_local(const SyntaxNode& block) {
  // Straight over the children: the first statements usually decide, so no list of them all.
  for (syntax::SyntaxElement e : block.children()) {
    // Only direct children of the block are looked at, so a matching local inside a nested block
    // is not found.
    if (e.is_token() || e.as_node().kind() != syntax::SyntaxKind::LocalAssignStatement) continue;
    LocalParts parts = local_parts(e.as_node());
    // `...` must be the only value: `local name, ns = ...` gives `name`, while `local a, b = 1,
    // ...` is passed over and the scan goes on.
    if (parts.values.size() != 1 || parts.values[0].kind() != AstExpr::Kind::VarArgs) continue;
    if (parts.names.empty()) return std::nullopt;
    return parts.names[0];
  }
  return std::nullopt;
}

std::optional<std::pair<std::string, std::uint64_t>> resolve_class_name_argument(std::span<const AstExpr> arguments,
                                                                                 std::span<const std::uint64_t> positions,
                                                                                 const ClassNameContext& context) {
  // Positions count from 0 here, unlike the 1-based `ArgPosition`. They are tried in the given
  // order and the first that resolves wins: with positions 1, 0 and arguments `x, "Foo"` the
  // result is "Foo" at 1.
  for (std::uint64_t p : positions) {
    // A call with fewer arguments is no failure; the next position is tried.
    if (p >= arguments.size()) continue;
    const AstExpr& arg = arguments[p];
    if (arg.kind() == AstExpr::Kind::Literal) {
      if (auto text = arg.node().string_literal_text()) return std::pair{unquote_literal_text(*text), p};
      // A literal that is not a string leaves the decision to the remaining positions.
      continue;
    }
    if (arg.kind() != AstExpr::Kind::Var) continue;
    std::vector<std::string> path = arg.node().static_path();
    // Constants are looked up by bare name, so a path such as `ns.Name` cannot resolve here.
    if (path.size() != 1) continue;
    if (context.addon_name_local && path[0] == *context.addon_name_local) {
      // The argument is known to be the add-on name, but the name itself is not available. The
      // whole search ends, so neither a constant of the same name nor a later position can supply
      // another class name.
      if (!context.addon_name) return std::nullopt;
      return std::pair{std::string(*context.addon_name), p};
    }
    // The lazy constants take precedence when present, and are asked for only once an argument
    // really needs a lookup by name.
    const FileStringConstants& constants = context.lazy_constants ? context.lazy_constants->get() : context.constants;
    if (auto it = constants.find(path[0]); it != constants.end()) return std::pair{it->second, p};
  }
  return std::nullopt;
}

namespace {

bool is_call(syntax::SyntaxKind kind) {
  return kind == syntax::SyntaxKind::FunctionCall || kind == syntax::SyntaxKind::MethodCall;
}

// The first direct child of `node` that is a call.
std::optional<syntax::SyntaxNode> call_child(const syntax::SyntaxNode& node) {
  for (syntax::SyntaxElement e : node.children()) {
    if (e.is_node() && is_call(e.as_node().kind())) return e.as_node();
  }
  return std::nullopt;
}

}  // namespace

bool call_chain_starts_with(const syntax::SyntaxNode& expression, std::string_view first, std::string_view second) {
  if (!is_call(expression.kind())) return false;
  std::optional<syntax::SyntaxNode> callee = expression.call_target();
  // A loop, not recursion: chains can be thousands of links long.
  while (callee) {
    const std::optional<syntax::SyntaxNode> inner = call_child(*callee);
    // No call is left in the callee, so this is the head of the chain.
    if (!inner) break;
    callee = inner->call_target();
  }
  if (!callee) return false;
  std::vector<std::string_view> segments;
  callee->static_path_views(segments);
  // A prefix test: `A.B.C("x"):D()` starts with "A", "B" as well. The size test must come first,
  // as a path may have fewer than two segments.
  return segments.size() >= 2 && segments[0] == first && segments[1] == second;
}

std::vector<std::string> plain_name_arguments(std::span<const syntax::AstExpr> arguments) {
  std::vector<std::string> out;
  std::vector<std::string> path;
  for (const syntax::AstExpr& argument : arguments) {
    // Calls and indexings also report a first segment; only a name is a plain name.
    if (argument.kind() != syntax::AstExpr::Kind::Var) continue;
    // The buffer is shared by all arguments and its string may have been moved out below; clearing
    // it makes the size test count this argument's segments alone.
    path.clear();
    argument.node().static_path_segments(path);
    // Skipped arguments leave no gap: `f(a, 1, b)` gives "a", "b", so an index into the result is
    // not an argument position.
    if (path.size() == 1 && argument.node().kind() == syntax::SyntaxKind::NameRef) out.push_back(std::move(path[0]));
  }
  return out;
}

}  // namespace orvane::engine::annotations
