// Moving a finished analysis onto a newly built store whose types are unchanged.
#pragma once

#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis {

// The file's copies of shared functions and its fields on shared tables take the
// new store's documentation texts; every store handle then refers to the new store.
void refresh_shared_function_types(AnalysisData& data, StoreRef store);

}  // namespace orvane::engine::analysis
