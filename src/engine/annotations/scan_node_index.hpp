// The scan's index of the tree's nodes: which subtrees hold functions, assignments or bindings,
// and the nodes whole-file walks look for, in index order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

class ScanNodeIndex {
 public:
  static constexpr std::uint8_t kFunction = 1;    // a FunctionDefinition, the node itself included
  static constexpr std::uint8_t kAssignment = 2;  // an AssignStatement, the node itself included
  // A Block, a `local` statement, an assignment or a loop: what opens a scope or binds a name.
  static constexpr std::uint8_t kBinding = 4;
  // A ReturnStatement, the node itself included, up to the body of its function: a function's
  // returns mark no node outside it, as a walk for them never enters another function.
  static constexpr std::uint8_t kReturn = 32;
  // A `local` statement or a loop, the node itself included: what declares a name in the scope
  // of the block that holds it (a local function's name aside, which a function mark shows).
  static constexpr std::uint8_t kDeclares = 64;

  ScanNodeIndex() = default;
  // One pass over the node array; each mark climbs the parents only until one already has it.
  explicit ScanNodeIndex(const syntax::SyntaxTree& tree);

  bool holds(std::uint32_t node, std::uint8_t bits) const { return (marks_[node] & bits) != 0; }

  // Every node that declares a local or assigns (assignments, `local` statements, function
  // definitions, loops, parameter lists), and every function or method call, by index.
  std::span<const std::uint32_t> binding_nodes() const { return binding_nodes_; }
  std::span<const std::uint32_t> calls() const { return calls_; }
  // How many function definitions and assignment statements the tree holds: what most of the
  // scan's records come from, one each.
  std::size_t declaration_count() const { return declaration_count_; }

 private:
  std::vector<std::uint8_t> marks_;
  std::vector<std::uint32_t> binding_nodes_;
  std::vector<std::uint32_t> calls_;
  std::size_t declaration_count_ = 0;
};

}  // namespace orvane::engine::annotations
