// The evaluate command: one file's tree, types and diagnostics.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace orvane::cli {

platform::Result<void> run_evaluate(const std::filesystem::path& file, bool with_stubs, const std::vector<std::string>& rest);

}  // namespace orvane::cli
