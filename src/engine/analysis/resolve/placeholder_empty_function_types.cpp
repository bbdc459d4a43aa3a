// Empty function stubs: none recognised until the type tests are built.
#include "engine/analysis/resolve/empty_function_types.hpp"

namespace orvane::engine::analysis::resolve {

bool is_empty_function_type(const AnalysisContext&, const core::ValueType&) { return false; }

}  // namespace orvane::engine::analysis::resolve
