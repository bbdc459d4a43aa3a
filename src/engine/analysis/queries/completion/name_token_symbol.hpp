// The symbol a Name token's text names from a scope: a receiver written as a plain name.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/analysis/analysis_data.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// Looked up from `scope` outwards, then among the store's globals.
std::optional<SymbolIndex> symbol_of_name_token(const AnalysisData& data, const syntax::SyntaxTree& tree,
                                                std::uint32_t token, ScopeIndex scope);

}  // namespace orvane::engine::analysis::queries
