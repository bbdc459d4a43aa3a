// Folding the reference records a background warm-up delivers into the server's tables.
#pragma once

#include "workspace/background/warm_references.hpp"

namespace orvane::server::lsp {

struct ServerState;

// Stores the warm's records (an open document's own record wins), marks files without any
// record as pending, and after a full warm drops the files that left the workspace and
// makes a check over every file due. Main loop only.
void merge_warm_references(ServerState& state, const workspace::WarmReferences& references);

}  // namespace orvane::server::lsp
