// Comments before block items and inside table constructors.
#include "engine/analysis/ir/node_comments.hpp"

namespace orvane::engine::analysis::ir {

// No cast comment above an item is read yet.
void apply_preceding_cast_comments(AnalysisContext&, const syntax::SyntaxNode&, ScopeIndex) {}

// No annotation inside a constructor is read yet.
std::optional<annotations::AnnotationType> find_child_annotation_nodes(const syntax::SyntaxNode&) {
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::ir
