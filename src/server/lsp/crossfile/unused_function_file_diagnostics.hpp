// One file's unused-function hints as protocol records, with its configuration and its
// `---@diagnostic` directives applied.
#pragma once

#include <memory>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/config/config_set.hpp"
#include "engine/diagnostics/unused_workspace_functions.hpp"

namespace orvane::server::lsp {

// Empty when there are no candidates, the code is disabled for the file, or the file (when
// no text is given) cannot be read. Never fails on bad input.
nlohmann::json unused_function_diagnostics_for_file(
    const std::string& path, std::span<const engine::diagnostics::UnusedFunctionCandidate> candidates,
    const std::shared_ptr<const std::string>& text, const engine::config::ConfigSet& config);

}  // namespace orvane::server::lsp
