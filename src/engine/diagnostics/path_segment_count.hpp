// How many segments `SyntaxNode::static_path_segments` gives for a node, counted without
// building their strings (rules that only test the count ask this per access node); how
// many variables a target list holds and how many names a name list declares, likewise.
#pragma once

#include <cstddef>

#include "syntax/tree.hpp"

namespace orvane::engine::diagnostics {

std::size_t static_path_segment_count(const syntax::SyntaxNode& node);
// The count, or `limit` when there are more: the walk stops there, for the rules that only
// tell one segment or two from more.
std::size_t static_path_segment_count_up_to(const syntax::SyntaxNode& node, std::size_t limit);

// `node.var_children().size()` without the list: the target count of an assignment.
std::size_t var_child_count(const syntax::SyntaxNode& node);

// The Name tokens of a name list, counted without copying their texts.
std::size_t name_count(const syntax::SyntaxNode& names);

}  // namespace orvane::engine::diagnostics
