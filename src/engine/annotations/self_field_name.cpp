// The `self.NAME` field of one node.
#include "engine/annotations/self_field_name.hpp"

#include <vector>

namespace orvane::engine::annotations {

void collect_self_field_name(const syntax::SyntaxTree& tree, std::uint32_t node,
                             std::unordered_set<std::string>& names) {
  if (node >= tree.nodes().size()) return;
  const syntax::SyntaxNode n(&tree, node);
  // `self["x"]` is a computed write, not a declared field, even with a constant key.
  if (n.kind() == syntax::SyntaxKind::BracketAccess) return;
  std::vector<std::string> segments;
  n.static_path_segments(segments);
  if (segments.size() == 2 && segments[0] == "self") names.insert(std::move(segments[1]));
}

}  // namespace orvane::engine::annotations
