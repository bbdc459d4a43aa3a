// Class names that code passes as call arguments: as string literals, as file-level
// locals holding a string constant, or as the local that receives the add-on's name.
// Pure functions of one syntax tree; they never fail.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/annotations/file_string_constants.hpp"
#include "syntax/ast.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

// A literal's text with every leading, then every trailing `"` and `'` removed (long
// brackets stay).
std::string unquote_literal_text(std::string_view raw);

// The first name of the first file-level local statement whose only value is `...`.
std::optional<std::string> addon_name_local(const syntax::SyntaxNode& block);

struct ClassNameContext {
  const FileStringConstants& constants;
  std::optional<std::string_view> addon_name_local;
  // The add-on's name as the caller knows it.
  std::optional<std::string_view> addon_name;
  // When set, the constants are read from here on first use and `constants` is not read.
  LazyFileStringConstants* lazy_constants = nullptr;
};

// The class name at the first of `positions` (0-based, in the given order) that gives
// one, with that position. The add-on-name local with no add-on name known ends the search.
std::optional<std::pair<std::string, std::uint64_t>> resolve_class_name_argument(
    std::span<const syntax::AstExpr> arguments, std::span<const std::uint64_t> positions,
    const ClassNameContext& context);

// The expression is a call whose chain, followed through the calls inside each callee down to
// the innermost one, starts with the path segments `first` and `second` (`A.B("x"):M()`
// starts with A, B).
bool call_chain_starts_with(const syntax::SyntaxNode& expression, std::string_view first, std::string_view second);

// The names of the arguments that are plain names (one static path segment), in order.
std::vector<std::string> plain_name_arguments(std::span<const syntax::AstExpr> arguments);

}  // namespace orvane::engine::annotations
