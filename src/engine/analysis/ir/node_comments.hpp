// Comments before syntax nodes that the walk and lowering read: cast comments
// above a block item, and the annotation attached inside a table constructor.
#pragma once

#include <optional>

#include "engine/analysis/analysis_context.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::ir {

// The cast comments on their own lines directly above the item, applied in source order.
void apply_preceding_cast_comments(AnalysisContext& ctx, const syntax::SyntaxNode& item, ScopeIndex scope);

// The annotation type attached inside a table constructor, if any.
std::optional<annotations::AnnotationType> find_child_annotation_nodes(const syntax::SyntaxNode& table_constructor);

}  // namespace orvane::engine::analysis::ir
