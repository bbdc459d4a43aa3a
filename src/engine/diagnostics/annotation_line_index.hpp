// The file's `---@class`, `---@field` and `---@alias` comment lines, read once, and the
// lookups that place findings on them as a search of every comment would, without a walk
// of the tree per finding.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "syntax/text_range.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::diagnostics {

class AnnotationLineIndex {
 public:
  explicit AnnotationLineIndex(const syntax::SyntaxTree& tree);

  // The first comment in source order that begins with "---@class <name>" (or "--- @class
  // <name>") and holds `word` as a whole word.
  std::optional<syntax::TextRange> class_line(std::string_view name, std::string_view word) const;
  // The first comment that begins with "---@alias" (or "--- @alias") and holds `word` as a
  // whole word.
  std::optional<syntax::TextRange> alias_line(std::string_view word) const;
  // The first "---@field [private |protected |public ]<name>" comment inside a block that
  // a `---@class` line of `class_name` opens (and the next class line closes).
  std::optional<syntax::TextRange> field_line(std::string_view class_name, std::string_view field_name) const;

 private:
  struct Comment {
    std::string_view text;
    syntax::TextRange range;
  };
  // A text after a tag, and the comment it belongs to.
  struct Keyed {
    std::string_view owner;
    std::string_view key;
    std::uint32_t comment;
  };

  std::optional<syntax::TextRange> first_holding(const std::vector<std::uint32_t>& comments,
                                                 std::string_view word) const;

  std::vector<Comment> comments_;
  // Class lines by the text after the tag (owner empty), then comment order.
  std::vector<Keyed> class_lines_;
  // Field lines by owning class, then the text after the tag (and after a visibility
  // word, a second entry), then comment order.
  std::vector<Keyed> field_lines_;
  // Alias lines in comment order; those all in ASCII also by each word of identifier
  // characters they hold, the others kept apart since any of them may hold any word.
  std::vector<std::uint32_t> alias_lines_;
  std::unordered_map<std::string_view, std::vector<std::uint32_t>> alias_words_;
  std::vector<std::uint32_t> non_ascii_alias_lines_;
};

}  // namespace orvane::engine::diagnostics
