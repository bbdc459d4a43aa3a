// Reports broken configuration files: diagnostics on the file and a message window.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "server/lsp/main_loop/loop_context.hpp"

namespace orvane::server::lsp {

std::string config_fallback_note(const workspace::ConfigFileReport& report, const std::vector<std::filesystem::path>& roots);
void report_config_problems(const Connection& connection, ServerState& state);

}  // namespace orvane::server::lsp
