// Global names the game or the configuration allows without a definition.
#pragma once

#include <string_view>

#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis {

// Configured read or write globals, slash-command and key-binding names when enabled.
bool is_implicit_global_name(const AnalysisData& data, std::string_view name);
// An assignment to `_G.field` that creates no injected field.
bool global_assignment_allowed(const AnalysisData& data, std::string_view receiver, std::string_view field,
                               ScopeIndex scope);

}  // namespace orvane::engine::analysis
