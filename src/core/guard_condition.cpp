// A guard condition's one-word form: Lua type names by number, short texts in line, others in a block.
#include "core/guard_condition.hpp"

#include <array>
#include <cstring>
#include <string>

namespace orvane::core {

namespace {

// Index + 1 is the number a condition keeps for the name.
constexpr std::array<std::string_view, 8> kLuaTypeNames = {"nil",   "number",   "string", "boolean",
                                                           "table", "function", "thread", "userdata"};

// A text too long for the word; aligned so its address leaves the word's low four bits free.
struct alignas(16) GuardConditionText {
  std::string text;
};

}  // namespace

std::uint64_t GuardCondition::encode(Kind kind, std::string_view type_name) {
  const auto bits = static_cast<std::uint64_t>(kind);
  if (type_name.empty()) return bits;
  for (std::size_t i = 0; i < kLuaTypeNames.size(); ++i) {
    if (kLuaTypeNames[i] == type_name) return bits | ((i + 1) << kNameShift);
  }
  if (type_name.size() < sizeof(std::uint64_t) && type_name.find('\0') == std::string_view::npos) {
    std::uint64_t word = bits;
    std::memcpy(reinterpret_cast<char*>(&word) + 1, type_name.data(), type_name.size());
    return word;
  }
  auto* block = new GuardConditionText{std::string(type_name)};
  return reinterpret_cast<std::uintptr_t>(block) | kBlockBit | bits;
}

std::string_view GuardCondition::type_name() const noexcept {
  if (in_block()) return reinterpret_cast<const GuardConditionText*>(word_ & ~kLowBits)->text;
  if (const auto name = static_cast<std::size_t>((word_ >> kNameShift) & 15); name != 0) {
    return kLuaTypeNames[name - 1];
  }
  const std::uint64_t text = word_ >> 8;
  return {reinterpret_cast<const char*>(&word_) + 1, static_cast<std::size_t>((std::bit_width(text) + 7) / 8)};
}

void GuardCondition::release() noexcept {
  if (in_block()) delete reinterpret_cast<GuardConditionText*>(word_ & ~kLowBits);
}

GuardCondition GuardCondition::negated() const {
  // Each kind and its negation differ in the lowest bit only.
  GuardCondition copy(*this);
  copy.word_ ^= 1;
  return copy;
}

}  // namespace orvane::core
