// Finds the doc-comment block above a method line by walking upward.
#include "stub_gen/tooltip_accessors/annotation_block.hpp"

#include <string_view>

namespace orvane::stub_gen {

namespace {

bool is_annotation_block_line(std::string_view line) { return line.size() >= 3 && line.starts_with("---"); }

}  // namespace

std::optional<std::size_t> annotation_block_start(std::span<const std::string> lines, std::size_t lower,
                                                  std::size_t index, std::optional<std::size_t> fallback) {
  // An index past the end has no line above it that belongs to it.
  if (index > lines.size() || index <= lower) return fallback;
  std::optional<std::size_t> top = fallback;
  for (std::size_t at = index; at > lower;) {
    --at;
    if (!is_annotation_block_line(lines[at])) break;
    top = at;
  }
  return top;
}

}  // namespace orvane::stub_gen
