// Declaring symbols and versions, and the version predicates.
#include "engine/analysis/versions.hpp"

#include "platform/invariant.hpp"

namespace orvane::engine::analysis {

SymbolIndex declare_symbol_version(AnalysisContext&, SymbolName, ScopeIndex, DefNode, bool) {
  platform::invariant_stop("declare_symbol_version is not built yet");
}
std::pair<SymbolIndex, std::uint64_t> declare_symbol(AnalysisContext&, SymbolName, ScopeIndex, DefNode) {
  platform::invariant_stop("declare_symbol is not built yet");
}
std::uint64_t symbol_version_at(const AnalysisData&, SymbolIndex, ScopeIndex) {
  platform::invariant_stop("symbol_version_at is not built yet");
}
std::optional<std::uint64_t> push_non_nil_version(AnalysisContext&, SymbolIndex, ScopeIndex) {
  platform::invariant_stop("push_non_nil_version is not built yet");
}
void add_reference_version(AnalysisContext&, SymbolIndex, std::uint64_t, ScopeIndex) {
  platform::invariant_stop("add_reference_version is not built yet");
}
AddedVersion add_overload_return_version(AnalysisContext&, SymbolIndex, ScopeIndex, ExprId, std::uint64_t, std::vector<NarrowSelector>) {
  platform::invariant_stop("add_overload_return_version is not built yet");
}
void set_last_version_def(ChunkedVec<Symbol>&, SymbolIndex, ExprId) {
  platform::invariant_stop("set_last_version_def is not built yet");
}
void set_version_source(ChunkedVec<Symbol>&, SymbolIndex, std::uint64_t, ExprId) {
  platform::invariant_stop("set_version_source is not built yet");
}
bool version_is_refinement(const AnalysisData&, SymbolIndex, std::uint64_t) {
  platform::invariant_stop("version_is_refinement is not built yet");
}
bool version_assigns_value(const AnalysisData&, SymbolIndex, std::uint64_t) {
  platform::invariant_stop("version_assigns_value is not built yet");
}
bool version_is_nil(const AnalysisData&, SymbolIndex, std::uint64_t) {
  platform::invariant_stop("version_is_nil is not built yet");
}
std::uint64_t latest_marked_version(const AnalysisData&, SymbolIndex, std::uint64_t) {
  platform::invariant_stop("latest_marked_version is not built yet");
}
const std::vector<core::ValueType>* version_type_list(const AnalysisData&, SymbolIndex, std::uint64_t, const IdMap<ExprId, std::vector<core::ValueType>>&) {
  platform::invariant_stop("version_type_list is not built yet");
}
SymbolFact symbol_fact_at(const AnalysisData&, SymbolIndex, ScopeIndex) {
  platform::invariant_stop("symbol_fact_at is not built yet");
}

}  // namespace orvane::engine::analysis
