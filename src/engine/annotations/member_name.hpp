// MemberName: a 7-byte, byte-aligned text for the member names of declaration kinds, which sits in a value kind's tail padding.
#pragma once

#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/text_reads.hpp"

namespace orvane::engine::annotations {

// Reads like core::SmallString (a std::string_view, a std::string, the same finders and
// operators), but is 7 bytes wide and aligned to one byte, so a member field's kind fits its
// path, value and name in 24 bytes: the name takes the seven bytes after the value's one-byte
// index. Up to 7 bytes sit in line; a longer text lives in one block of its size, whose address
// is kept in 6 bytes (user-space addresses have 48 bits). The synthetic "[string]" key, which
// every bracketed table constructor's shape adds, points at one static block instead. Copies are
// deep; a moved-from one is empty. A seven-byte text in line has no terminator: read it as a view.
//
// Layout: a text of up to 6 bytes holds them in bytes 0..5, zero-filled, and 6 minus the size in
// byte 6. A 7-byte text whose last byte is none of 0..6 and kLong holds all 7 in line. Any other
// text keeps its block's address in bytes 0..5 and kLong in byte 6; the block holds the 4-byte
// size, the bytes and a zero. Which form a text takes depends on the text alone, so two texts
// in line are equal exactly when their bytes are.
class MemberName : public core::TextReads<MemberName> {
  static_assert(sizeof(std::uintptr_t) == 8 && std::endian::native == std::endian::little,
                "the address bytes are the low bytes of the pointer word");

 public:
  using value_type = char;
  using const_iterator = const char*;
  using iterator = const char*;
  static constexpr size_type kInline = 6;  // the size byte's place, and the longest text with one

  MemberName() noexcept { clear_bytes(); }
  template <class T, std::enable_if_t<kText<T>, int> = 0>
  MemberName(const T& text) {  // NOLINT: implicit by design, as std::string's
    set_new(std::string_view(text));
  }
  MemberName(const char* data, size_type size) { set_new(std::string_view(data, size)); }
  MemberName(const MemberName& o) {
    if (o.is_long()) {
      set_new(o.view());
    } else {
      std::memcpy(b_, o.b_, sizeof b_);
    }
  }
  MemberName(MemberName&& o) noexcept {
    std::memcpy(b_, o.b_, sizeof b_);
    o.clear_bytes();
  }
  ~MemberName() { release(); }

  MemberName& operator=(const MemberName& o) {
    if (this != &o) assign(o.view());
    return *this;
  }
  MemberName& operator=(MemberName&& o) noexcept {
    if (this != &o) {
      release();
      std::memcpy(b_, o.b_, sizeof b_);
      o.clear_bytes();
    }
    return *this;
  }
  template <class T, std::enable_if_t<kText<T>, int> = 0>
  MemberName& operator=(const T& text) {
    return assign(std::string_view(text));
  }

  // The text may lie inside this one's own block.
  MemberName& assign(std::string_view text) {
    MemberName fresh(text);
    return *this = std::move(fresh);
  }
  MemberName& append(std::string_view text) {
    if (text.empty()) return *this;
    std::string joined;
    joined.reserve(size() + text.size());
    joined.append(view()).append(text);
    return assign(joined);
  }
  MemberName& operator+=(std::string_view text) { return append(text); }
  MemberName& operator+=(char c) { return append(std::string_view(&c, 1)); }
  void push_back(char c) { append(std::string_view(&c, 1)); }
  void clear() noexcept {
    release();
    clear_bytes();
  }

  [[gnu::always_inline]] size_type size() const noexcept {
    const auto tag = static_cast<unsigned char>(b_[kInline]);
    if (tag <= kInline) return kInline - tag;
    if (tag != kLong) return sizeof b_;
    std::uint32_t n;
    std::memcpy(&n, long_ptr(), sizeof n);
    return n;
  }
  size_type length() const noexcept { return size(); }
  bool empty() const noexcept { return static_cast<unsigned char>(b_[kInline]) == kInline; }
  [[gnu::always_inline]] const char* data() const noexcept { return is_long() ? long_ptr() + kSizeBytes : b_; }
  const char* begin() const noexcept { return data(); }
  const char* end() const noexcept { return data() + size(); }
  char operator[](size_type i) const noexcept { return data()[i]; }
  char front() const noexcept { return data()[0]; }
  char back() const noexcept { return data()[size() - 1]; }

