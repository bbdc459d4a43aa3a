// The dump-types command: hover types of every name in a workspace.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace orvane::cli {

platform::Result<void> run_dump_types(const std::filesystem::path& directory, bool with_stubs);

}  // namespace orvane::cli
