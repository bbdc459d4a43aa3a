// Whether a symbol is an optional parameter of one of the file's functions.

#include "engine/analysis/queries/field_display.hpp"
#include "engine/analysis/queries/symbol_facts.hpp"

namespace orvane::engine::analysis::queries {

bool param_is_optional(const AnalysisData& data, SymbolIndex symbol) {
  if (symbol.is_global()) return false;
  const std::optional<ParamPosition> at = param_position_of_symbol(data, symbol);
  return at && at->index < at->function->param_optional.size() && at->function->param_optional[at->index];
}

}  // namespace orvane::engine::analysis::queries
