// Reports broken configuration files: diagnostics on the file and a message window.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "server/lsp/main_loop/loop_context.hpp"

namespace orvane::server::lsp {

// Path relative to the first root containing it ("" for the root itself), else whole.
std::string display_path_in_workspace(const std::filesystem::path& path,
                                      const std::vector<std::filesystem::path>& roots);
std::string config_fallback_note(const ConfigFileReport& report, const std::vector<std::filesystem::path>& roots);
void report_config_problems(const Connection& connection, ServerState& state);

}  // namespace orvane::server::lsp
