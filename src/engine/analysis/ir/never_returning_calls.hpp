// Whether a call statement never returns: every function its callee may denote is
// marked `---@noreturn`. The block-exit test asks it for the calls it reaches.
#pragma once

#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::ir {

// The callee is looked up from the innermost scope at the call's start (later range
// wins a tie); false when no scope holds the call or no target is known.
bool call_never_returns_at(const AnalysisContext& ctx, const syntax::SyntaxNode& call);

}  // namespace orvane::engine::analysis::ir
