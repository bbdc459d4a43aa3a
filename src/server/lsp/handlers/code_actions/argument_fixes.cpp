// Making a call's arguments or a list of values fit: a `nil` for a missing parameter,
// removing redundant arguments or extra values, removing a redundant `return`.
#include <string>

#include "server/lsp/handlers/code_actions/fix_families.hpp"
#include "syntax/ast.hpp"

namespace orvane::server::lsp::code_actions {
namespace {

using engine::analysis::Expr;

// The first call of the expression table whose whole range is [start, end).
const Expr::Call* call_with_range(const engine::analysis::FileAnalysis& file, std::uint32_t start, std::uint32_t end) {
  // Both ends must match exactly, because a nested or chained call can share its start or its end
  // with another call.
  for (std::size_t i = 0; i < file.exprs.size(); ++i) {
    const auto* call = file.exprs[i].as<Expr::Call>();
    if (call && call->range.start == start && call->range.end == end) return call;
  }
  return nullptr;
}

}  // namespace

// Inserts just before the closing parenthesis: `f(a)` becomes `f(a, nil)` and `f()` becomes
// `f(nil)`. The zero test on the end keeps the index `d.end - 1` from wrapping around.
OptionalAction add_nil_argument_fix(const ActionDocument& doc, const ContextDiagnostic& d) {
  if (!d.usable || !doc.file) return std::nullopt;
  const Expr::Call* call = call_with_range(*doc.file, d.start, d.end);
  // Only a call written with parentheses can take one more argument before them.
  if (call == nullptr || d.end == 0 || doc.text[d.end - 1] != ')') return std::nullopt;
  // The parameter name is taken from the diagnostic's message and only affects the title; without
  // it the edit is the same.
  const auto parameter = quoted_name_after(d.message, "missing argument for parameter '");
  const std::string title = parameter && !parameter->empty() ? "Add `nil` argument for `" + std::string(*parameter) + "`"
                                                             : "Add `nil` argument";
  return quick_fix_action(doc.uri, d, title, doc.insert_at(d.end - 1, call->args.size() > 0 ? ", nil" : "nil"));
}

// Removes the reported argument and all that follow it. The range must match an argument of a
// recorded call exactly.
OptionalAction remove_redundant_arguments_fix(const ActionDocument& doc, const ContextDiagnostic& d) {
  if (!d.usable || !doc.file) return std::nullopt;
  const engine::analysis::FileAnalysis& file = *doc.file;
  for (std::size_t e = 0; e < file.exprs.size(); ++e) {
    const auto* call = file.exprs[e].as<Expr::Call>();
    if (call == nullptr) continue;
    const auto ranges = call->args.ranges();
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      if (ranges[i].start != d.start || ranges[i].end != d.end) continue;
      // Starting at the end of the previous argument takes the separating comma along: for `f(a,
      // b, c)` reported at `b`, `, b, c` goes and `f(a)` stays. The first argument has no comma
      // before it, so the cut starts at the argument itself.
      const std::uint32_t from = i == 0 ? ranges[0].start : ranges[i - 1].end;
      const std::uint32_t to = ranges.back().end;
      if (!doc.slice(from, to)) return std::nullopt;
      return quick_fix_action(doc.uri, d,
                              i + 1 == ranges.size() ? "Remove redundant argument" : "Remove redundant arguments",
                              doc.replace(from, to, ""));
    }
  }
  return std::nullopt;
}

// Works like the argument removal but on the expression lists of the syntax tree, and matches only
// the start of a value, not its end.
OptionalAction remove_extra_values_fix(const ActionDocument& doc, const ContextDiagnostic& d) {
  if (!d.usable || !doc.tree) return std::nullopt;
  for (const syntax::SyntaxNode node : doc.tree->root().descendant_nodes()) {
    if (node.kind() != syntax::SyntaxKind::ExpressionList) continue;
    std::vector<syntax::TextRange> values;
    for (const auto& child : node.child_expressions()) {
      // Values without a text range are left out, so the positions below count only those that
      // have one.
      if (const auto r = child.node().text_range()) values.push_back(*r);
    }
    std::size_t k = 0;
    while (k < values.size() && values[k].start != d.start) ++k;
    if (k == values.size()) continue;
    if (values.size() == 1) return std::nullopt;  // the only value stays
    // With `1, 2, 3` reported at `2`, the cut runs from the end of `1` to the end of `3` and
    // leaves `1`.
    const std::uint32_t from = k == 0 ? values[0].start : values[k - 1].end;
    const std::uint32_t to = values.back().end;
    if (!doc.slice(from, to)) return std::nullopt;
    return quick_fix_action(doc.uri, d, k + 1 == values.size() ? "Remove extra value" : "Remove extra values",
                            doc.replace(from, to, ""));
  }
  return std::nullopt;
}

OptionalAction remove_redundant_return_fix(const ActionDocument& doc, const ContextDiagnostic& d) {
  if (!d.usable) return std::nullopt;
  const std::string_view text = doc.text;
  const std::uint32_t s = d.start, e = d.end;
  // A range that no longer begins with the word `return` would delete other code.
  constexpr std::string_view keyword = "return";
  // The word must also end there, so `returned` is refused, and the range must cover the whole
  // keyword.
  if (text.substr(s, keyword.size()) != keyword || (s + keyword.size() < text.size() && is_word_byte(text[s + keyword.size()])) ||
      e < s + keyword.size()) {
    return std::nullopt;
  }
  // The search starts one byte before the range, and the zero test keeps `s - 1` from wrapping
  // around. With no newline found, the line starts at 0.
  const std::size_t nl_before = s == 0 ? std::string_view::npos : text.rfind('\n', s - 1);
  const std::uint32_t ls = nl_before == std::string_view::npos ? 0 : static_cast<std::uint32_t>(nl_before + 1);
  const std::size_t nl_after = text.find('\n', e);
  // The line end lies past its newline, so deleting the whole line leaves no blank line behind.
  const std::uint32_t le = nl_after == std::string_view::npos ? static_cast<std::uint32_t>(text.size())
                                                              : static_cast<std::uint32_t>(nl_after + 1);
  // A `return` with only whitespace around it takes its whole line along. In `if x then return
  // end` only the reported range goes, since the rest of the line is other code.
  const bool alone = all_ws(text.substr(ls, s - ls)) && all_ws(text.substr(e, le - e));
  return quick_fix_action(doc.uri, d, "Remove redundant return", alone ? doc.replace(ls, le, "") : doc.replace(s, e, ""));
}

}  // namespace orvane::server::lsp::code_actions
