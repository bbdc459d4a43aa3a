// A function literal becomes a Function record with a scope of its own in which
// its parameters are declared (`self` first for a method). Its body is not walked
// here: the caller queues it. Doc comments are applied separately.
#pragma once

#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::ir {

// Appends the body scope (child of `scope`), the record and the scope's range, and
// returns the new scope; the new function is the last of the context's list. A
// definition without a parameter list stops the unit of work.
ScopeIndex lower_function_definition(AnalysisContext& ctx, const syntax::SyntaxNode& node, ScopeIndex scope,
                                     bool method);

}  // namespace orvane::engine::analysis::ir
