// The regenerate-stubs command: the outside sources checked out, the stub files
// scanned and built, and both blobs and the provenance text written into the stubs
// folder, in 23 timed rows on the calling thread.
#pragma once

namespace orvane::stub_gen {

// Returns only when the whole run succeeded ("Done!" logged). A fatal stop ends the
// process with status 1, an internal error (the abort rule and the count check
// included) with status 101.
void regenerate_stubs();

}  // namespace orvane::stub_gen
