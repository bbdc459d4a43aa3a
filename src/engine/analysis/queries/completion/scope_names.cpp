// Names in scope, the store's globals and the keywords matching the word being typed.
#include "engine/analysis/queries/completion/scope_names.hpp"

#include <array>
#include <string>

#include "engine/analysis/queries/completion/call_snippet.hpp"
#include "engine/analysis/queries/completion/item_conventions.hpp"
#include "engine/analysis/queries/completion/table_fields.hpp"
#include "engine/analysis/scope_locator.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using syntax::SyntaxKind;

constexpr std::array<std::string_view, 21> kScopeKeywords = {
    "and", "break", "do",  "else", "elseif", "end",    "false", "for",  "function", "if",   "in",
    "local", "nil", "not", "or",   "repeat", "return", "then",  "true", "until",    "while"};

bool keyword_matches(std::string_view keyword, std::string_view prefix) {
  return keyword.size() >= prefix.size() && keyword.substr(0, prefix.size()) == prefix;
}

// The keyword a loop or branch head the cursor follows still lacks: "do" or "then".
std::optional<std::string_view> missing_head_keyword(const syntax::SyntaxTree& tree, TextSize word_start) {
  const syntax::TokenAtOffset at = tree.token_at_offset(word_start - 1);
  if (at.is_none()) return std::nullopt;
  std::uint32_t index = at.left.index();
  while (true) {
    const SyntaxKind k = tree.token_kind(index);
    if (k != SyntaxKind::Whitespace && k != SyntaxKind::Newline) break;
    if (index == 0) return std::nullopt;
    --index;
  }
  const syntax::SyntaxToken token(&tree, index);
  switch (token.kind()) {
    case SyntaxKind::ElseIfKeyword:
    case SyntaxKind::ForKeyword:
    case SyntaxKind::IfKeyword:
    case SyntaxKind::InKeyword:
    case SyntaxKind::WhileKeyword:
      return std::nullopt;
    default:
      break;
  }
  for (std::optional<syntax::SyntaxNode> node = token.parent(); node; node = node->parent()) {
    switch (node->kind()) {
      case SyntaxKind::Block:
        return std::nullopt;
      case SyntaxKind::WhileLoop:
        if (node->has_child_of_kind(SyntaxKind::DoKeyword)) return std::nullopt;
        return "do";
      case SyntaxKind::ForInLoop:
        if (!node->has_child_of_kind(SyntaxKind::InKeyword) || node->has_child_of_kind(SyntaxKind::DoKeyword))
          return std::nullopt;
        return "do";
      case SyntaxKind::IfBranch:
        if (node->has_child_of_kind(SyntaxKind::ThenKeyword)) return std::nullopt;
        return "then";
      default:
        break;
    }
  }
  return std::nullopt;
}

// Where the innermost block around the token begins (0 for a block without tokens).
std::optional<TextSize> enclosing_block_start(const syntax::SyntaxToken& token) {
  for (std::optional<syntax::SyntaxNode> node = token.parent(); node; node = node->parent()) {
    if (node->kind() == SyntaxKind::Block) return node->text_range() ? node->text_range()->start : 0;
  }
  return std::nullopt;
}

// The character before the cursor lies in one of the symbol's definitions (in the block,
// when there is one): the name being declared is not offered in its own initialiser, also
// while the cursor ends the statement.
bool declared_at_cursor(const Symbol& symbol, TextSize offset, std::optional<TextSize> block_start) {
  for (const SymbolVersion& v : symbol.versions) {
    if (block_start && v.def.start < *block_start) continue;
    if (v.def.start < offset && offset <= v.def.end) return true;
  }
  return false;
}

const core::ValueType* last_typed_version(const Symbol& symbol) {
  for (auto it = symbol.versions.rbegin(); it != symbol.versions.rend(); ++it)
    if (it->resolved) return &*it->resolved;
  return nullptr;
}

bool is_class_table(const AnalysisData& data, const core::ValueType* type) {
  if (!type || type->kind() != core::TypeKind::Table) return false;
  const std::optional<TableIndex> table = type->table_index();
  return table && data.table(*table).name.has_value();
}

struct ScopeItemBuilder {
  const FileAnalysis& file;
  std::string_view prefix;
  CompletionData data;
  bool call_snippets_allowed = false;
  StringSet offered{};
  std::vector<CompletionItem> items{};

