// Line starts of a text: byte offset <-> (line, byte column), by a binary search over the
// starts, so converting many offsets costs little more than the text.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace orvane::core {

struct LineCol {
  std::uint32_t line = 0;
  std::uint32_t col = 0;  // bytes from the line start
  bool operator==(const LineCol&) const = default;
};

// Only "\n" ends a line (a "\r" before it is line content); after the last "\n" there is
// always one more, possibly empty, line.
class LineIndex {
 public:
  LineIndex() : starts_{0}, length_(0) {}
  explicit LineIndex(std::string_view text);

  std::uint32_t line_count() const { return static_cast<std::uint32_t>(starts_.size()); }
  std::uint32_t line_start(std::uint32_t line) const { return starts_[line]; }
  // The offset of the line's "\n", or the text length for the last line.
  std::uint32_t line_end(std::uint32_t line) const {
    return line + 1 < starts_.size() ? starts_[line + 1] - 1 : length_;
  }
  std::uint32_t text_length() const { return length_; }

  // `offset` must not exceed the text length; the offset of a "\n" belongs to the line it ends.
  LineCol line_col(std::uint32_t offset) const;

 private:
  std::vector<std::uint32_t> starts_;
  std::uint32_t length_;
};

}  // namespace orvane::core
