// Which nodes hold a function definition or an assignment in their subtree.
#include "engine/annotations/subtree_marks.hpp"

namespace orvane::engine::annotations {

SubtreeMarks::SubtreeMarks(const syntax::SyntaxTree& tree) : marks_(tree.nodes().size(), 0) {
  const auto count = static_cast<std::uint32_t>(marks_.size());
  for (std::uint32_t i = 0; i < count; ++i) {
    const syntax::SyntaxKind kind = tree.node_kind(i);
    const std::uint8_t bit = kind == syntax::SyntaxKind::FunctionDefinition ? kFunction
                             : kind == syntax::SyntaxKind::AssignStatement  ? kAssignment
                                                                            : 0;
    if (bit == 0) continue;
    // A marked node's ancestors are marked already, so the climb stops there.
    for (std::uint32_t n = i; n < count && (marks_[n] & bit) == 0;) {
      marks_[n] |= bit;
      n = tree.node_record(n).parent;  // kNoParent ends the climb
    }
  }
}

}  // namespace orvane::engine::annotations
