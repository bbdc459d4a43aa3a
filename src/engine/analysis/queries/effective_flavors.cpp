// The flavor set type display assumes for a file.
#include "engine/analysis/queries/effective_flavors.hpp"

namespace orvane::engine::analysis::queries {

core::FlavorSet effective_flavors(const AnalysisData& data) {
  if (!data.file_flavors.empty()) return data.file_flavors;
  if (data.configured_flavors.bits() >= 2) return data.configured_flavors;
  return core::FlavorSet::retail();
}

bool secrets_possible(const AnalysisData& data) {
  return effective_flavors(data).intersects(core::FlavorSet::retail() | core::FlavorSet::forever());
}

}  // namespace orvane::engine::analysis::queries
