// Small readers of one comment line or tag argument: tag tests, casts, field heads, class modifiers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane::engine::annotations {

struct FieldHead {
  std::string_view name;  // without trailing "?"
  bool optional = false;
  std::uint8_t visibility = 0;  // 0 public, 1 private, 2 protected
  std::string_view rest;        // the text after the name
};

struct CastComment {
  std::string_view variable;
  std::uint8_t sign = 0;  // 0 none, 1 "+", 2 "-"
  std::string_view type_text;
};

// "@" + word + a white-space character somewhere in the text.
bool has_annotation_tag(std::string_view text, std::string_view word);
// "---" then, after blanks, "@" or "|".
bool is_annotation_line(std::string_view text);
// The text of an annotation line from its "@" or "|" on; empty for any other text.
std::string_view annotation_line_tag(std::string_view text);
// "---" then, after blanks, "|".
bool is_alias_value_line(std::string_view text);
bool is_cast_comment(std::string_view text);
std::optional<CastComment> parse_cast_comment(std::string_view text);
// A word that is type text rather than a field name.
bool has_type_syntax(std::string_view word);
std::optional<FieldHead> parse_field_head(std::string_view text);
// The text after a leading "(partial)", "(exact)" or "(key)".
std::string_view strip_class_modifier(std::string_view text);

}  // namespace orvane::engine::annotations
