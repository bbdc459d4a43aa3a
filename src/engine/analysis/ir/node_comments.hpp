// Comments before syntax nodes that the walk, lowering and the rules read: doc lines
// above a node, cast comments above a block item, the annotation attached inside a
// table constructor, and whether an assigned value has a declared type.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::ir {

// One doc-comment line with its dashes and its byte range.
struct CommentLine {
  std::string text;
  TextSize start = 0;
  TextSize end = 0;
  friend bool operator==(const CommentLine&, const CommentLine&) = default;
};

// The tag lines (`---@`, `--- @`) and alias value lines (`---|`) above the node, in
// source order. Blank lines and other `---` lines are passed over; any other comment
// or token ends the run. Empty for a node without tokens. Reads the tree's flat token
// array backwards from the node's first token.
std::vector<CommentLine> collect_node_comment_lines(const syntax::SyntaxNode& node);

// Whether the token at `t` (a comment) stands on its own line: only white space lies between
// it and the previous line break (or the file's start).
bool on_own_line(const syntax::TokenTable& tokens, std::size_t t);

// The cast comments on their own lines directly above the item, applied in source order.
void apply_preceding_cast_comments(AnalysisContext& ctx, const syntax::SyntaxNode& item, ScopeIndex scope);
// The same from the item's first token, for a caller that has it already.
void apply_preceding_cast_comments(AnalysisContext& ctx, const syntax::SyntaxTree& tree,
                                   const std::optional<syntax::SyntaxToken>& first, ScopeIndex scope);

// The annotation type of a `--@type T` comment on the same line as the constructor's `{`.
std::optional<annotations::AnnotationType> find_child_annotation_nodes(const syntax::SyntaxNode& table_constructor);

// Whether the value at `position` gets a declared type from comments: the block's
// `---@class` or its `---@type` for that position, the statement's trailing type list
// (`trailing_types` long), else an inline type comment on the value.
bool value_has_declared_type(const annotations::AnnotationBlock& block, std::size_t trailing_types,
                             std::size_t position, const std::optional<syntax::SyntaxNode>& value);

}  // namespace orvane::engine::analysis::ir
