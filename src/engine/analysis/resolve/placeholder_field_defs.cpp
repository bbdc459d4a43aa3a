// Stand-in until the field definitions is built.
#include "engine/analysis/resolve/field_types.hpp"

namespace orvane::engine::analysis::resolve {

void invalidate_field_readers(AnalysisContext&, const TableFieldSet&, const IdSet<ExprId>&) {}

void merge_field_definition(AnalysisContext&, const PendingRootField&, SymbolIndex, TableIndex) {}

}  // namespace orvane::engine::analysis::resolve
