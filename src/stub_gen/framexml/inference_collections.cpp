// The inference and field discovery; not filled in yet, so both answer empty and let the store go.
#include "stub_gen/framexml/inference_collections.hpp"

namespace orvane::stub_gen {

InferredSignatures collect_framexml_global_functions(const std::filesystem::path&, engine::analysis::model::StoreRef,
                                                     const NameSet&, const NameSet&) {
  return {};
}

ClassFieldSets collect_framexml_runtime_fields(const std::filesystem::path&, engine::analysis::model::StoreRef) {
  return {};
}

}  // namespace orvane::stub_gen
