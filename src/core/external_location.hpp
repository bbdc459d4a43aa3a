// A source location in a named file, as table shapes record field definitions.
#pragma once

#include <optional>
#include <string>

#include "syntax/text_range.hpp"

namespace orvane::core {

struct ExternalLocation {
  std::string path;
  syntax::TextSize start = 0;
  syntax::TextSize end = 0;
  // 0 and 0 when the name's position was not recorded.
  syntax::TextSize name_start = 0;
  syntax::TextSize name_end = 0;
  // The file whose analysis produced the location; never stored.
  std::optional<std::string> analyzed_in;

  friend bool operator==(const ExternalLocation&, const ExternalLocation&) = default;
};

// "ExternalLocation { path: \"a.lua\", start: 1, end: 4, name_start: 0, name_end: 0, analyzed_in: None }"
std::string to_debug_string(const ExternalLocation& location);

}  // namespace orvane::core
