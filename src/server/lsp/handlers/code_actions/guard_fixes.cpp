// Wrapping the statement of a diagnostic in an `if` that makes it safe: a `WOW_PROJECT_ID`
// test for an API some flavors lack, a `canaccessvalue` test for secret values.
#include <string>

#include "engine/analysis/flavor_at_position.hpp"
#include "engine/diagnostics/secret_values.hpp"
#include "server/lsp/handlers/code_actions/fix_families.hpp"

namespace orvane::server::lsp::code_actions {
namespace {

// The statement around an offset: up from the token there (the next one between two) to
// the node whose parent is a block.
std::optional<syntax::SyntaxNode> statement_at(const syntax::SyntaxTree& tree, std::uint32_t offset) {
  const auto at = tree.token_at_offset(offset);
  if (at.is_none()) return std::nullopt;
  // At a border between tokens, the right one starts at the offset and so belongs to what the
  // diagnostic marks.
  const syntax::SyntaxToken token = at.kind == syntax::TokenAtOffset::Kind::Between ? at.right : at.left;
  std::optional<syntax::SyntaxNode> node = token.parent();
  if (!node->valid()) return std::nullopt;
  // Stops at the nearest block, so the innermost statement wins: a call in the body of an `if`
  // gives the call, while a token in the condition gives the whole `if`.
  while (node) {
    const auto parent = node->parent();
    if (!parent) return std::nullopt;
    if (parent->kind() == syntax::SyntaxKind::Block) return node;
    node = parent;
  }
  return std::nullopt;
}

// The statement's checked range.
std::optional<std::pair<std::uint32_t, std::uint32_t>> statement_range(const ActionDocument& doc,
                                                                        const syntax::SyntaxNode& statement) {
  const auto r = statement.text_range();
  // The slice proves that the range fits the text, which the later `substr` calls and the wrapping
  // rely on.
  if (!r || !doc.slice(r->start, r->end)) return std::nullopt;
  return std::pair{r->start, r->end};
}

Json guard_action(const ActionDocument& doc, const ContextDiagnostic& d, std::string title, std::uint32_t start,
                  std::uint32_t end, const std::string& condition) {
  // `from` may lie before `start`, at the beginning of the line, because the replacement then
  // includes the indentation. The edit must use `from`, or the indentation would appear twice.
  auto [from, replacement] = wrap_in_if_guard(doc.text, start, end, condition);
  return quick_fix_action(doc.uri, d, std::move(title), doc.replace(from, end, std::move(replacement)));
}

}  // namespace

std::string indentation_unit(std::string_view text) {
  std::optional<std::size_t> smallest;
  for (std::string_view line : split_lines(text)) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (all_ws(line)) continue;
    // The first line indented with a tab settles the answer, even after lines indented with
    // spaces.
    if (line.front() == '\t') return "\t";
    if (line.front() == ' ') {
      const std::size_t spaces = line.find_first_not_of(' ');
      // Indents of 4, 8 and 2 give 2. Lines that are blank or start at the margin have no say.
      smallest = std::min(smallest.value_or(spaces), spaces);
    }
  }
  return std::string(smallest.value_or(4), ' ');
}

std::pair<std::uint32_t, std::string> wrap_in_if_guard(std::string_view text, std::uint32_t start, std::uint32_t end,
                                                       std::string_view condition) {
  // The search starts one byte before the statement; at offset 0 that subtraction would wrap
  // around, so the case is handled apart.
  const std::size_t nl = start == 0 ? std::string_view::npos : text.rfind('\n', start - 1);
  const std::uint32_t ls = nl == std::string_view::npos ? 0 : static_cast<std::uint32_t>(nl + 1);
  const std::string cond(condition);
  // Other code stands before the statement on its line, so the guard stays inline: in `a() b()`,
  // guarding the second call gives `a() if c then b() end`.
  if (!all_ws(text.substr(ls, start - ls))) {
    return {start, "if " + cond + " then " + std::string(text.substr(start, end - start)) + " end"};
  }
  const std::string indent(text.substr(ls, start - ls));
  const std::string unit = indentation_unit(text);
  std::string body;
  bool first = true;
  // The body is taken from the line start, so the first line keeps its own indentation like the
  // rest and each gains one unit. With a unit of two spaces, "  foo()" becomes "  if c then", "
  // foo()" and "  end".
  for (const std::string_view line : split_lines(text.substr(ls, end - ls))) {
    if (!first) body += "\n";
    first = false;
    // Blank lines get no unit, which would only add trailing spaces.
    if (!all_ws(line)) body += unit;
    body += line;
  }
  return {ls, indent + "if " + cond + " then\n" + body + "\n" + indent + "end"};
}

