// The `self.NAME` field a syntax node names, collected into a name set node by node.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// Adds NAME when the node's static path is exactly `self.NAME`; a bracket access, a
// longer or shorter path, another root or an index beyond the tree adds nothing.
void collect_self_field_name(const syntax::SyntaxTree& tree, std::uint32_t node,
                             std::unordered_set<std::string>& names);

}  // namespace orvane::engine::annotations
