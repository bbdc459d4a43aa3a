// Members of the global table: the file's top-level names and the store's globals.
#pragma once

#include <string_view>
#include <vector>

#include "engine/analysis/analysis_data.hpp"
#include "engine/analysis/queries/completion/completion_item.hpp"

namespace orvane::engine::analysis::queries {

// `prefix` is lower case already; after ":" (`is_method`) only function-valued names.
std::vector<CompletionItem> complete_global_members(const AnalysisData& data, TextSize member_start,
                                                    std::string_view prefix, bool is_method,
                                                    bool call_snippets_allowed);

}  // namespace orvane::engine::analysis::queries
