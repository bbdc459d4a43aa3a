// Structural compatibility until the comparison is built: never compatible.
#include "engine/analysis/resolve/type_equivalence.hpp"

namespace orvane::engine::analysis::resolve {

bool types_structurally_compatible(AnalysisContext&, const core::ValueType&, const core::ValueType&, std::uint32_t) {
  return false;
}

}  // namespace orvane::engine::analysis::resolve
