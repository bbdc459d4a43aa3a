// The newest version of a symbol made in a scope or one of its parents, for the joins
// after if-chains: deep in nested ifs it passes over the inner branches' versions in
// steps that do not grow with their number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::ir {

// The newest version of `symbol` whose scope is `scope` or one of its parents; 0 when
// none. Walks every version, newest first, parent by parent.
std::uint64_t version_in_chain_plain(const AnalysisData& data, SymbolIndex symbol, ScopeIndex scope);

// Per symbol, for each version the nearest older one in a lower-numbered scope. It takes
// in the versions appended since its last use (versions are only appended during the
// walk); the ones newer than a join's scope are passed over through these links.
class ChainVersionIndex {
 public:
  // The same answer as `version_in_chain_plain`.
  std::uint64_t newest_in_chain(const AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope);

 private:
  static constexpr std::uint32_t NONE = UINT32_MAX;
  static constexpr std::size_t SHORT = 8;
  model::IdMap<SymbolIndex, std::vector<std::uint32_t>> lower_;
};

}  // namespace orvane::engine::analysis::ir
