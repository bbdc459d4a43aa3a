// Which nodes hold a function definition or an assignment in their subtree, for walks that skip the rest.
#pragma once

#include <cstdint>
#include <vector>

#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

class SubtreeMarks {
 public:
  static constexpr std::uint8_t kFunction = 1;    // a FunctionDefinition, the node itself included
  static constexpr std::uint8_t kAssignment = 2;  // an AssignStatement, the node itself included

  SubtreeMarks() = default;
  // One pass over the node array; each mark climbs the parents only until one already has it.
  explicit SubtreeMarks(const syntax::SyntaxTree& tree);

  bool holds(std::uint32_t node, std::uint8_t bits) const { return (marks_[node] & bits) != 0; }

 private:
  std::vector<std::uint8_t> marks_;
};

}  // namespace orvane::engine::annotations
