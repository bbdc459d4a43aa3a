// The type a symbol had where a name token read it.
#include "engine/analysis/queries/symbol_in_function_list.hpp"

namespace orvane::engine::analysis::queries {

std::optional<core::ValueType> symbol_in_function_list(const AnalysisData& data, SymbolIndex symbol,
                                                       TextSize offset) {
  const std::optional<std::uint64_t> recorded = data.name_versions.find(offset);
  if (!recorded) return std::nullopt;
  const Symbol& record = data.symbol(symbol);
  // The offset may belong to another symbol's token; a position it does not have is none.
  if (*recorded >= record.versions.size()) return std::nullopt;
  return record.versions[*recorded].resolved;
}

}  // namespace orvane::engine::analysis::queries
