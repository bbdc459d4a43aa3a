// String literals that hold a small Lua expression over the fields of some tables: the
// site under the cursor, the word inside it, and the fields those tables offer.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

struct ExpressionStringSite {
  // The tables whose fields the expression may name.
  std::vector<TableIndex> tables;
  // The literal's string value.
  std::string text;
  // Just past the literal's opening delimiter.
  TextSize content_start = 0;
  friend bool operator==(const ExpressionStringSite&, const ExpressionStringSite&) = default;
};

struct EmbeddedWord {
  std::string word;
  TextSize start = 0;
  TextSize end = 0;  // exclusive
  friend bool operator==(const EmbeddedWord&, const EmbeddedWord&) = default;
};

// The expression-string argument whose literal is the String token at the offset (between
// two tokens, the one that ends there).
std::optional<ExpressionStringSite> expression_string_at(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                         TextSize offset);

// The run of ASCII letters, digits and "_" of the site's text around the offset. Offsets
// follow the value, so they match the source only while the literal has no escapes.
std::optional<EmbeddedWord> identifier_bounds_at(const ExpressionStringSite& site, TextSize offset);

// Appends (name, type text) for each field of the table and then, depth first, of its
// parents; a name already in `seen` is skipped, so a child's field hides its parents'.
void table_field_texts(const AnalysisData& data, TableIndex table, StringSet& seen,
                       std::vector<std::pair<std::string, std::string>>& out);

}  // namespace orvane::engine::analysis::queries
