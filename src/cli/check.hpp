// The check command: diagnostics of every file in an add-on folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.hpp"
#include "cli/severity_filter.hpp"

namespace orvane::cli {

// Refuses a path that is empty, missing or not a folder. Analyses every Lua file on the worker
// pool, each into a slot of its own, and only then writes on the calling thread: configuration
// problems, each file's lines in path order, the workspace's unused functions, and the summary on
// standard error. Returns only for status 0; otherwise ends the process with status 1.
platform::Result<void> run_check(const std::filesystem::path& directory, SeverityFilter severity);

}  // namespace orvane::cli
