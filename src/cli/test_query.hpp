// The test-query command: editor queries at one FILE:LINE:COL location.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace orvane::cli {

platform::Result<void> run_test_query(const std::string& location, bool with_stubs,
                                      const std::optional<std::filesystem::path>& scan_dir);

}  // namespace orvane::cli
