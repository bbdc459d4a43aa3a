// The inferred stub files; not filled in yet, so the fields are none and the texts empty.
#include "stub_gen/framexml/inferred_stubs.hpp"

namespace orvane::stub_gen {

ClassFieldSets filter_onload_fields(const OnLoadFields&, const engine::analysis::model::PreResolvedGlobals&) {
  return {};
}
std::string render_inferred_returns(const InferredSignatures&, const std::vector<std::filesystem::path>&) {
  return {};
}
std::string render_inferred_fields(const ClassFieldSets&, const ClassFieldSets&) { return {}; }

}  // namespace orvane::stub_gen
