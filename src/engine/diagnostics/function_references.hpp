// The reference record of one analysed file, and the definitions that tell it which
// qualified names a function of the file is known by.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/path_key.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/diagnostics/workspace_reference_index.hpp"

namespace orvane::engine::diagnostics {

// One file's part: definition start offset -> the qualified names of the globals the
// global scan recorded there.
using FunctionDefinitions = std::unordered_map<std::uint32_t, std::vector<std::string>>;

// The workspace's definitions by defining file.
core::PathMap<FunctionDefinitions> collect_function_definitions(std::span<const annotations::ExternalGlobal> globals);
// The same for the scanned globals of one file.
FunctionDefinitions collect_file_function_definitions(std::span<const annotations::ExternalGlobal> globals);

// What a finished analysis refers to, read against the workspace layer of its store;
// `definitions` is the file's part (empty when it has none).
FunctionReferences collect_function_references(const analysis::FileAnalysis& file,
                                               const FunctionDefinitions& definitions);

}  // namespace orvane::engine::diagnostics
