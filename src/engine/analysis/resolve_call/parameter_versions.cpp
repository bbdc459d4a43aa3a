// Parameter positions to the versions of their symbols.
#include "engine/analysis/resolve_call/parameter_versions.hpp"

namespace orvane::engine::analysis::resolve_call {

// Pairs the symbol at the position with the number of earlier positions holding it, without
// checking that such a version is stored.
std::optional<VersionKey> parameter_version(const AnalysisData& data, FunctionIndex function,
                                            std::uint64_t position) {
  const Function& f = data.function(function);
  if (position >= f.args.size()) return std::nullopt;
  const SymbolIndex symbol = f.args[position];
  std::uint64_t repeats = 0;
  // For args (x, y, x), position 2 gives version 1 of x; position 1 gives version 0 of y.
  for (std::uint64_t j = 0; j < position; ++j)
    if (f.args[j] == symbol) ++repeats;
  return VersionKey{symbol, repeats};
}

std::optional<core::ValueType> parameter_type(const AnalysisData& data, FunctionIndex function,
                                              std::uint64_t position) {
  const std::optional<VersionKey> key = parameter_version(data, function, position);
  if (!key) return std::nullopt;
  const Symbol& symbol = data.symbol(key->first);
  // parameter_version does not look at the version list, so the bound is tested here before
  // indexing.
  if (key->second >= symbol.versions.size()) return std::nullopt;
  return symbol.versions[key->second].resolved;
}

}  // namespace orvane::engine::analysis::resolve_call
