// The workspace layer after a one-file rename or signature change of a global function, or a
// changed literal or name of a global value, derived from the current layer instead of a full
// globals build.
#pragma once

#include <memory>

#include "workspace/globals/pre_resolved_globals.hpp"

namespace orvane::server::lsp {

struct ServerState;

// The layer a full build of the state's tables would give, when the tables differ from those
// the current layer was built from (`ServerState::globals_basis`) only in one global function
// record, renamed or with other parameters or results, or one global value record, renamed or
// with another literal, and no other record can see its names (the file's later records may
// have moved with the edit), or only in positions an edit of the text between or inside
// declarations moved;
// null otherwise, and the caller builds in full. The current layer is only read.
std::shared_ptr<const workspace::PreResolvedGlobals> patch_workspace_globals(const ServerState& state);

}  // namespace orvane::server::lsp
