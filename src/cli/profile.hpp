// The profile command: parse and analysis timings over an add-on folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace orvane::cli {

platform::Result<void> run_profile(const std::filesystem::path& directory);

}  // namespace orvane::cli
