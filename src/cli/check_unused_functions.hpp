// The check command's workspace-wide unused-function report, run once every file is checked.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cli/check_stats.hpp"
#include "cli/library_or_ignored.hpp"
#include "cli/workspace_setup.hpp"
#include "engine/config/config_set.hpp"
#include "engine/diagnostics/workspace_reference_index.hpp"

namespace orvane::cli {

// The lines of the functions no checked file refers to, file by file in path order; counts
// them in `totals` as `report_diagnostic` does (switched-off codes, directives and hidden hints
// included). Functions of library or ignored files are left out. A file that can no longer be
// read gives nothing.
std::vector<std::string> unused_function_lines(const CliWorkspace& workspace,
                                               const engine::diagnostics::WorkspaceReferenceIndex& references,
                                               const engine::config::ConfigSet& config,
                                               const LibraryOrIgnored& library_or_ignored,
                                               const std::filesystem::path& folder, bool show_hints,
                                               CheckStats& totals);

}  // namespace orvane::cli