  // Adds the name to the offered set; true when it was not there and matches the prefix.
  bool admit(const std::string& name) {
    if (!offered.insert(name).second) return false;
    return matches_lower_prefix(name, prefix);
  }

  void add(const std::string& name, const core::ValueType* type, bool global) {
    CompletionItemKind kind = CompletionItemKind::Variable;
    const bool is_function = type && type->kind() == core::TypeKind::Function;
    if (is_function) {
      kind = CompletionItemKind::Function;
    } else if (is_class_table(file, type)) {
      kind = CompletionItemKind::Class;
    } else if (global && type && type->kind() == core::TypeKind::Table && type->table_index()) {
      kind = CompletionItemKind::Module;
    }
    CompletionItem item{.label = name, .kind = kind, .sort_text = global ? global_sort_text(name) : local_sort_text(name)};
    if (is_function && call_snippets_allowed) {
      if (const auto function = type->function_index()) {
        if (auto snippet = call_snippet(file, name, *function, false)) {
          item.insert_text = std::move(*snippet);
          item.insert_text_format = InsertTextFormat::Snippet;
        }
      }
    }
    item.tags = deprecated_tags(file, type);
    item.data = data;
    items.push_back(std::move(item));
  }

  void add_globals(const SymbolMap& names) {
    for (const auto& [key, symbol] : names) {
      const std::string* name = key.text();
      if (!name || !admit(*name)) continue;
      add(*name, last_typed_version(file.symbol(symbol)), true);
    }
  }
};

}  // namespace

std::optional<std::vector<CompletionItem>> complete_scope(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                          std::string_view source, TextSize offset,
                                                          bool call_snippets_allowed) {
  if (offset == 0 || offset > source.size()) return std::nullopt;
  const syntax::TokenAtOffset at = tree.token_at_offset(offset - 1);
  if (at.is_none()) return std::nullopt;
  if (syntax::is_keyword(at.left.kind())) return std::nullopt;

  if (auto fields = complete_table_fields(file, tree, source, offset); fields && !fields->empty()) return fields;

  const std::optional<ScopeIndex> scope = completion_scope_at(file, offset - 1);
  if (!scope) return std::nullopt;
  const TypedWord word = typed_word_before(source, offset);
  const CompletionData data{.scope = true, .offset = offset, .replace_start = word.start};

  if (word.start != 0) {
    if (const auto keyword = missing_head_keyword(tree, word.start)) {
      if (!keyword_matches(*keyword, word.prefix)) return std::nullopt;
      const std::string label(*keyword);
      return std::vector{CompletionItem{
          .label = label, .kind = CompletionItemKind::Keyword, .sort_text = local_sort_text(label), .data = data}};
    }
  }

  const std::optional<TextSize> block_start = enclosing_block_start(at.left);
  ScopeItemBuilder builder{.file = file, .prefix = word.prefix, .data = data, .call_snippets_allowed = call_snippets_allowed};
  for (std::optional<ScopeIndex> s = scope; s; s = file.scope(*s).parent) {
    for (const auto& [key, symbol] : file.scope(*s).symbols) {
      const std::string* name = key.text();
      if (!name) continue;
      const Symbol& record = file.symbol(symbol);
      // A local declared further down is not in scope yet: Lua reads the outer name or the global
      // there, so that one stays on offer.
      if (file.local_symbols.contains(symbol) && record.versions.front().def.start >= offset) continue;
      if (!builder.admit(*name)) continue;
      if (declared_at_cursor(record, offset, block_start)) continue;
      builder.add(*name, last_typed_version(record), false);
    }
  }
  if (file.shared) {
    builder.add_globals(file.store().scope0_symbols);
    if (file.frame_xml) builder.add_globals(file.store().framexml_scope0_symbols);
  }
  if (!word.prefix.empty()) {
    for (const std::string_view keyword : kScopeKeywords) {
      if (!keyword_matches(keyword, word.prefix)) continue;
      const std::string label(keyword);
      builder.items.push_back(CompletionItem{
          .label = label, .kind = CompletionItemKind::Keyword, .sort_text = local_sort_text(label), .data = data});
    }
  }
  if (builder.items.empty()) return std::nullopt;
  sort_by_sort_text(builder.items);
  return std::move(builder.items);
}

}  // namespace orvane::engine::analysis::queries
