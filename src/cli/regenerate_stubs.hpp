// The regenerate-stubs command: rebuilds the precomputed stub blobs.
#pragma once

namespace orvane::cli {

// Returns only on success; a fatal stop ends the process with status 1, an internal
// error (the data-source abort and the count check included) with status 101.
void regenerate_stubs();

}  // namespace orvane::cli
