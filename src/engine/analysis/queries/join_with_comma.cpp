// Joining type texts.
#include "engine/analysis/queries/join_with_comma.hpp"

namespace orvane::engine::analysis::queries {

// One scan per text tracks bracket depth and quotes and yields two flags, from which the join
// decides which texts to wrap so that the list still reads as the same items. A single text comes
// back unwrapped, and an empty span gives an empty string.
TextNesting text_nesting_flags(std::string_view text) {
  TextNesting flags;
  std::size_t depth = 0;
  bool in_string = false;
  bool just_closed = false;
  for (const char c : text) {
    if (in_string) {
      if (c == '"') in_string = false;
      continue;
    }
    bool closed_to_top = false;
    switch (c) {
      case '"': in_string = true; break;
      case '(':
      case '<':
      case '[':
      case '{': ++depth; break;
      case ')':
      case '>':
      case ']':
      case '}':
        if (depth > 0) {
          --depth;
          // Only a ")" that brings the depth to 0 counts, and only for the very next byte:
          // "fun(a): b" sets the return flag, "{a: b}" does not.
          closed_to_top = c == ')' && depth == 0;
        }
        break;
      case ',':
        if (depth == 0) flags.top_level_comma = true;
        break;
      case ':':
        if (just_closed) flags.top_level_return = true;
        break;
      default: break;
    }
    just_closed = closed_to_top;
  }
  return flags;
}

std::string join_with_comma(std::span<const std::string> texts) {
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) joined += ", ";
    bool wrap = false;
    if (texts.size() >= 2) {
      const TextNesting flags = text_nesting_flags(texts[i]);
      // "fun(): A" before "B" gives "(fun(): A), B"; as the last text it stays bare.
      wrap = flags.top_level_comma || (flags.top_level_return && i + 1 < texts.size());
    }
    if (wrap) joined += '(';
    joined += texts[i];
    if (wrap) joined += ')';
  }
  return joined;
}

}  // namespace orvane::engine::analysis::queries
