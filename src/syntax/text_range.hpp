// Byte offsets and half-open byte ranges into a source text.
#pragma once

#include <cstdint>
#include <string>

namespace orvane::syntax {

// Offsets are 32-bit: texts of 4 GiB or more are refused before parsing.
using TextSize = std::uint32_t;

struct TextRange {
  TextSize start = 0;
  TextSize end = 0;  // exclusive

  constexpr TextSize len() const { return end - start; }
  constexpr bool is_empty() const { return start == end; }
  // Half-open: the end offset itself is not inside.
  constexpr bool contains(TextSize offset) const { return start <= offset && offset < end; }
  // Closed: the end offset counts (a cursor just after a token still touches it).
  constexpr bool contains_inclusive(TextSize offset) const { return start <= offset && offset <= end; }
  constexpr bool contains_range(TextRange other) const { return start <= other.start && other.end <= end; }
  constexpr bool intersects(TextRange other) const { return start < other.end && other.start < end; }
  constexpr TextRange cover(TextRange other) const {
    return TextRange{start < other.start ? start : other.start, end > other.end ? end : other.end};
  }

  friend constexpr bool operator==(TextRange, TextRange) = default;
  friend constexpr bool operator<(TextRange a, TextRange b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  }
};

// The record form used in debug output: "TextRange { start: 3, end: 7 }".
inline std::string to_debug_string(TextRange r) {
  return "TextRange { start: " + std::to_string(r.start) + ", end: " + std::to_string(r.end) + " }";
}

}  // namespace orvane::syntax
