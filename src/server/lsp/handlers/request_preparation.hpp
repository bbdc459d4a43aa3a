// Before any request is matched: the document it names is analysed when it still waits for
// its background analysis, and a stub file the editor never opened is read and analysed.
#pragma once

#include "server/lsp/main_loop/loop_context.hpp"

namespace orvane::server::lsp {

// Looks only at `textDocument.uri` of the raw params; anything else there is left alone.
void prepare_requested_document(LoopContext& ctx, const Json& params);

}  // namespace orvane::server::lsp
