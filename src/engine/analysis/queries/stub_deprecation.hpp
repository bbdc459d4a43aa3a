// Which functions come from the game-API stubs, and when a stub's deprecation does not
// apply to the file: one test for documentation, completion and the deprecated rule.
#pragma once

#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis::queries {

// A store function below the store's stub count: the game's API, not the workspace's.
bool is_stub_function(const AnalysisData& data, FunctionIndex id);

// A stub function that the file's flavors (its own, else the configured ones) still
// have in classic or classic era: its deprecation mark is not for this file. A function
// without flavors exists in both classic flavors.
bool stub_deprecation_exempt(const AnalysisData& data, FunctionIndex id);

}  // namespace orvane::engine::analysis::queries
