// Captured locals: the pre-pass that finds where each local is assigned (and in
// which function), and the entry versions a function body gets for captured locals
// assigned where the body cannot see in order.
#pragma once

#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::ir {

struct CaptureResult {
  CaptureMap capture_map;
  model::StringSet captured_names;
};
CaptureResult capture_prepass(const syntax::SyntaxTree& tree);

// On the first visit of a function body's outermost block.
void make_entry_versions(AnalysisContext& ctx, FunctionIndex function, const syntax::SyntaxNode& block,
                         ScopeIndex scope);

}  // namespace orvane::engine::analysis::ir
