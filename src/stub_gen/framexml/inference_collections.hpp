// What the engine's analysis of the retail UI Lua adds: inferred function signatures
// and the fields the code assigns at run time.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "stub_gen/lua_file_walk.hpp"

namespace orvane::stub_gen {

struct GenericBinding {
  std::string type_variable;
  std::string parameter;
};

struct InferredSignature {
  std::vector<std::string> params;
  std::vector<std::string> returns;
  std::vector<GenericBinding> generics;
};

// Function name (global, or owner path and method joined by "." or ":") to its signature.
using InferredSignatures = std::map<std::string, InferredSignature, std::less<>>;
// Class name to field names.
using ClassFieldSets = std::map<std::string, NameSet, std::less<>>;

// The store is held for the call only.
InferredSignatures collect_framexml_global_functions(const std::filesystem::path& retail_checkout,
                                                     engine::analysis::model::StoreRef store,
                                                     const NameSet& global_functions, const NameSet& utility_names);
ClassFieldSets collect_framexml_runtime_fields(const std::filesystem::path& retail_checkout,
                                               engine::analysis::model::StoreRef store);

}  // namespace orvane::stub_gen
