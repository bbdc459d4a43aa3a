// Line and column to byte offset.
#include "core/lookups.hpp"

namespace orvane::core {

std::uint32_t offset_at_line_col(std::string_view text, std::uint32_t line, std::uint32_t column) {
  std::size_t start = 0;
  for (std::uint32_t l = 0;; ++l) {
    std::size_t nl = text.find('\n', start);
    std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    if (l == line) {
      std::size_t len = end - start;
      return static_cast<std::uint32_t>(start + (column < len ? column : len));
    }
    if (nl == std::string_view::npos) return static_cast<std::uint32_t>(text.size());
    start = nl + 1;
  }
}

}  // namespace orvane::core
