// GuardCondition: what a guard establishes about its argument, in one 8-byte word.
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>
#include <utility>

namespace orvane::core {

// Guard facts and narrowings are kept per function by the thousand, and their type names are
// nearly always one of Lua's eight: the kind and the text share one word. Its low three bits
// are the kind; bit 3 marks a text held in a block (the rest of the word is then the block's
// address, which is 16-byte aligned); else bits 4..7 name one of Lua's type names (0 for none)
// and, without one, bytes 1..7 hold a short text in line, zero-filled. Each text has exactly
// one form (a Lua name by its number, else in line when it fits and holds no zero byte, else
// in a block), so two conditions held in line are equal exactly when their words are. Copies
// are deep; a moved-from one is `truthy()`.
class GuardCondition {
  static_assert(sizeof(std::uintptr_t) == 8 && std::endian::native == std::endian::little,
                "the inline text follows the low byte in memory");

 public:
  // A kind and its negation differ in the lowest bit.
  enum class Kind : std::uint8_t { Truthy = 0, Falsy = 1, NonNil = 2, Nil = 3, TypeIs = 4, TypeIsNot = 5 };

  static GuardCondition truthy() noexcept { return GuardCondition(Kind::Truthy); }
  static GuardCondition falsy() noexcept { return GuardCondition(Kind::Falsy); }
  static GuardCondition non_nil() noexcept { return GuardCondition(Kind::NonNil); }
  static GuardCondition nil() noexcept { return GuardCondition(Kind::Nil); }
  static GuardCondition type_is(std::string_view type_name) { return GuardCondition(Kind::TypeIs, type_name); }
  static GuardCondition type_is_not(std::string_view type_name) {
    return GuardCondition(Kind::TypeIsNot, type_name);
  }

  GuardCondition(const GuardCondition& o) : word_(o.in_block() ? encode(o.kind(), o.type_name()) : o.word_) {}
  GuardCondition(GuardCondition&& o) noexcept : word_(std::exchange(o.word_, 0)) {}
  GuardCondition& operator=(const GuardCondition& o) {
    if (this != &o) *this = GuardCondition(o);
    return *this;
  }
  GuardCondition& operator=(GuardCondition&& o) noexcept {
    if (this != &o) {
      release();
      word_ = std::exchange(o.word_, 0);
    }
    return *this;
  }
  ~GuardCondition() { release(); }

  Kind kind() const noexcept { return static_cast<Kind>(word_ & kKindBits); }
  // The type name of TypeIs and TypeIsNot; empty for the others.
  std::string_view type_name() const noexcept;
  GuardCondition negated() const;
  friend bool operator==(const GuardCondition& a, const GuardCondition& b) noexcept {
    if (a.word_ == b.word_) return true;
    if (!a.in_block() && !b.in_block()) return false;
    return a.kind() == b.kind() && a.type_name() == b.type_name();
  }

 private:
  static constexpr std::uint64_t kKindBits = 7;
  static constexpr std::uint64_t kBlockBit = 8;
  static constexpr std::uint64_t kLowBits = 15;
  static constexpr unsigned kNameShift = 4;

  explicit GuardCondition(Kind kind) noexcept : word_(static_cast<std::uint64_t>(kind)) {}
  GuardCondition(Kind kind, std::string_view type_name) : word_(encode(kind, type_name)) {}

  static std::uint64_t encode(Kind kind, std::string_view type_name);
  bool in_block() const noexcept { return (word_ & kBlockBit) != 0; }
  void release() noexcept;

  std::uint64_t word_;
};

}  // namespace orvane::core
