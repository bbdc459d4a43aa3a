// Semantic-token classification of one analysed file: the names of dotted function
// definitions, function-valued names, and the tokens of embedded code strings.
#pragma once

#include <cstdint>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// Indices into the token-type legend announced at start-up.
enum SemanticTokenType : std::uint32_t {
  SEMANTIC_FUNCTION = 0,
  SEMANTIC_VARIABLE = 1,
  SEMANTIC_KEYWORD = 2,
  SEMANTIC_NUMBER = 3,
  SEMANTIC_OPERATOR = 4,
  SEMANTIC_CLASS = 5,
  SEMANTIC_PROPERTY = 6,
  SEMANTIC_METHOD = 7,
  SEMANTIC_BUILTIN_CONSTANT = 8,
};

// Bits of the modifier legend.
inline constexpr std::uint32_t SEMANTIC_DEFAULT_LIBRARY = 1;
inline constexpr std::uint32_t SEMANTIC_DEPRECATED = 2;

struct SemanticToken {
  std::uint32_t start = 0;
  std::uint32_t length = 0;
  std::uint32_t token_type = 0;
  std::uint32_t modifiers = 0;
  friend bool operator==(const SemanticToken&, const SemanticToken&) = default;
};

// The whole file's tokens, sorted by start (equal starts in the order they were made),
// never overlapping.
std::vector<SemanticToken> semantic_tokens(const FileAnalysis& analysis, const syntax::SyntaxTree& tree);

// Exactly the tokens of `semantic_tokens` whose start lies in [start, end), found by visiting
// only what overlaps the range; a reversed range gives none.
std::vector<SemanticToken> semantic_tokens_in_range(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                                    std::uint32_t start, std::uint32_t end);

// A table type whose table has a name of its own, or a union or intersection with such a member.
bool type_is_named_table(const AnalysisData& analysis, const core::ValueType& type);

}  // namespace orvane::engine::analysis::queries
