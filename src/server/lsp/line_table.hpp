// Line starts and UTF-16 widths of a text: byte offset <-> (line, column) without scanning
// long lines from their start, so converting many offsets costs little more than the text.
// The byte lines and columns are `core::LineIndex`'s; this adds the UTF-16 widths.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/line_index.hpp"

namespace orvane::server::lsp {

using LineCol = core::LineCol;

// A place where a walk along a line may start: a character start and its UTF-16 column.
struct ColumnStop {
  std::uint32_t offset = 0;
  std::uint32_t column = 0;
  bool operator==(const ColumnStop&) const = default;
};

// Lines as `core::LineIndex` reads them. UTF-16 widths count as `utf16_length` does (a
// valid sequence one unit, four bytes two, each byte of an invalid one one). They are read
// from checkpoints every kStride bytes, each holding the units before it, so a conversion
// scans at most about kStride bytes.
// The functions taking the text must be given the text the table was built from.
class LineTable : public core::LineIndex {
 public:
  static constexpr std::uint32_t kStride = 64;

  LineTable() = default;
  explicit LineTable(std::string_view text);

  // UTF-16 units of the text before `offset`, which must be 0, the text length or a byte
  // that is not a continuation byte.
  std::uint32_t utf16_units_before(std::string_view text, std::uint32_t offset) const;

  // A place on `line` at or before UTF-16 column `column` (never past the line's end),
  // from which a walk along the line reaches that column without starting over.
  ColumnStop utf16_walk_start(std::string_view text, std::uint32_t line, std::uint32_t column) const;

 private:
  struct Checkpoint {
    std::uint32_t offset;  // the first place the width scan stops at or after its multiple of kStride
    std::uint32_t units;   // UTF-16 units before `offset`
  };

  // Empty for an ASCII text, whose units equal its bytes.
  std::vector<Checkpoint> checkpoints_;
};

}  // namespace orvane::server::lsp
