// The regenerate-stubs command: rebuilds the precomputed stub blobs.
#pragma once

namespace orvane::cli {

// Returns only on success; a failing source or sanity check ends the process with status 1.
void regenerate_stubs();

}  // namespace orvane::cli
