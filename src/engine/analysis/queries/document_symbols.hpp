// The outline of one analysed file: its top-level names, its own classes with their methods,
// and the nested functions and multi-line control blocks of its function bodies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

enum class DocSymbolKind : std::uint8_t { Function = 0, Method = 1, Class = 2, Variable = 3, Struct = 4 };

struct DocSymbol {
  std::string name;
  std::vector<DocSymbol> children;  // ordered by range start
  std::optional<std::string> detail;
  DefNode range;            // covers the children's ranges
  DefNode selection_range;  // the part that names the symbol
  bool deprecated = false;
  DocSymbolKind kind = DocSymbolKind::Variable;
  friend bool operator==(const DocSymbol&, const DocSymbol&) = default;
};

// The top level of the outline, ordered by range start (equal starts in the order made).
// `tree` must be the tree the analysis was built from.
std::vector<DocSymbol> document_symbols(const FileAnalysis& analysis, const syntax::SyntaxTree& tree);

// "function name(params): returns" of one function, as the outline shows it.
std::string function_symbol_detail(const AnalysisData& analysis, FunctionIndex function, std::string_view name);

}  // namespace orvane::engine::analysis::queries
