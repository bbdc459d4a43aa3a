// Stand-in until the tables behind versions is built.
#include "engine/analysis/resolve/field_types.hpp"

namespace orvane::engine::analysis::resolve {

std::optional<TableIndex> symbol_version_table(AnalysisContext&, SymbolIndex, std::uint64_t, std::string_view, ExprId) {
  return std::nullopt;
}

std::optional<TableIndex> expr_table_source(AnalysisContext&, ExprId) { return std::nullopt; }

std::optional<core::ValueType> memo_only_type(const AnalysisContext&, ExprId, std::uint32_t) { return std::nullopt; }

}  // namespace orvane::engine::analysis::resolve
