// Placeholder until the call rule's table shapes are built: the type stays as it is.
#include "engine/analysis/resolve/table_shape_type.hpp"

namespace orvane::engine::analysis::resolve {

core::ValueType table_shape_type(AnalysisContext&, TableIndex, const core::ValueType& type) { return type; }

}  // namespace orvane::engine::analysis::resolve