OptionalAction flavor_guard_fix(const ActionDocument& doc, const ContextDiagnostic& d) {
  if (!doc.analysed() || !d.usable) return std::nullopt;
  constexpr std::string_view marker = "(available in: ";
  const std::string_view message = d.message;
  const std::size_t at = message.find(marker);
  // The 2 stands for at least one character of the list and the closing parenthesis, so the length
  // computed for `substr` below is at least 1.
  if (at == std::string_view::npos || !message.ends_with(")") || message.size() < at + marker.size() + 2) {
    return std::nullopt;
  }
  const auto available =
      core::FlavorSet::parse_display_names(message.substr(at + marker.size(), message.size() - 1 - at - marker.size()));
  if (!available) return std::nullopt;
  // Keeps the flavors that are both possible at this place and named in the message. An empty set
  // leaves nothing to test for, and a set with `classic()` is given up, as the list below has no
  // constant for it.
  const core::FlavorSet w = engine::analysis::flavors_at(*doc.file, d.start) & *available;
  if (w.empty() || w.contains(core::FlavorSet::classic())) return std::nullopt;
  std::vector<std::string> constants;
  if (w.contains(core::FlavorSet::retail())) constants.emplace_back("WOW_PROJECT_MAINLINE");
  if (w.contains(core::FlavorSet::classic_era())) constants.emplace_back("WOW_PROJECT_CLASSIC");
  if (w.contains(core::FlavorSet::forever())) constants.emplace_back("WOW_PROJECT_CAMELOT");
  const auto statement = statement_at(*doc.tree, d.start);
  if (!statement) return std::nullopt;
  const auto range = statement_range(doc, *statement);
  if (!range) return std::nullopt;
  // A guarded `local` would hide its name from the code after the block.
  const std::string_view code = trim_ws_start(doc.text.substr(range->first, range->second - range->first));
  // The size test comes first because `all_ws` accepts empty text. The character after the word
  // must be white space, so a call such as `locals()` is not taken for a declaration.
  if (code.size() > 5 && code.starts_with("local") && all_ws(code.substr(5, 1))) return std::nullopt;
  std::string condition, title = "Guard with ";
  // Retail and Classic Era together give `WOW_PROJECT_ID == WOW_PROJECT_MAINLINE or WOW_PROJECT_ID
  // == WOW_PROJECT_CLASSIC`; the title lists the same constants in the same order.
  for (std::size_t i = 0; i < constants.size(); ++i) {
    if (i > 0) {
      condition += " or ";
      title += " or ";
    }
    condition += "WOW_PROJECT_ID == " + constants[i];
    title += "`" + constants[i] + "`";
  }
  return guard_action(doc, d, title + " check", range->first, range->second, condition);
}

OptionalAction secret_guard_fix(const ActionDocument& doc, const ContextDiagnostic& d) {
  if (!doc.analysed() || !d.usable) return std::nullopt;
  const auto statement = statement_at(*doc.tree, d.start);
  if (!statement) return std::nullopt;
  using K = syntax::SyntaxKind;
  const K kind = statement->kind();
  // Only these kinds are wrapped. A `local` declaration is not among them, since its names would
  // end with the guard's block.
  if (kind != K::FunctionCall && kind != K::MethodCall && kind != K::AssignStatement && kind != K::IfChain &&
      kind != K::WhileLoop && kind != K::RepeatUntilLoop) {
    return std::nullopt;
  }
  const auto range = statement_range(doc, *statement);
  if (!range) return std::nullopt;
  // The paths are collected over the whole statement, not just the diagnostic's range, so one
  // guard tests each path found there. No result or an empty one means there is no condition to
  // write.
  const auto values = engine::diagnostics::secret_guard_paths(*doc.file, *doc.tree, range->first, range->second);
  if (!values || values->empty()) return std::nullopt;
  if (values->size() == 1) {
    const std::string condition = "canaccessvalue(" + values->front() + ")";
    return guard_action(doc, d, "Guard with `" + condition + "`", range->first, range->second, condition);
  }
  std::string joined;
  // The separator goes before each path except the first: `a` and `b` give `canaccessallvalues(a,
  // b)`. The title names the function without its arguments, which keeps it short however many
  // there are.
  for (const auto& v : *values) joined += (joined.empty() ? "" : ", ") + v;
  return guard_action(doc, d, "Guard with `canaccessallvalues`", range->first, range->second,
                      "canaccessallvalues(" + joined + ")");
}

}  // namespace orvane::server::lsp::code_actions
