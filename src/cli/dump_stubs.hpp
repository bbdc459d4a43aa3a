// The dump-stubs command: every precomputed stub global with its type.
#pragma once

#include "platform/result.hpp"

namespace orvane::cli {

// Loads the stubs beside the executable (a failure ends the process with status 1)
// and prints every global with its type, sorted.
platform::Result<void> run_dump_stubs();

}  // namespace orvane::cli
