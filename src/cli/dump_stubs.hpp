// The dump-stubs command: every precomputed stub global with its type.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace orvane::cli {

platform::Result<void> run_dump_stubs();

}  // namespace orvane::cli
