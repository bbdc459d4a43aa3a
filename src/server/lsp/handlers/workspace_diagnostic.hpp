// The answer to `workspace/diagnostic`: the files that are not open, from the warm-up's cache.
#pragma once

#include "server/lsp/main_loop/loop_context.hpp"

namespace orvane::server::lsp {

// Never analyses: answers from the cache at once and asks for a full warm-up when it is stale.
Json workspace_diagnostic(LoopContext& ctx);

}  // namespace orvane::server::lsp
