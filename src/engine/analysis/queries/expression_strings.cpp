// A site is matched by its literal's exact token range, as call resolution recorded it.
#include "engine/analysis/queries/expression_strings.hpp"

#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/left_token_at.hpp"
#include "engine/analysis/string_content_offset.hpp"
#include "platform/grow_stack.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {

namespace {

std::optional<syntax::SyntaxToken> string_token_ending_at(const syntax::SyntaxTree& tree, TextSize offset) {
  std::optional<syntax::SyntaxToken> token = left_token_at(tree, offset);
  if (!token || token->kind() != syntax::SyntaxKind::String) return std::nullopt;
  return token;
}

// The expression-string argument passed with exactly this token range.
std::optional<ExprId> expression_argument_with_range(const FileAnalysis& file, syntax::TextRange range) {
  // Scans the arguments of every call. Since both ends must match, a literal inside a larger
  // argument, such as `"a" .. "b"`, is not found.
  for (std::size_t i = 0; i < file.exprs.size(); ++i) {
    const auto* call = file.exprs[i].as<Expr::Call>();
    if (!call) continue;
    const auto ranges = call->args.ranges();
    // Arguments and ranges are paired by index, so the loop stops at the shorter of the two.
    for (std::size_t k = 0; k < call->args.size() && k < ranges.size(); ++k) {
      if (ranges[k].start != range.start || ranges[k].end != range.end) continue;
      if (file.calls.expression_arguments.contains(call->args[k])) return call->args[k];
    }
  }
  return std::nullopt;
}

// Spelled-out ASCII ranges keep the result independent of the locale and reject every byte of a
// multi-byte UTF-8 character.
bool is_expression_word_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

void append_table_field_texts(const AnalysisData& data, TableIndex table, StringSet& seen,
                              IdSet<TableIndex>& visited, std::vector<std::pair<std::string, std::string>>& out) {
  // A parent chain may loop back; each table is listed once.
  if (!visited.insert(table).second) return;
  const TableInfo& info = data.table(table);
  for (const auto& [name, field] : info.fields) {
    // A table's own names enter `seen` before its parents are walked, which is what makes a
    // child's field hide theirs.
    if (!seen.insert(name).second) continue;
    out.emplace_back(name, field_type_text(data, field, 0));
  }
  // Recursion is as deep as the parent chain, so each level goes through the stack-growing helper.
  // One parent's whole chain is listed before the next parent.
  for (const TableIndex parent : info.parents)
    platform::grow_stack([&] { append_table_field_texts(data, parent, seen, visited, out); });
}

}  // namespace

std::optional<ExpressionStringSite> expression_string_at(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                         TextSize offset) {
  if (file.calls.expression_arguments.empty()) return std::nullopt;
  const std::optional<syntax::SyntaxToken> token = string_token_ending_at(tree, offset);
  if (!token) return std::nullopt;
  const syntax::TextRange range = token->text_range();
  const std::optional<ExprId> argument = expression_argument_with_range(file, range);
  if (!argument) return std::nullopt;
  // An argument with no recorded string value yields no site.
  const auto text = file.string_values.find(*argument);
  if (text == file.string_values.end()) return std::nullopt;
  return ExpressionStringSite{file.calls.expression_arguments.at(*argument).environments, text->second,
                              string_content_offset(tree, range.start)};
}

std::optional<EmbeddedWord> identifier_bounds_at(const ExpressionStringSite& site, TextSize offset) {
  // Must precede the subtraction, which would otherwise wrap to a huge index.
  if (offset < site.content_start) return std::nullopt;
  const std::size_t at = offset - site.content_start;
  const std::string& text = site.text;
  // An offset just past the last byte, or on a space or operator, gives no word.
  if (at >= text.size() || !is_expression_word_byte(text[at])) return std::nullopt;
  std::size_t left = at;
  while (left > 0 && is_expression_word_byte(text[left - 1])) --left;
  std::size_t right = at + 1;
  while (right < text.size() && is_expression_word_byte(text[right])) ++right;
  // With content starting at 10 and the text `hp > max`, offset 16 is index 6; the run grows to 5
  // and 8, giving `max` at 15 to 18.
  return EmbeddedWord{text.substr(left, right - left), static_cast<TextSize>(site.content_start + left),
                      static_cast<TextSize>(site.content_start + right)};
}

void table_field_texts(const AnalysisData& data, TableIndex table, StringSet& seen,
                       std::vector<std::pair<std::string, std::string>>& out) {
  // The visited set is new for each call while `seen` belongs to the caller. Over several tables,
  // a shared parent is walked again but adds no repeated names, and earlier tables win.
  IdSet<TableIndex> visited;
  append_table_field_texts(data, table, seen, visited, out);
}

}  // namespace orvane::engine::analysis::queries
