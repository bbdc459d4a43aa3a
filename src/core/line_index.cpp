// Line start construction and lookup.
#include "core/line_index.hpp"

#include <algorithm>
#include <cstring>

namespace orvane::core {

LineIndex::LineIndex(std::string_view text) : length_(static_cast<std::uint32_t>(text.size())) {
  starts_.reserve(text.size() / 32 + 1);
  starts_.push_back(0);
  const char* base = text.data();
  const char* p = base;
  const char* end = base + text.size();
  while (p < end) {
    const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (!nl) break;
    p = static_cast<const char*>(nl) + 1;
    starts_.push_back(static_cast<std::uint32_t>(p - base));
  }
}

LineCol LineIndex::line_col(std::uint32_t offset) const {
  // Last line whose start is at or before the offset.
  auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
  const auto line = static_cast<std::uint32_t>(it - starts_.begin() - 1);
  return LineCol{line, offset - starts_[line]};
}

}  // namespace orvane::core
