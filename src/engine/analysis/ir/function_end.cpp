// The end of a function body: implicit nil return, widened returns, inferred overloads.
#include "engine/analysis/ir/function_end.hpp"

namespace orvane::engine::analysis::ir {

// The function's return information is left as the walk recorded it.
void finish_function(AnalysisContext&, FunctionIndex, const syntax::SyntaxNode&, ScopeIndex) {}

}  // namespace orvane::engine::analysis::ir