  [[gnu::always_inline]] std::string_view view() const noexcept {
    const auto tag = static_cast<unsigned char>(b_[kInline]);
    if (tag <= kInline) return std::string_view(b_, kInline - tag);
    if (tag != kLong) return std::string_view(b_, sizeof b_);
    const char* block = long_ptr();
    std::uint32_t n;
    std::memcpy(&n, block, sizeof n);
    return std::string_view(block + kSizeBytes, n);
  }
  [[gnu::always_inline]] std::string str() const { return std::string(view()); }
  [[gnu::always_inline]] operator std::string_view() const noexcept { return view(); }  // NOLINT: implicit by design
  [[gnu::always_inline]] operator std::string() const { return str(); }                 // NOLINT: implicit by design

  friend bool operator==(const MemberName& a, const MemberName& b) noexcept {
    if (!a.is_long() && !b.is_long()) return std::memcmp(a.b_, b.b_, sizeof a.b_) == 0;
    return a.view() == b.view();
  }

 private:
  static constexpr unsigned char kLong = 0xFF;
  static constexpr std::size_t kAddressBytes = 6;
  static constexpr std::size_t kSizeBytes = sizeof(std::uint32_t);

  [[gnu::always_inline]] bool is_long() const noexcept { return static_cast<unsigned char>(b_[kInline]) == kLong; }
  [[gnu::always_inline]] char* long_ptr() const noexcept {
    std::uintptr_t word = 0;
    std::memcpy(&word, b_, kAddressBytes);
    return reinterpret_cast<char*>(word);
  }
  void clear_bytes() noexcept {
    std::memset(b_, 0, sizeof b_);
    b_[kInline] = static_cast<char>(kInline);
  }
  // The static block of the string index key: [4-byte size]["[string]"][0], as a heap block.
  struct StaticBlock {
    std::uint32_t size;
    char text[9];
  };
  static const StaticBlock& index_key_block() noexcept {
    static constexpr StaticBlock block{8, "[string]"};
    return block;
  }
  static bool is_index_key(std::string_view text) noexcept {
    return text.size() == 8 && std::memcmp(text.data(), "[string]", 8) == 0;
  }
  void set_long(const char* block) {
    const auto word = reinterpret_cast<std::uintptr_t>(block);
    // An address beyond 48 bits cannot be kept: none is handed out in user space.
    if ((word >> (8 * kAddressBytes)) != 0) std::abort();
    std::memcpy(b_, &word, kAddressBytes);
    b_[kInline] = static_cast<char>(kLong);
  }
  void release() noexcept {
    if (is_long() && long_ptr() != reinterpret_cast<const char*>(&index_key_block())) delete[] long_ptr();
  }
  // Fills an empty or released value.
  void set_new(std::string_view text) {
    std::memset(b_, 0, sizeof b_);
    if (text.size() <= kInline) {
      if (!text.empty()) std::memcpy(b_, text.data(), text.size());
      b_[kInline] = static_cast<char>(kInline - text.size());
      return;
    }
    if (text.size() == sizeof b_) {
      const auto last = static_cast<unsigned char>(text.back());
      if (last > kInline && last != kLong) {
        std::memcpy(b_, text.data(), sizeof b_);
        return;
      }
    }
    if (is_index_key(text)) {
      set_long(reinterpret_cast<const char*>(&index_key_block()));
      return;
    }
    char* p = new char[kSizeBytes + text.size() + 1];
    const auto n = static_cast<std::uint32_t>(text.size());
    std::memcpy(p, &n, sizeof n);
    std::memcpy(p + kSizeBytes, text.data(), text.size());
    p[kSizeBytes + text.size()] = '\0';
    set_long(p);
  }

  char b_[7];
};

static_assert(sizeof(MemberName) == 7 && alignof(MemberName) == 1);

}  // namespace orvane::engine::annotations

template <>
struct std::hash<orvane::engine::annotations::MemberName> {
  std::size_t operator()(const orvane::engine::annotations::MemberName& s) const noexcept {
    return std::hash<std::string_view>{}(s.view());
  }
};
