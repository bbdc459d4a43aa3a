// Component-wise path equality and hashing without allocation.
#include "core/path_key.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>

#include "core/text_hash.hpp"

namespace orvane::core {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// The first separator at or after `i`, else the size. Eight bytes a test: a workspace path is
// mostly long components, and a byte loop over it costs more than the component hashes.
std::size_t next_separator(std::string_view path, std::size_t i) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    for (; i + 8 <= path.size(); i += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, path.data() + i, 8);
      const std::uint64_t slash = word ^ (ones * '/');
      const std::uint64_t backslash = word ^ (ones * '\\');
      // The lowest flagged byte is a separator; flags above it may be borrows.
      const std::uint64_t hit = ((slash - ones) & ~slash & highs) | ((backslash - ones) & ~backslash & highs);
      if (hit != 0) return i + static_cast<std::size_t>(std::countr_zero(hit) >> 3);
    }
  }
  while (i < path.size() && !is_separator(path[i])) ++i;
  return i;
}

// Cursor over the components of a path.
class Components {
 public:
  explicit Components(std::string_view path) : path_(path) { advance(); }
  bool done() const { return done_; }
  std::string_view current() const { return current_; }
  void advance() {
    while (pos_ < path_.size()) {
      const std::size_t j = next_separator(path_, pos_);
      std::string_view part = path_.substr(pos_, j - pos_);
      pos_ = j + 1;
      if (!part.empty() && part != ".") {
        current_ = part;
        return;
      }
    }
    done_ = true;
  }

 private:
  std::string_view path_;
  std::size_t pos_ = 0;
  std::string_view current_;
  bool done_ = false;
};

// Drops from both paths the bytes they share up to the last separator among them: the
// components before it are the same on both sides, so only the rest can tell the paths
// apart. Paths of one workspace share a long head.
void drop_shared_head(std::string_view& a, std::string_view& b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t same = 0;
  for (; same + 8 <= n; same += 8) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a.data() + same, 8);
    std::memcpy(&y, b.data() + same, 8);
    if (x != y) break;
  }
  while (same < n && a[same] == b[same]) ++same;
  while (same > 0 && !is_separator(a[same - 1])) --same;
  a.remove_prefix(same);
  b.remove_prefix(same);
}

}  // namespace

bool path_key_equal(std::string_view a, std::string_view b) noexcept {
  if (a == b) return true;
  drop_shared_head(a, b);
  Components x(a);
  Components y(b);
  while (!x.done() && !y.done()) {
    if (x.current() != y.current()) return false;
    x.advance();
    y.advance();
  }
  return x.done() && y.done();
}

std::strong_ordering path_key_compare(std::string_view a, std::string_view b) noexcept {
  drop_shared_head(a, b);
  Components x(a);
  Components y(b);
  while (!x.done() && !y.done()) {
    if (auto c = x.current() <=> y.current(); c != 0) return c;
    x.advance();
    y.advance();
  }
  if (x.done() && y.done()) return std::strong_ordering::equal;
  return x.done() ? std::strong_ordering::less : std::strong_ordering::greater;
}

std::size_t path_key_hash(std::string_view path) noexcept {
  std::size_t h = 0x9e3779b97f4a7c15ull;
  for (std::size_t i = 0; i < path.size();) {
    const std::size_t j = next_separator(path, i);
    const std::string_view part = path.substr(i, j - i);
    if (!part.empty() && part != ".") h ^= text_hash(part) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    i = j + 1;
  }
  return h;
}

}  // namespace orvane::core
