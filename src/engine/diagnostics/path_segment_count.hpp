// How many segments `SyntaxNode::static_path_segments` gives for a node, counted without
// building their strings (rules that only test the count ask this per access node).
#pragma once

#include <cstddef>

#include "syntax/tree.hpp"

namespace orvane::engine::diagnostics {

std::size_t static_path_segment_count(const syntax::SyntaxNode& node);
// The count, or `limit` when there are more: the walk stops there, for the rules that only
// tell one segment or two from more.
std::size_t static_path_segment_count_up_to(const syntax::SyntaxNode& node, std::size_t limit);

}  // namespace orvane::engine::diagnostics
