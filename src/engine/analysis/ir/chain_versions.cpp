// The newest version in a scope chain: the plain scan and the one through links to older
// versions in lower-numbered scopes.
#include "engine/analysis/ir/chain_versions.hpp"

#include "engine/analysis/names.hpp"
#include "engine/analysis/scope_chain_index.hpp"

namespace orvane::engine::analysis::ir {

std::uint64_t version_in_chain_plain(const AnalysisData& data, SymbolIndex symbol, ScopeIndex scope) {
  const auto& versions = data.symbol(symbol).versions;
  for (std::uint64_t i = versions.size(); i-- > 0;)
    if (scope_at_or_inside(data, scope, versions[i].scope)) return i;
  return 0;
}

std::uint64_t ChainVersionIndex::newest_in_chain(const AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope) {
  const auto& versions = ctx.symbol(symbol).versions;
  const ScopeChainIndex* index = scope_chain_index(ctx);
  if (!index || versions.size() >= NONE) return version_in_chain_plain(ctx, symbol, scope);
  if (versions.size() <= SHORT) {
    // Few versions: scanning them costs less than keeping links for them.
    for (std::uint64_t i = versions.size(); i-- > 0;) {
      const ScopeIndex at = versions[i].scope;
      if (at == scope) return i;
      if (scope < at) continue;
      if (index->is_proper_ancestor(at, scope)) return i;
    }
    return 0;
  }
  std::vector<std::uint32_t>& lower = lower_[symbol];
  // Versions are only appended during the walk; fewer than taken in means another list.
  if (lower.size() > versions.size()) lower.clear();
  for (auto i = static_cast<std::uint32_t>(lower.size()); i < versions.size(); ++i) {
    std::uint32_t j = i == 0 ? NONE : i - 1;
    // Between lower[j] and j every scope is at least j's: none lower than i's either.
    while (j != NONE && !(versions[j].scope < versions[i].scope)) j = lower[j];
    lower.push_back(j);
  }
  std::uint32_t i = versions.empty() ? NONE : static_cast<std::uint32_t>(versions.size() - 1);
  while (i != NONE) {
    const ScopeIndex at = versions[i].scope;
    if (at == scope) return i;
    if (scope < at) {
      // An indexed tree lists parents first: a scope opened after `scope` is not one of
      // its parents, and neither is any scope between here and the link.
      i = lower[i];
      continue;
    }
    if (index->is_proper_ancestor(at, scope)) return i;
    i = i == 0 ? NONE : i - 1;
  }
  return 0;
}

}  // namespace orvane::engine::analysis::ir
