// The check command: diagnostics of every file in an add-on folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.hpp"
#include "cli/severity_filter.hpp"

namespace orvane::cli {

platform::Result<void> run_check(const std::filesystem::path& directory, SeverityFilter severity);

}  // namespace orvane::cli
