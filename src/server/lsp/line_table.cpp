// The UTF-16 checkpoints of a line table and the conversions through them.
#include "server/lsp/line_table.hpp"

#include <algorithm>

#include "server/lsp/utf8_text.hpp"

namespace orvane::server::lsp {

// Answers UTF-16 width questions about a text from checkpoints gathered in one pass by the
// constructor. An ASCII text stores none, and both queries then work on byte counts directly.
// Otherwise utf16_units_before scans on from a nearby checkpoint, and utf16_walk_start uses it to
// turn text-wide counts into columns of one line.
LineTable::LineTable(std::string_view text) : core::LineIndex(text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return;
  checkpoints_.reserve(text.size() / kStride + 1);
  std::size_t at = 0;
  std::size_t units = 0;
  for (std::size_t mark = 0; mark <= text.size(); mark += kStride) {
    // A character crossing a mark leaves `at` beyond it: with a four-byte one at 126, the scan for
    // mark 128 stops at 130.
    if (at < mark) at = utf16_scan(text, at, mark, units);
    checkpoints_.push_back({static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(units)});
  }
}

std::uint32_t LineTable::utf16_units_before(std::string_view text, std::uint32_t offset) const {
  if (checkpoints_.empty()) return offset;
  std::size_t k = std::min<std::size_t>(offset / kStride, checkpoints_.size() - 1);
  // Only an offset inside a character lies before its own checkpoint.
  while (k > 0 && checkpoints_[k].offset > offset) --k;
  return checkpoints_[k].units + static_cast<std::uint32_t>(utf16_length(text, checkpoints_[k].offset, offset));
}

ColumnStop LineTable::utf16_walk_start(std::string_view text, std::uint32_t line, std::uint32_t column) const {
  const std::uint32_t start = line_start(line);
  if (checkpoints_.empty()) {
    const std::uint32_t reached = std::min(column, line_end(line) - start);
    return ColumnStop{start + reached, reached};
  }
  const std::uint32_t base = utf16_units_before(text, start);
  // Checkpoints after the line start and not past its end; their units only grow.
  const auto first = checkpoints_.begin() + (start / kStride + 1);
  const auto last = checkpoints_.begin() + std::min<std::size_t>(line_end(line) / kStride + 1, checkpoints_.size());
  // No checkpoint lies inside the line: for bytes 70 to 100, first and last are both index 2.
  if (first >= last) return ColumnStop{start, 0};
  const auto after = std::upper_bound(first, last, column,
                                      [&](std::uint32_t c, const Checkpoint& p) { return c < p.units - base; });
  if (after == first) return ColumnStop{start, 0};
  // The last checkpoint at or before `column`; its units count from the start of the text, so
  // those before the line are taken off.
  return ColumnStop{(after - 1)->offset, (after - 1)->units - base};
}

}  // namespace orvane::server::lsp
