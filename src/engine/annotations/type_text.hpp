// Reading type text inside annotation lines: where a type ends, comments, descriptions, lists.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::annotations {

struct ReturnAnnotation {
  std::optional<std::string> name;
  AnnotationType typ;
  std::optional<std::string> description;
  friend bool operator==(const ReturnAnnotation&, const ReturnAnnotation&) = default;
};

// One item of split_annotation_words: a name and, after a ":", its type text.
struct NameItem {
  std::string_view name;
  std::optional<std::string_view> type_text;
};

// Byte length of the leading type expression of an annotation text.
std::size_t find_type_expression_end(std::string_view text);
// The leading type expression, trimmed; empty when the text is a "--" comment.
std::string_view take_type_expression(std::string_view text);
// First unquoted "#", or (when at_counts) "@" preceded by a space, tab, LF, FF or CR.
std::optional<std::size_t> find_comment_start(std::string_view text, bool at_counts);
std::vector<std::string_view> words_before_comment(std::string_view text);
// The text before its first " @" at depth 0, trailing white space removed.
std::string_view cut_before_description(std::string_view text);
// Trimmed, one leading "@" or "#" dropped; absent when empty.
std::optional<std::string> description_text(std::string_view text);
// The first word when it is an identifier (Unicode letters and digits, "_").
std::optional<std::string> leading_identifier(std::string_view text);
std::vector<NameItem> split_annotation_words(std::string_view text);
std::vector<AnnotationType> parse_annotation_type_list(std::string_view text);
ReturnAnnotation parse_return_annotation(std::string_view text, bool group_is_tuple);
// Present only with two or more values.
std::optional<std::vector<ReturnAnnotation>> parse_return_list(std::string_view text);

}  // namespace orvane::engine::annotations
