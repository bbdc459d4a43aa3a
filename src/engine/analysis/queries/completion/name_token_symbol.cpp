// Resolves a Name token's text as a name in scope.
#include "engine/analysis/queries/completion/name_token_symbol.hpp"

#include "engine/analysis/names.hpp"

namespace orvane::engine::analysis::queries {

std::optional<SymbolIndex> symbol_of_name_token(const AnalysisData& data, const syntax::SyntaxTree& tree,
                                                std::uint32_t token, ScopeIndex scope) {
  const syntax::SyntaxToken t(&tree, token);
  return lookup_name(data, model::SymbolNameRef::name(t.text()), scope);
}

}  // namespace orvane::engine::analysis::queries
