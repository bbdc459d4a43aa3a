// The stub-function test and the classic-flavor exemption of stub deprecations.
#include "engine/analysis/queries/stub_deprecation.hpp"

namespace orvane::engine::analysis::queries {

bool is_stub_function(const AnalysisData& data, FunctionIndex id) {
  // A workspace layer holds the workspace's functions after the stub ones.
  return id.is_global() && data.shared && id.position() < data.shared->stub_functions_end;
}

bool stub_deprecation_exempt(const AnalysisData& data, FunctionIndex id) {
  if (!is_stub_function(data, id)) return false;
  const core::FlavorSet flavors = data.file_flavors.empty() ? data.configured_flavors : data.file_flavors;
  if (flavors.empty()) return false;
  const core::FlavorSet classic = core::FlavorSet::classic() | core::FlavorSet::classic_era();
  const core::FlavorSet own = data.function(id).flavors;
  const core::FlavorSet exists_in = own.empty() ? classic : own;
  return (flavors & exists_in).intersects(classic);
}

}  // namespace orvane::engine::analysis::queries
