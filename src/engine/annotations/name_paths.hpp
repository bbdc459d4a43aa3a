// Name paths of the add-on namespace: the namespace local, `select(2, ...)`, static calls with literal arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/annotations/declarations.hpp"
#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// The path root that stands for an add-on's private namespace table.
inline constexpr std::string_view ADDON_NS_ROOT = "__addon_ns__";

// N of `select(N, ...)` with N a decimal literal.
std::optional<std::uint64_t> select_vararg_index(const syntax::AstExpr& expr);

// The file-level local that receives the add-on's namespace table (`local _, ns = ...`, `local ns = select(2, ...)`).
std::optional<std::string> addon_namespace_local(const syntax::SyntaxNode& block);

// The static callee path of a call whose arguments are all string literals, with their contents and ranges.
std::optional<ConstructorCall> tree_node_to_name_path(const syntax::SyntaxNode& call);

// The content of a string literal's raw text (quotes or long brackets removed, escapes as written).
std::optional<std::string_view> string_literal_content(std::string_view raw);

// Variable name to the class or enum name its statement's annotations declare.
using AnnotatedClassNames = std::unordered_map<std::string, std::string>;
AnnotatedClassNames scan_block_annotations(const std::vector<syntax::Statement>& statements);

}  // namespace orvane::engine::annotations
