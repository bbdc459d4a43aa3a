// The joins after an if-chain: field paths, facts after the chain, symbol merges.
#include "engine/analysis/ir/if_joins.hpp"

namespace orvane::engine::analysis::ir {

// No chain is joined yet: the branches' values stay in their scopes.
void merge_if_field_paths(AnalysisContext&, const IfRecord&) {}
void process_after_if_record(AnalysisContext&, const AfterIfRecord&) {}
void join_if_chain(AnalysisContext&, const WalkState&, const IfRecord&) {}

}  // namespace orvane::engine::analysis::ir
