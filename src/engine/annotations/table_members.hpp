// Members of declared tables: constructor fields, enum-builder arguments, class comments above nodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/annotations/declarations.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// A line break (token index `newline`) that closes a blank line: only white space back to the
// previous line break, or to the start.
bool closes_blank_line(const syntax::TokenTable& tokens, std::size_t newline);

// The class name of a "---@class " comment directly above the node, and that comment's start.
std::optional<std::pair<std::string, syntax::TextSize>> class_name_above_node(const syntax::SyntaxNode& node);
// The same above the token at `first_token`, for a caller that has the node's first token.
std::optional<std::pair<std::string, syntax::TextSize>> class_name_above_token(const syntax::SyntaxTree& tree,
                                                                               std::uint32_t first_token);

// Adds one member per named field of the constructor that the declaration does not declare yet.
void scan_table_constructor_members(ClassDeclaration& declaration, const syntax::SyntaxNode& table_constructor);

// Members numbered by position from the string arguments of an enum-builder constructor call.
template <class PathSet>
void apply_enum_builder_members(ClassDeclaration& declaration, const PathSet& enum_builder_paths);

// Copies the source's member ranges (with their origins) for keys the destination lacks.
void merge_member_ranges(ClassDeclaration& destination, const ClassDeclaration& source);

// The range of a table field's first Name token (its key when the field is `name = value`).
std::optional<syntax::TextRange> first_name_range(const syntax::SyntaxNode& field);

struct TableKey {
  std::string name;
  std::vector<TableKey> children;
  syntax::TextRange range;
  friend bool operator==(const TableKey&, const TableKey&) = default;
};
// The named keys of a table constructor, nested constructors included.
std::vector<TableKey> table_constructor_keys(const syntax::SyntaxNode& table_constructor);

namespace detail {
void apply_enum_builder_call(ClassDeclaration& declaration);
}

template <class PathSet>
void apply_enum_builder_members(ClassDeclaration& declaration, const PathSet& enum_builder_paths) {
  if (!declaration.constructor_call || enum_builder_paths.empty()) return;
  if (!enum_builder_paths.contains(declaration.constructor_call->callee_path)) return;
  detail::apply_enum_builder_call(declaration);
}

}  // namespace orvane::engine::annotations
