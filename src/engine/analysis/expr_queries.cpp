// Expression queries over the IR.
#include "engine/analysis/expr_queries.hpp"

#include "platform/invariant.hpp"

namespace orvane::engine::analysis {

std::optional<SymbolIndex> expr_is_symbol_path(const AnalysisData&, ExprId) {
  platform::invariant_stop("expr_is_symbol_path is not built yet");
}
std::optional<SymbolPath> expr_symbol_path(const AnalysisData&, ExprId) {
  platform::invariant_stop("expr_symbol_path is not built yet");
}
std::optional<ExprId> setmetatable_call_target(const AnalysisData&, ExprId) {
  platform::invariant_stop("setmetatable_call_target is not built yet");
}
std::optional<TableIndex> expr_table_id(const AnalysisData&, ExprId, bool) {
  platform::invariant_stop("expr_table_id is not built yet");
}
std::optional<TableIndex> name_table_id(const AnalysisData&, std::string_view, ScopeIndex) {
  platform::invariant_stop("name_table_id is not built yet");
}
std::optional<TableIndex> name_table_id_in_file(const AnalysisData&, std::string_view, ScopeIndex, bool) {
  platform::invariant_stop("name_table_id_in_file is not built yet");
}
std::optional<TableIndex> enclosing_method_owner_table(const AnalysisData&, const syntax::SyntaxNode&) {
  platform::invariant_stop("enclosing_method_owner_table is not built yet");
}
std::uint8_t nil_check_state(const AnalysisData&, ExprId, ScopeIndex, TextSize) {
  platform::invariant_stop("nil_check_state is not built yet");
}

}  // namespace orvane::engine::analysis
