// Doc comments of syntax nodes: `@as` casts, `@type` comments, inline `@class` comments, syntactic types.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/annotations/annotation_type.hpp"
#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// The text between the long brackets of a `--[==[ ... ]==]` comment; nothing for any other comment.
std::optional<std::string_view> long_comment_body(std::string_view comment);

// The type text of an inline `--[[@as T]]` comment, trimmed; nothing for any other comment
// or an empty type.
std::optional<std::string_view> inline_as_type_text(std::string_view comment);

// The `@as` cast written in a long-bracket comment after (or ending) an expression.
std::optional<AnnotationType> as_cast_comment_type(const syntax::SyntaxNode& node);

struct TypeCommentRef {
  std::string_view type_text;  // a slice of the tree's source
  std::uint32_t comment_token = 0;
};
// The `@type` comment attached to a node: inside it, behind it, or in the comment run above it.
std::optional<TypeCommentRef> find_type_annotation_comment(const syntax::SyntaxNode& node);
// The first type of the node's `@type` comment.
std::optional<AnnotationType> annotation_type_of_comment(const syntax::SyntaxNode& node);

// The types of the nearest comment above the node when it is a `---@type` line of its own (blank
// lines between allowed); empty otherwise.
std::vector<AnnotationType> type_comment_above(const syntax::SyntaxNode& node);

// The `@type` comment that ends the node behind code on the same line (its token index).
std::optional<std::uint32_t> trailing_type_comment_token(const syntax::SyntaxNode& node);
// The types of that trailing comment; empty when there is none.
std::vector<AnnotationType> trailing_type_comment_types(const syntax::SyntaxNode& node);
// Whether the doc-comment run above a node holds any comment (`has_comment_run_above` of
// annotation_block.hpp), from the node's first token (trivia included), for a caller that has it.
bool has_comment_run_above(const syntax::SyntaxTree& tree, std::uint32_t first_token);
// The same two from the node's last token (trivia included), for a caller that has it.
std::optional<std::uint32_t> trailing_type_comment_token(const syntax::SyntaxTree& tree, std::uint32_t last_token);
std::vector<AnnotationType> trailing_type_comment_types(const syntax::SyntaxTree& tree, std::uint32_t last_token);

struct InlineClassComment {
  std::string name;
  syntax::TextSize comment_start = 0;
};
// The class named by an `@class` comment on the node's first line or right behind its last code token.
std::optional<InlineClassComment> inline_class_comment(const syntax::SyntaxNode& node);

// Whether a comment stands where the lookups above can see one for this node: among its tokens,
// above it (only white space, line breaks and commas between) or behind it (only white space,
// semicolons and commas between). Without one every lookup answers nothing, so scans test this
// first. A node of many tokens answers true without looking.
bool comments_near(const syntax::SyntaxNode& node);

// The node holds a function or method call outside its ExpressionList and ArgumentList children.
bool has_call_outside_value_lists(const syntax::SyntaxNode& node);

// The type an expression has by its syntax alone.
struct SyntacticType {
  enum Code : std::uint8_t { String = 0, Number, Boolean, Nil, Function, Table, Undetermined };
  static Code of_expression(const syntax::AstExpr& expr);
};

}  // namespace orvane::engine::annotations
