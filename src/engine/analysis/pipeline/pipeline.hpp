// The one entry of a file's analysis: the IR build (with annotation lowering) and type
// resolution under the production tables, then the hand-over into a FileAnalysis.
// Every caller of the per-file analysis goes through here.
#pragma once

#include <memory>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/ir/analysis_options.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::pipeline {

// The IR build alone under the production tables (for measuring the resolution apart).
AnalysisContext built_context(std::shared_ptr<const syntax::SyntaxTree> tree, StoreRef store,
                              ir::AnalysisOptions options);

// The built and resolved context, before its hand-over (for callers that print the IR).
AnalysisContext resolved_context(std::shared_ptr<const syntax::SyntaxTree> tree, StoreRef store,
                                 ir::AnalysisOptions options);

// The finished analysis of one file. A safety limit leaves its message in incomplete_reason.
FileAnalysis analyze_file(std::shared_ptr<const syntax::SyntaxTree> tree, StoreRef store,
                          ir::AnalysisOptions options);

}  // namespace orvane::engine::analysis::pipeline
