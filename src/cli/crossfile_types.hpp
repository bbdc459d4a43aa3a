// The crossfile-types command: paths whose type differs between files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace orvane::cli {

platform::Result<void> run_crossfile_types(const std::vector<std::filesystem::path>& directories, bool accesses);

}  // namespace orvane::cli
