// The OnLoad fields kept for the stubs, and the texts of InferredReturns.lua and InferredFields.lua.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "stub_gen/framexml/inference_collections.hpp"

namespace orvane::stub_gen {

using OnLoadFields = std::map<std::string, std::vector<std::string>, std::less<>>;

ClassFieldSets filter_onload_fields(const OnLoadFields& onload,
                                    const engine::analysis::model::PreResolvedGlobals& store);
// `stub_folders`: the combined stubs, then the generated stubs.
std::string render_inferred_returns(const InferredSignatures& signatures,
                                    const std::vector<std::filesystem::path>& stub_folders);
std::string render_inferred_fields(const ClassFieldSets& engine_fields, const ClassFieldSets& onload_fields);

}  // namespace orvane::stub_gen
