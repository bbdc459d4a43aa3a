// A source location in a named file, as table shapes record field definitions.
#pragma once

#include <optional>
#include <string>

#include "core/path_text.hpp"
#include "syntax/text_range.hpp"

namespace orvane::core {

// Stores keep these by the hundred thousand, for a few thousand files: the paths are interned.
struct ExternalLocation {
  PathText path;
  syntax::TextSize start = 0;
  syntax::TextSize end = 0;
  // 0 and 0 when the name's position was not recorded.
  syntax::TextSize name_start = 0;
  syntax::TextSize name_end = 0;
  // The file whose analysis produced the location; never stored.
  std::optional<PathText> analyzed_in;

  friend bool operator==(const ExternalLocation&, const ExternalLocation&) = default;
};

// "ExternalLocation { path: \"a.lua\", start: 1, end: 4, name_start: 0, name_end: 0, analyzed_in: None }"
std::string to_debug_string(const ExternalLocation& location);

}  // namespace orvane::core
