// Name paths of the add-on namespace: the namespace local, `select(2, ...)`, static calls with literal arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/annotations/declarations.hpp"
#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// The path root that stands for an add-on's private namespace table.
inline constexpr std::string_view ADDON_NS_ROOT = "__addon_ns__";

// The text of a number literal, "-" prefixed for a negated one.
std::optional<std::string> signed_number_literal_text(const syntax::AstExpr& expr);

// The path qualified with the add-on name ("Addon::__addon_ns__.x") when it starts at the namespace table.
std::string addon_ns_field_path(std::string_view path, std::optional<std::string_view> addon_name);

// The last name of a variable path, or the unquoted text of a string literal.
std::optional<std::string> last_path_segment(const syntax::AstExpr& expr);

// The dotted text of a path, its first segment replaced by the root when it is the namespace local.
std::optional<std::string> join_addon_ns_path(const std::vector<std::string>& segments,
                                              std::optional<std::string_view> namespace_local);

// N of `select(N, ...)` with N a decimal literal.
std::optional<std::uint64_t> select_vararg_index(const syntax::AstExpr& expr);

// The file-level local that receives the add-on's namespace table (`local _, ns = ...`, `local ns = select(2, ...)`).
std::optional<std::string> addon_namespace_local(const syntax::SyntaxNode& block);

// The static callee path of a call whose arguments are all string literals, with their contents and ranges.
std::optional<ConstructorCall> tree_node_to_name_path(const syntax::SyntaxNode& call);

// The content of a string literal's raw text (quotes or long brackets removed, escapes as written).
std::optional<std::string_view> string_literal_content(std::string_view raw);

}  // namespace orvane::engine::annotations
