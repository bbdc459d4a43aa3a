// LiteralText: a literal's source text, or none, held in one word without a box of its own.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orvane::engine::annotations {

// A literal's text in one pointer-wide word: a text of at most 7 bytes (most numbers and short
// strings) sits in the word itself, a longer one in one block of its length and bytes. The word
// is 0 for none; an inline text sets its low bit (a block pointer is aligned, so never does).
// Copies are deep: a value owns its text and crosses threads as a plain value.
class LiteralText {
  static_assert(sizeof(std::uintptr_t) == 8 && std::endian::native == std::endian::little,
                "the inline bytes follow the tag byte in memory");

 public:
  static constexpr std::size_t kInlineBytes = sizeof(std::uintptr_t) - 1;

  LiteralText() noexcept = default;
  LiteralText(std::nullopt_t) noexcept {}                            // NOLINT: implicit like std::optional
  LiteralText(std::string_view text) { assign(text); }               // NOLINT: implicit by design
  LiteralText(const std::string& text) { assign(text); }             // NOLINT: implicit by design
  LiteralText(const char* text) { assign(std::string_view(text)); }  // NOLINT: implicit by design
  LiteralText(const std::optional<std::string>& text) {              // NOLINT: implicit like std::optional
    if (text) assign(*text);
  }
  LiteralText(const LiteralText& o) {
    if (o) assign(*o);
  }
  LiteralText(LiteralText&& o) noexcept : word_(std::exchange(o.word_, 0)) {}
  LiteralText& operator=(const LiteralText& o) {
    if (this != &o) {
      LiteralText copy(o);
      std::swap(word_, copy.word_);
    }
    return *this;
  }
  LiteralText& operator=(LiteralText&& o) noexcept {
    if (this != &o) {
      release();
      word_ = std::exchange(o.word_, 0);
    }
    return *this;
  }
  LiteralText& operator=(std::nullopt_t) noexcept {
    reset();
    return *this;
  }
  ~LiteralText() { release(); }

  void reset() noexcept {
    release();
    word_ = 0;
  }
  bool has_value() const noexcept { return word_ != 0; }
  explicit operator bool() const noexcept { return word_ != 0; }
  // The text; only while one is held.
  std::string_view operator*() const noexcept {
    if (word_ & 1) return {bytes() + 1, static_cast<std::size_t>((word_ & 0xff) >> 1)};
    const char* block = reinterpret_cast<const char*>(word_);
    std::uint32_t size = 0;
    std::memcpy(&size, block, sizeof size);
    return {block + sizeof size, size};
  }
  std::string value() const { return word_ ? std::string(**this) : throw std::bad_optional_access(); }

  friend bool operator==(const LiteralText& a, const LiteralText& b) noexcept {
    if (!a || !b) return !a && !b;
    return *a == *b;
  }

 private:
  const char* bytes() const noexcept { return reinterpret_cast<const char*>(&word_); }

  // Texts are parts of one source file, whose offsets are 32-bit.
  void assign(std::string_view text) {
    if (text.size() <= kInlineBytes) {
      std::uintptr_t word = (static_cast<std::uintptr_t>(text.size()) << 1) | 1;
      if (!text.empty()) std::memcpy(reinterpret_cast<char*>(&word) + 1, text.data(), text.size());
      word_ = word;
      return;
    }
    const auto size = static_cast<std::uint32_t>(text.size());
    char* block = static_cast<char*>(::operator new(sizeof size + text.size()));
    std::memcpy(block, &size, sizeof size);
    std::memcpy(block + sizeof size, text.data(), text.size());
    word_ = reinterpret_cast<std::uintptr_t>(block);
  }
  void release() noexcept {
    if (word_ != 0 && (word_ & 1) == 0) ::operator delete(reinterpret_cast<char*>(word_));
  }

  std::uintptr_t word_ = 0;
};

}  // namespace orvane::engine::annotations
