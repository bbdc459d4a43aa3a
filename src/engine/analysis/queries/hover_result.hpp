// One hover answer: the code text of the fenced block and its optional Markdown documentation.
#pragma once

#include <optional>
#include <string>

namespace orvane::engine::analysis::queries {

struct HoverResult {
  // May span several lines.
  std::string text;
  std::optional<std::string> docs;
  friend bool operator==(const HoverResult&, const HoverResult&) = default;
};

}  // namespace orvane::engine::analysis::queries
