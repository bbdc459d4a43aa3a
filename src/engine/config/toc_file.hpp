// The line-by-line model of a TOC manifest, its parser, and the vocabulary of
// the format (header catalogue, game types, file-line bracket tokens).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "syntax/text_range.hpp"

namespace orvane::engine::config {

struct TocBracketToken {
  std::string name;
  std::string args;
  syntax::TextRange range;  // "[" to just after "]"
  bool operator==(const TocBracketToken&) const = default;
};

struct TocHeader {
  std::string key;
  std::string value;
  syntax::TextRange key_range;
  syntax::TextRange value_range;
  syntax::TextRange line_range;
};

struct TocComment {
  syntax::TextRange line_range;
};

struct TocFileLine {
  std::vector<TocBracketToken> tokens;
  std::string path;
  syntax::TextRange path_range;
  syntax::TextRange line_range;
};

struct TocBlank {
  syntax::TextRange line_range;
};

using TocLine = std::variant<TocHeader, TocComment, TocFileLine, TocBlank>;

// A line's range: its first byte to its LF (or the text end); a CR before the
// LF lies inside.
syntax::TextRange line_range(const TocLine& line);

struct TocFile {
  std::vector<TocLine> lines;  // never empty
};

// Never fails: every line of the text becomes one record.
TocFile parse_toc(std::string_view text);

enum class HeaderValueKind : std::uint8_t {
  Text = 0,
  AddonList = 1,
  VariableList = 2,
  InterfaceVersions = 3,
  Flag = 4,
  GameTypes = 5,
  FunctionName = 6,
  TexturePath = 7,
};

struct TocHeaderInfo {
  std::string_view name;
  std::span<const std::string_view> aliases;
  HeaderValueKind value_kind;
  bool required;
  std::string_view description;
};

struct TocGameType {
  std::string_view name;
  std::string_view description;
};

enum class TocTokenRole : std::uint8_t { Directive, PathVariable };

struct TocFileLineToken {
  std::string_view name;
  TocTokenRole role;
  std::string_view description;
};

std::span<const TocHeaderInfo> known_toc_headers();
std::span<const TocGameType> toc_game_types();
std::span<const TocFileLineToken> toc_file_line_tokens();

// Name or alias equal to `key` with ASCII letters compared case-insensitively.
const TocHeaderInfo* find_known_header(std::string_view key);
bool is_repeatable_header(std::string_view key);
// "Title-xxxx", "Notes-xxxx", "Group-xxxx" (10 bytes) or "Category-xxxx" (13).
bool is_localized_header_key(std::string_view key);
// "X-..." or "x-...".
bool is_custom_header_key(std::string_view key);

}  // namespace orvane::engine::config
