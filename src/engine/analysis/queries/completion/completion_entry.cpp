// Routing of a completion request to the one context that applies at the cursor.
#include "engine/analysis/queries/completion/completion_entry.hpp"

#include <array>
#include <string>
#include <utility>

#include "engine/analysis/queries/completion/annotation_comment.hpp"
#include "engine/analysis/queries/completion/item_conventions.hpp"
#include "engine/analysis/queries/completion/members.hpp"
#include "engine/analysis/queries/completion/scope_names.hpp"
#include "engine/analysis/queries/completion/string_values.hpp"
#include "engine/analysis/queries/expression_strings.hpp"
#include "engine/analysis/queries/query_context.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {

namespace {

// Words of the expression language that name no field.
bool is_expression_keyword(std::string_view word) {
  constexpr std::array<std::string_view, 6> words = {"or", "and", "not", "nil", "true", "false"};
  for (const std::string_view w : words)
    if (w == word) return true;
  return false;
}

std::optional<std::vector<CompletionItem>> expression_string_fields(const FileAnalysis& file,
                                                                    const syntax::SyntaxTree& tree, TextSize offset) {
  const std::optional<ExpressionStringSite> site = expression_string_at(file, tree, offset);
  if (!site) return std::nullopt;
  if (const auto word = identifier_bounds_at(*site, offset); word && is_expression_keyword(word->word))
    return std::nullopt;
  StringSet seen;
  std::vector<std::pair<std::string, std::string>> fields;
  for (const TableIndex table : site->tables) table_field_texts(file, table, seen, fields);
  if (fields.empty()) return std::nullopt;
  std::vector<CompletionItem> items;
  items.reserve(fields.size());
  for (auto& [name, text] : fields)
    items.push_back(CompletionItem{.label = std::move(name), .kind = CompletionItemKind::Variable, .detail = std::move(text)});
  return items;
}

// No call snippet when the next character that is not a blank opens a call already.
bool call_snippets_allowed_at(std::string_view source, TextSize offset) {
  for (std::size_t i = offset; i < source.size(); ++i) {
    if (source[i] == ' ' || source[i] == '\t') continue;
    return source[i] != '(';
  }
  return true;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

std::optional<std::vector<CompletionItem>> complete_at(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                       TextSize offset, std::string_view source, bool no_snippets,
                                                       bool no_call_snippets) {
  if (offset == 0) return std::nullopt;
  const QueryContextGuard restore(QueryContext::for_offset(file, offset - 1));
  if (offset - 1 >= source.size()) return std::nullopt;

  if (auto fields = expression_string_fields(file, tree, offset)) return fields;

  const syntax::TokenAtOffset at = tree.token_at_offset(offset - 1);
  if (!at.is_none()) {
    const syntax::SyntaxToken token = at.left;
    if (token.kind() == syntax::SyntaxKind::String)
      return complete_string_values(file, tree, source, offset, token);
    if (token.kind() == syntax::SyntaxKind::Comment && token.text().starts_with("---")) {
      const syntax::TextRange range = token.text_range();
      const TextSize end = offset < range.end ? offset : range.end;
      const std::string_view text = source.substr(range.start, end - range.start);
      std::vector<CompletionItem> items = complete_annotation_comment(file, text, token, !no_snippets);
      if (!items.empty()) return items;
    }
  }

  const bool call_snippets = !no_call_snippets && call_snippets_allowed_at(source, offset);
  const char c = source[offset - 1];
  if (c == '.' || c == ':') return complete_members(file, tree, source, offset, "", call_snippets);
  if (is_identifier_byte(c)) {
    TextSize start = offset - 1;
    while (start > 0 && is_identifier_byte(source[start - 1])) --start;
    if (start != 0 && (source[start - 1] == '.' || source[start - 1] == ':')) {
      return complete_members(file, tree, source, start, ascii_lower(source.substr(start, offset - start)),
                              call_snippets);
    }
  }
  return complete_scope(file, tree, source, offset, call_snippets);
}

}  // namespace orvane::engine::analysis::queries
