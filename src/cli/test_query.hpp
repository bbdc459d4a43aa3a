// The test-query command: editor queries at one FILE:LINE:COL location.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/check_file.hpp"
#include "cli/test_query/plugins.hpp"
#include "platform/result.hpp"

namespace orvane::cli {

// Runs hover, definition, signature, completion, diagnostics and references at the location
// and writes them to standard output; a malformed location or an unreadable file is an error
// and writes nothing. Plug-ins named by the configuration load through `plugins`.
platform::Result<void> run_test_query(const std::string& location, bool with_stubs,
                                      const std::optional<std::filesystem::path>& scan_dir, QueryPlugins& plugins,
                                      const FileAnalyser& analyser);

// The same with the configured plug-ins loaded for real and the usual pipeline.
platform::Result<void> run_test_query(const std::string& location, bool with_stubs,
                                      const std::optional<std::filesystem::path>& scan_dir);

}  // namespace orvane::cli
