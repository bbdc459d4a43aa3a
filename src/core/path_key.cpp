// Component-wise path equality and hashing without allocation.
#include "core/path_key.hpp"

#include <functional>

#include "core/text_hash.hpp"

namespace orvane::core {

namespace {

// Cursor over the components of a path.
class Components {
 public:
  explicit Components(std::string_view path) : path_(path) { advance(); }
  bool done() const { return done_; }
  std::string_view current() const { return current_; }
  void advance() {
    while (pos_ < path_.size()) {
      std::size_t j = pos_;
      while (j < path_.size() && path_[j] != '/' && path_[j] != '\\') ++j;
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

}  // namespace

bool path_key_equal(std::string_view a, std::string_view b) noexcept {
  if (a == b) return true;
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
  for_each_path_component(path, [&](std::string_view part) {
    h ^= text_hash(part) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  });
  return h;
}

}  // namespace orvane::core
