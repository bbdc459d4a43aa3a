// Whether a symbol is an optional parameter of one of the file's functions.
#include <algorithm>

#include "engine/analysis/queries/field_display.hpp"

namespace orvane::engine::analysis::queries {

bool param_is_optional(const AnalysisData& data, SymbolIndex symbol) {
  if (symbol.is_global()) return false;
  for (std::size_t i = 0; i < data.functions.size(); ++i) {
    const Function& function = data.functions[i];
    const auto it = std::find(function.args.begin(), function.args.end(), symbol);
    if (it == function.args.end()) continue;
    const auto position = static_cast<std::size_t>(it - function.args.begin());
    return position < function.param_optional.size() && function.param_optional[position];
  }
  return false;
}

}  // namespace orvane::engine::analysis::queries
