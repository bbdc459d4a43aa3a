// Whether a call statement never returns (its callee is `---@noreturn`), as the
// block-exit test asks it: at a function's end, and for the branches of an if-chain.
#pragma once

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/syntax_walks.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::ir {

// Looks the callee up in the innermost scope at the call's start (the later of two
// equally narrow ranges wins; the context's scope locator is brought up to date for
// it); false when no range holds the call.
NeverReturns call_never_returns_at(AnalysisContext& ctx);

// Looks the callee up from `scope`; a `local` of the callee's root name declared in
// `block` before the call (anywhere, nested blocks and functions included) makes the
// answer false.
NeverReturns call_never_returns(const AnalysisContext& ctx, ScopeIndex scope, const syntax::SyntaxNode& block);
// The same answer for one call statement, for a caller that wraps it without copies.
bool call_never_returns(const AnalysisContext& ctx, ScopeIndex scope, const syntax::SyntaxNode& block,
                        const syntax::SyntaxNode& call);

}  // namespace orvane::engine::analysis::ir
