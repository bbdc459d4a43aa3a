// How many segments `SyntaxNode::static_path_segments` gives for a node, counted without
// building their strings (rules that only test the count ask this per access node).
#pragma once

#include <cstddef>

#include "syntax/tree.hpp"

namespace orvane::engine::diagnostics {

std::size_t static_path_segment_count(const syntax::SyntaxNode& node);

}  // namespace orvane::engine::diagnostics
