// The doc annotations before a function's documenting node bound to its record:
// parameters, returns, generics, overloads and the other function tags.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::ir {

// The parsed doc block above a function's documenting node, parsed once and kept for the
// diagnostics; none without comments above.
std::shared_ptr<const annotations::AnnotationBlock> function_doc_block(AnalysisContext& ctx,
                                                                       const syntax::SyntaxNode& documenting);
// The block collect_annotation_block gives a node without comments above, made once.
const annotations::AnnotationBlock& undocumented_block();

void apply_function_annotations(AnalysisContext& ctx, FunctionIndex function, const syntax::SyntaxNode& documenting,
                                std::optional<std::string_view> owner_class);

}  // namespace orvane::engine::analysis::ir
