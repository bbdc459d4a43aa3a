// Document highlights: the keywords of the statement under a block keyword, else every
// occurrence of the symbol or member under the offset; and the target-under-offset lookup
// the reference searches share.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/references.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

enum class HighlightKind : std::uint8_t { Text = 0, Write = 1 };

struct DocumentHighlight {
  TextRange range;
  HighlightKind kind = HighlightKind::Text;
  friend bool operator==(const DocumentHighlight&, const DocumentHighlight&) = default;
};

// `break` and `return` are Write; every other keyword and every occurrence is Text.
std::optional<std::vector<DocumentHighlight>> document_highlights_at(const FileAnalysis& analysis,
                                                                     const syntax::SyntaxTree& tree, TextSize offset);

// The symbol or member under the offset: names, member names, constructor keys, and the
// names of `---@param` and `---@field` lines.
std::optional<ReferenceTarget> symbol_ref_at(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                             TextSize offset);

// The references of the target under the offset; none without a target or references.
std::optional<std::vector<TextRange>> occurrences_at(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                                     TextSize offset, bool include_declaration);

// The parameter a `---@param` name under the offset documents (the function right below),
// with the name's range.
struct DocumentedParam {
  SymbolIndex symbol;
  std::string name;
  TextRange range;
};
std::optional<DocumentedParam> documented_param_at(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                                   TextSize offset);

// The keyword groups.
std::vector<DocumentHighlight> if_chain_keywords(const syntax::SyntaxNode& chain);
std::vector<DocumentHighlight> loop_keywords(const syntax::SyntaxNode& loop);
std::vector<DocumentHighlight> function_keywords(const syntax::SyntaxNode& function);
std::vector<DocumentHighlight> child_tokens_of_kinds(const syntax::SyntaxNode& node,
                                                     std::initializer_list<syntax::SyntaxKind> kinds);
// The tokens of `kind` in the node's subtree, nodes of the stop kinds not entered.
std::vector<syntax::SyntaxToken> collect_keyword_tokens(const syntax::SyntaxNode& node, syntax::SyntaxKind kind,
                                                        std::initializer_list<syntax::SyntaxKind> stop);

}  // namespace orvane::engine::analysis::queries
