// Debug text of the analysis records the IR dump prints: records as `Name { field:
// value }` in declared order, strings quoted, `None`/`Some(x)`, lists `[a, b]`,
// pairs `(a, b)`, maps `{k: v}` sorted by key, ids as `ExprId(n)` and the like.
#pragma once

#include <string>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::ir {

std::string debug_text(const DefNode& def);
std::string debug_text(const SymbolName& name);
std::string debug_text(const Function& function);

}  // namespace orvane::engine::analysis::ir
