// Local text fixes: parentheses for a `not` that binds too tightly, an explicit `-1` step,
// removing trailing white space and prefixing an unused local with "_".
#include <string>

#include "server/lsp/handlers/code_actions/fix_families.hpp"
#include "syntax/ast.hpp"

namespace orvane::server::lsp::code_actions {

// Lua binds `not` tighter than a comparison, so `not a == b` means `(not a) == b`. Up to two
// rewrites of the diagnostic's range come back: `not (a == b)`, marked preferred, and `(not a) ==
// b`, which spells out the present meaning. The first works on the text alone, the second needs a
// syntax node with exactly this range.
std::vector<Json> not_precedence_fixes(const ActionDocument& doc, const ContextDiagnostic& d) {
  std::vector<Json> out;
  if (!d.usable || !doc.tree) return out;
  const std::string_view t = *doc.slice(d.start, d.end);
  const auto node = node_with_range(*doc.tree, syntax::SyntaxKind::BinaryExpression, d.start, d.end);
  if (t.size() >= 3 && t.starts_with("not")) {
    Json action = quick_fix_action(doc.uri, d, "Add parentheses around comparison",
                                   doc.replace(d.start, d.end, "not (" + std::string(trim_ws_start(t.substr(3))) + ")"));
    action["isPreferred"] = true;
    out.push_back(std::move(action));
  }
  if (node) {
    const auto operands = node->child_expressions();
    if (!operands.empty()) {
      const auto first = operands.front().node().text_range();
      // The end of the left operand splits the range: `not a == b` gives `not a` and ` == b`. An
      // end outside the range is refused, because the unsigned lengths below would wrap around.
      if (first && first->end >= d.start && first->end <= d.end) {
        const std::string_view before = doc.text.substr(d.start, first->end - d.start);
        const std::string_view after = doc.text.substr(first->end, d.end - first->end);
        out.push_back(quick_fix_action(doc.uri, d, "Add parentheses around `not`",
                                       doc.replace(d.start, d.end, "(" + std::string(before) + ")" + std::string(after))));
      }
    }
  }
  return out;
}

// Turns `for i = 10, 1 do` into `for i = 10, 1, -1 do`. The message text is the only thing that
// selects this fix, so rewording the diagnostic switches it off.
OptionalAction count_down_step_fix(const ActionDocument& doc, const ContextDiagnostic& d) {
  if (!d.usable || !doc.tree || d.message.find("implicit step is 1; use -1") == std::string::npos) return std::nullopt;
  const auto loop = node_with_range(*doc.tree, syntax::SyntaxKind::ForCountLoop, d.start, d.end);
  if (!loop) return std::nullopt;
  const auto bounds = loop->call_arguments();
  if (!bounds) return std::nullopt;
  const auto values = bounds->child_expressions();
  // With three values the loop already has a step, and a further one would not parse.
  if (values.size() != 2) return std::nullopt;
  const auto limit = values[1].node().text_range();
  if (!limit) return std::nullopt;
  return quick_fix_action(doc.uri, d, "Add `-1` step", doc.insert_at(limit->end, ", -1"));
}

// Edits only the start of the diagnostic's range, so `x` becomes `_x` there; other occurrences of
// the name are not renamed.
OptionalAction prefix_unused_local_fix(const ActionDocument& doc, const ContextDiagnostic& d) {
  if (!d.usable) return std::nullopt;
  return quick_fix_action(doc.uri, d, "Prefix with `_`", doc.insert_at(d.start, "_"));
}

OptionalAction remove_trailing_space_fix(const ActionDocument& doc, const ContextDiagnostic& d) {
  // A range that no longer covers white space only belongs to another text: deleting it
  // would delete code.
  const auto covered = d.usable ? doc.slice(d.start, d.end) : std::nullopt;
  if (!covered || covered->empty() || !all_ws(*covered)) return std::nullopt;
  return quick_fix_action(doc.uri, d, "Remove trailing whitespace", doc.replace(d.start, d.end, ""));
}

}  // namespace orvane::server::lsp::code_actions
