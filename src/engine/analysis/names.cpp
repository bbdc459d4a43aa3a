// Name lookup through the scope chain, visible versions, globals by name.
#include "engine/analysis/names.hpp"

#include "platform/invariant.hpp"

namespace orvane::engine::analysis {

std::optional<SymbolIndex> lookup_name(const AnalysisData&, SymbolNameRef, ScopeIndex, bool, SymbolIndex) {
  platform::invariant_stop("lookup_name is not built yet");
}
std::optional<SymbolIndex> lookup_name_at(const AnalysisData&, SymbolNameRef, ScopeIndex, TextSize) {
  platform::invariant_stop("lookup_name_at is not built yet");
}
std::uint64_t visible_version(const AnalysisData&, SymbolIndex, ScopeIndex) {
  platform::invariant_stop("visible_version is not built yet");
}
std::optional<SymbolIndex> global_symbol_by_name(const AnalysisData&, std::string_view) {
  platform::invariant_stop("global_symbol_by_name is not built yet");
}
std::optional<TableIndex> shared_global_by_name(const AnalysisData& data, std::string_view name) {
  const PreResolvedGlobals& store = data.store();
  if (store.scope0_symbols.empty()) return std::nullopt;
  auto it = store.scope0_symbols.find(SymbolNameRef::name(name));
  if (it == store.scope0_symbols.end() || !it->second.is_global()) return std::nullopt;
  const Symbol* symbol = store.symbols.find(it->second.position());
  if (!symbol || symbol->versions.empty() || !symbol->versions.back().resolved) return std::nullopt;
  return symbol->versions.back().resolved->table_index();
}
std::optional<SymbolIndex> root_symbol_by_name(const AnalysisData&, SymbolNameRef) {
  platform::invariant_stop("root_symbol_by_name is not built yet");
}
std::optional<ScopeIndex> position_in_scope_range(const AnalysisData&, TextSize, RangeTie) {
  platform::invariant_stop("position_in_scope_range is not built yet");
}

}  // namespace orvane::engine::analysis
