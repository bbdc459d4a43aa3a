// The `---@` tags doc-comment completion offers, with the kind of doc block each belongs in,
// and the built-in type names of a type position.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// What a doc block documents, as a bit set: a tag is offered where its bits meet the block's.
struct TagContext {
  static constexpr std::uint8_t FUNCTION = 1;
  static constexpr std::uint8_t CLASS = 2;
  static constexpr std::uint8_t OTHER = 4;
  // A block whose subject is unknown offers every tag.
  static constexpr std::uint8_t UNDETERMINED = FUNCTION | CLASS | OTHER;
};

struct AnnotationTagInfo {
  std::string_view name;  // without the "@"
  std::string_view description;
  std::uint8_t contexts = 0;
  std::optional<std::string_view> snippet;
};

extern const std::array<AnnotationTagInfo, 40> ANNOTATION_TAGS;

inline constexpr std::array<std::string_view, 9> BUILTIN_TYPE_NAMES = {
    "number", "string", "boolean", "nil", "table", "function", "any", "self", "void",
};

// The context of the doc block a comment belongs to: class when a line above holds a class tag,
// else function when one holds a function tag, else function when a function follows the block
// directly, else undetermined.
std::uint8_t doc_block_context(const syntax::SyntaxToken& comment);

}  // namespace orvane::engine::analysis::queries
