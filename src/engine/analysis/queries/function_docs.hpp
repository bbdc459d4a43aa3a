// The Markdown block shown under a function's signature: deprecation, description,
// parameter, return and see lines, the secret-value notes, and the flavors it exists in.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis::queries {

// The parts joined with a blank line; none when there is nothing to say. The secret-value
// notes follow the running query's context.
std::optional<std::string> function_doc_markdown(const AnalysisData& data, FunctionIndex function);

// Each entry as "@*see* " + entry, joined with a blank line; none for an empty list.
std::optional<std::string> see_text(std::span<const std::string> entries);

// "**Secrecy**" and its note lines, one per line; none when secrets cannot occur at the
// query's position or no note applies.
std::optional<std::string> secrecy_block(const AnalysisData& data, FunctionIndex function);

}  // namespace orvane::engine::analysis::queries
