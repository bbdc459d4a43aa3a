// SmallString: a 16-byte text that holds up to 15 bytes in line, for the names records keep by the thousand.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/text_reads.hpp"

namespace orvane::core {

// Half the size of a std::string: a record holds a few names, most of them short, and the scan
// keeps and moves records by the thousand. Up to 15 bytes sit in line, a longer text in one block
// of exactly its size. It reads as a std::string_view and converts to a std::string, so it takes
// the place of a std::string member; it is always terminated, so `c_str()` is free. Copies are
// deep; a moved-from one is empty.
//
// The readers (`view`, `str` and the conversions, `size`, `data`) are always inlined: in the big batched units the
// compiler kept `view` out of line, and the call cost more than the two loads it makes.
//
// Layout: in line, bytes 0..14 hold the text, zero-filled, and byte 15 holds 15 minus the size,
// which is the terminator when the text fills the 15 bytes. A long text keeps its block's pointer
// in bytes 0..7, its size in bytes 8..11 and kLong in byte 15. A text is long exactly when its
// size is above 15, so two short ones are equal exactly when their 16 bytes are.
class SmallString : public TextReads<SmallString> {
 public:
  using value_type = char;
  using const_iterator = const char*;
  using iterator = const char*;
  static constexpr size_type kInline = 15;

  SmallString() noexcept { clear_bytes(); }
  // Any text a std::string_view reads (a std::string, a literal, a view), in one template so an
  // assignment from a std::string is not ambiguous between two conversions.
  template <class T, std::enable_if_t<std::conjunction_v<std::negation<std::is_same<std::remove_cvref_t<T>, SmallString>>,
                                                         std::is_convertible<const T&, std::string_view>>,
                                      int> = 0>
  SmallString(const T& text) {  // NOLINT: implicit by design, as std::string's
    set_new(std::string_view(text));
  }
  SmallString(const char* data, size_type size) { set_new(std::string_view(data, size)); }
  SmallString(const SmallString& o) {
    if (o.is_long()) {
      set_new(o.view());
    } else {
      std::memcpy(b_, o.b_, sizeof b_);
    }
  }
  SmallString(SmallString&& o) noexcept {
    std::memcpy(b_, o.b_, sizeof b_);
    o.clear_bytes();
  }
  ~SmallString() { release(); }

  SmallString& operator=(const SmallString& o) {
    if (this != &o) assign(o.view());
    return *this;
  }
  SmallString& operator=(SmallString&& o) noexcept {
    if (this != &o) {
      release();
      std::memcpy(b_, o.b_, sizeof b_);
      o.clear_bytes();
    }
    return *this;
  }
  template <class T, std::enable_if_t<std::conjunction_v<std::negation<std::is_same<std::remove_cvref_t<T>, SmallString>>,
                                                         std::is_convertible<const T&, std::string_view>>,
                                      int> = 0>
  SmallString& operator=(const T& text) {
    return assign(std::string_view(text));
  }

  // The text may lie inside this one's own block.
  SmallString& assign(std::string_view text) {
    SmallString fresh(text);
    return *this = std::move(fresh);
  }
  SmallString& append(std::string_view text) {
    if (text.empty()) return *this;
    const size_type old = size();
    if (!is_long() && old + text.size() <= kInline) {
      std::memcpy(b_ + old, text.data(), text.size());
      b_[kInline] = static_cast<char>(kInline - old - text.size());
      return *this;
    }
    std::string joined;
    joined.reserve(old + text.size());
    joined.append(view()).append(text);
    return assign(joined);
  }
  SmallString& operator+=(std::string_view text) { return append(text); }
  SmallString& operator+=(char c) { return append(std::string_view(&c, 1)); }
  void push_back(char c) { append(std::string_view(&c, 1)); }
  void clear() noexcept {
    release();
    clear_bytes();
  }

  [[gnu::always_inline]] size_type size() const noexcept {
    if (is_long()) {
      std::uint32_t n;
      std::memcpy(&n, b_ + 8, sizeof n);
      return n;
    }
    return kInline - static_cast<unsigned char>(b_[kInline]);
  }
  size_type length() const noexcept { return size(); }
  bool empty() const noexcept { return static_cast<unsigned char>(b_[kInline]) == kInline; }
  [[gnu::always_inline]] const char* data() const noexcept { return is_long() ? long_ptr() : b_; }
  const char* c_str() const noexcept { return data(); }
  const char* begin() const noexcept { return data(); }
  const char* end() const noexcept { return data() + size(); }
  char operator[](size_type i) const noexcept { return data()[i]; }
  char front() const noexcept { return data()[0]; }
  char back() const noexcept { return data()[size() - 1]; }

  [[gnu::always_inline]] std::string_view view() const noexcept {
    if (is_long()) return std::string_view(long_ptr(), size());
    return std::string_view(b_, kInline - static_cast<unsigned char>(b_[kInline]));
  }
  [[gnu::always_inline]] std::string str() const { return std::string(view()); }
  [[gnu::always_inline]] operator std::string_view() const noexcept { return view(); }  // NOLINT: implicit by design
  [[gnu::always_inline]] operator std::string() const { return str(); }                 // NOLINT: implicit by design

  friend bool operator==(const SmallString& a, const SmallString& b) noexcept {
    if (!a.is_long() && !b.is_long()) return std::memcmp(a.b_, b.b_, sizeof a.b_) == 0;
    return a.view() == b.view();
  }

 private:
  static constexpr unsigned char kLong = 0xFF;

  [[gnu::always_inline]] bool is_long() const noexcept { return static_cast<unsigned char>(b_[kInline]) == kLong; }
  [[gnu::always_inline]] char* long_ptr() const noexcept {
    char* p;
    std::memcpy(&p, b_, sizeof p);
    return p;
  }
  void clear_bytes() noexcept {
    std::memset(b_, 0, sizeof b_);
    b_[kInline] = static_cast<char>(kInline);
  }
  void release() noexcept {
    if (is_long()) delete[] long_ptr();
  }
  // Fills an empty or released value.
  void set_new(std::string_view text) {
    if (text.size() <= kInline) {
      std::memset(b_, 0, sizeof b_);
      if (!text.empty()) std::memcpy(b_, text.data(), text.size());
      b_[kInline] = static_cast<char>(kInline - text.size());
      return;
    }
    char* p = new char[text.size() + 1];
    std::memcpy(p, text.data(), text.size());
    p[text.size()] = '\0';
    const auto n = static_cast<std::uint32_t>(text.size());
    std::memset(b_, 0, sizeof b_);
    std::memcpy(b_, &p, sizeof p);
    std::memcpy(b_ + 8, &n, sizeof n);
    b_[kInline] = static_cast<char>(kLong);
  }

  alignas(8) char b_[16];
};

}  // namespace orvane::core

template <>
struct std::hash<orvane::core::SmallString> {
  std::size_t operator()(const orvane::core::SmallString& s) const noexcept {
    return std::hash<std::string_view>{}(s.view());
  }
};
