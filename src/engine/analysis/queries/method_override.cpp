// The class a root name stands for: its symbol's bound class, else the file's own class
// declaration of the name.
#include "engine/analysis/queries/method_override.hpp"

namespace orvane::engine::analysis::queries {

std::optional<TableIndex> method_override_of(const AnalysisData& data, SymbolIndex symbol, std::string_view name) {
  if (const auto bound = data.ir.symbol_classes.find(symbol); bound != data.ir.symbol_classes.end())
    return bound->second;
  if (!data.class_locations.contains(name)) return std::nullopt;
  const TableIndex* table = data.classes.get(name);
  if (!table) return std::nullopt;
  return *table;
}

}  // namespace orvane::engine::analysis::queries
