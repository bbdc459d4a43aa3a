// The scan's index of the tree's nodes: subtree marks and the node lists of whole-file walks.
#include "engine/annotations/scan_node_index.hpp"

#include <array>
#include <cstddef>

namespace orvane::engine::annotations {

namespace {

using syntax::SyntaxKind;

// What a node of each kind adds: its subtree marks, and whether it goes on a list.
constexpr std::uint8_t kOnBindingList = 8;
constexpr std::uint8_t kOnCallList = 16;

constexpr std::uint8_t role_of(SyntaxKind kind) {
  switch (kind) {
    case SyntaxKind::FunctionDefinition: return ScanNodeIndex::kFunction | kOnBindingList;
    case SyntaxKind::AssignStatement: return ScanNodeIndex::kAssignment | ScanNodeIndex::kBinding | kOnBindingList;
    case SyntaxKind::LocalAssignStatement:
    case SyntaxKind::ForCountLoop:
    case SyntaxKind::ForInLoop: return ScanNodeIndex::kBinding | ScanNodeIndex::kDeclares | kOnBindingList;
    case SyntaxKind::Block: return ScanNodeIndex::kBinding;
    case SyntaxKind::ParameterList: return kOnBindingList;
    case SyntaxKind::FunctionCall:
    case SyntaxKind::MethodCall: return kOnCallList;
    case SyntaxKind::ReturnStatement: return ScanNodeIndex::kReturn;
    default: return 0;
  }
}

// One lookup per node instead of a switch: most nodes have no role.
constexpr std::array<std::uint8_t, 256> kRoles = [] {
  std::array<std::uint8_t, 256> roles{};
  for (std::size_t k = 0; k < roles.size(); ++k) roles[k] = role_of(static_cast<SyntaxKind>(k));
  return roles;
}();

}  // namespace

ScanNodeIndex::ScanNodeIndex(const syntax::SyntaxTree& tree) : marks_(tree.nodes().size(), 0) {
  // The node view, the marks' address and the count are locals, so the byte writes to the
  // marks cannot change them: they are read once, not again for every node. Every index read
  // is below the count.
  const syntax::NodeTable nodes = tree.nodes();
  const auto count = static_cast<std::uint32_t>(marks_.size());
  std::uint8_t* const marks = marks_.data();
  std::size_t declarations = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t role = kRoles[static_cast<std::uint8_t>(nodes[i].kind)];
    if (role == 0) continue;
    if ((role & kOnCallList) != 0) calls_.push_back(i);
    if ((role & kOnBindingList) != 0) binding_nodes_.push_back(i);
    declarations += (role & (kFunction | kAssignment)) != 0 ? 1 : 0;
    if ((role & kReturn) != 0) {
      for (std::uint32_t n = i; n < count && (marks[n] & kReturn) == 0;) {
        marks[n] |= kReturn;
        const syntax::NodeData node = nodes[n];
        if (!node.has_parent || node.parent >= count || nodes[node.parent].kind == SyntaxKind::FunctionDefinition) break;
        n = node.parent;
      }
      continue;
    }
    const auto bits = static_cast<std::uint8_t>(role & (kFunction | kAssignment | kBinding | kDeclares));
    if (bits == 0) continue;
    // A marked node's ancestors are marked already, so the climb stops there.
    for (std::uint32_t n = i; n < count && (marks[n] & bits) != bits;) {
      marks[n] |= bits;
      const syntax::NodeData node = nodes[n];
      if (!node.has_parent) break;  // the root
      n = node.parent;
    }
  }
  declaration_count_ = declarations;
}

}  // namespace orvane::engine::annotations
