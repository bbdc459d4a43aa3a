// The scan's prepass: the add-on namespace variable, the file's statement list and its string constants.
#include "engine/annotations/name_paths.hpp"
#include "engine/annotations/scan_state.hpp"
#include "engine/annotations/scan_syntax.hpp"
#include "engine/annotations/tree_walks.hpp"

namespace orvane::engine::annotations {

using syntax::AstExpr;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

bool is_select_two(const AstExpr& value) { return select_vararg_index(value) == 2u; }

// `local name, ns = ...`, `local ns = select(2, ...)` or `local ns, x = select(2, ...)`: the
// last such statement among the block's own wins.
std::optional<std::string_view> namespace_variable(const SyntaxNode& block) {
  std::optional<std::string_view> found;
  std::vector<std::string_view> names;
  for (syntax::SyntaxElement e : block.children()) {
    if (!e.is_node() || e.kind() != SyntaxKind::LocalAssignStatement) continue;
    const SyntaxNode statement = e.as_node();
    auto name_list = statement.name_list();
    auto values = statement.child_node_of_kind(SyntaxKind::ExpressionList);
    if (!name_list || !values) continue;
    names.clear();
    detail::visit_child_tokens(*name_list, SyntaxKind::Name, [&](std::string_view n) { names.push_back(n); });
    if (names.empty()) continue;
    std::vector<AstExpr> exprs = values->child_expressions();
    if (exprs.size() != 1) continue;
    if (names.size() >= 2) {
      if (exprs[0].kind() == AstExpr::Kind::VarArgs) {
        found = names[1];
      } else if (is_select_two(exprs[0])) {
        found = names[0];
      }
    } else if (is_select_two(exprs[0])) {
      found = names[0];
    }
  }
  return found;
}

}  // namespace

void run_prepass(ScanState& state) {
  state.addon_ns_var = namespace_variable(state.scan_root);
  flatten_block_statements(state.file_statements, state.scan_root);
  state.string_constants = file_string_constants(state.scan_root);
}

}  // namespace orvane::engine::annotations
