// Captured locals: the pre-pass over the tree and the entry versions of function bodies.
#include "engine/analysis/ir/captured_locals.hpp"

namespace orvane::engine::analysis::ir {

// No local is reported as captured yet, so no body gets entry versions.
CaptureResult capture_prepass(const syntax::SyntaxTree&) { return {}; }

void make_entry_versions(AnalysisContext&, FunctionIndex, const syntax::SyntaxNode&, ScopeIndex) {}

}  // namespace orvane::engine::analysis::ir
