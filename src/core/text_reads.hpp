// TextReads: the std::string_view-like finders and operators of a text type that has `view()`.
#pragma once

#include <compare>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

namespace orvane::core {

// A base of `Text` (which defines `view()`, and its own `==` of two `Text`s): the finders,
// comparisons with any text a std::string_view reads, joins and printing, each through the view.
// Mixed operands are templates that match such a text exactly, so a std::string operand does
// not weigh a conversion to a view against one to a `Text`.
template <class Text>
class TextReads {
 public:
  using size_type = std::size_t;
  static constexpr size_type npos = std::string::npos;

  template <class T>
  static constexpr bool kText = std::conjunction_v<std::negation<std::is_same<std::remove_cvref_t<T>, Text>>,
                                                   std::is_convertible<const T&, std::string_view>>;

  size_type find(std::string_view s, size_type pos = 0) const noexcept { return text().find(s, pos); }
  size_type find(char c, size_type pos = 0) const noexcept { return text().find(c, pos); }
  size_type rfind(std::string_view s, size_type pos = npos) const noexcept { return text().rfind(s, pos); }
  size_type rfind(char c, size_type pos = npos) const noexcept { return text().rfind(c, pos); }
  size_type find_first_of(std::string_view s, size_type pos = 0) const noexcept {
    return text().find_first_of(s, pos);
  }
  size_type find_last_of(std::string_view s, size_type pos = npos) const noexcept {
    return text().find_last_of(s, pos);
  }
  bool starts_with(std::string_view s) const noexcept { return text().starts_with(s); }
  bool starts_with(char c) const noexcept { return text().starts_with(c); }
  bool ends_with(std::string_view s) const noexcept { return text().ends_with(s); }
  bool ends_with(char c) const noexcept { return text().ends_with(c); }
  int compare(std::string_view s) const noexcept { return text().compare(s); }
  std::string substr(size_type pos = 0, size_type count = npos) const { return std::string(text().substr(pos, count)); }

  template <class T, std::enable_if_t<kText<T>, int> = 0>
  friend bool operator==(const Text& a, const T& b) noexcept {
    return a.view() == std::string_view(b);
  }
  friend std::strong_ordering operator<=>(const Text& a, const Text& b) noexcept { return a.view() <=> b.view(); }
  template <class T, std::enable_if_t<kText<T>, int> = 0>
  friend std::strong_ordering operator<=>(const Text& a, const T& b) noexcept {
    return a.view() <=> std::string_view(b);
  }
  template <class T, std::enable_if_t<kText<T>, int> = 0>
  friend std::string operator+(const Text& a, const T& b) {
    return join(a.view(), std::string_view(b));
  }
  template <class T, std::enable_if_t<kText<T>, int> = 0>
  friend std::string operator+(const T& a, const Text& b) {
    return join(std::string_view(a), b.view());
  }
  friend std::string operator+(const Text& a, const Text& b) { return join(a.view(), b.view()); }
  friend std::string operator+(const Text& a, char c) { return join(a.view(), std::string_view(&c, 1)); }
  friend std::string operator+(char c, const Text& b) { return join(std::string_view(&c, 1), b.view()); }
  friend std::ostream& operator<<(std::ostream& os, const Text& s) { return os << s.view(); }

 protected:
  static std::string join(std::string_view a, std::string_view b) {
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a).append(b);
    return out;
  }

 private:
  [[gnu::always_inline]] std::string_view text() const noexcept { return static_cast<const Text&>(*this).view(); }
};

}  // namespace orvane::core
