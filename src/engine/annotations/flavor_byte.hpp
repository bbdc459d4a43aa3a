// FlavorByte: a flavor set as a scanned record stores it, the whole byte kept.
#pragma once

#include <cstdint>

#include "core/flavor.hpp"

namespace orvane::engine::annotations {

// The stub blob accepts any byte here, so a record keeps all eight bits and reads back
// unchanged; the flavors it names are the four low bits (`set`, and the conversion).
class FlavorByte {
 public:
  constexpr FlavorByte() noexcept = default;
  constexpr explicit FlavorByte(std::uint8_t bits) noexcept : bits_(bits) {}
  constexpr FlavorByte(core::FlavorSet set) noexcept : bits_(set.bits()) {}  // NOLINT: implicit by design

  // The stored byte, unchanged.
  constexpr std::uint8_t bits() const noexcept { return bits_; }
  constexpr core::FlavorSet set() const noexcept { return core::FlavorSet(bits_); }
  constexpr operator core::FlavorSet() const noexcept { return set(); }  // NOLINT: implicit by design
  constexpr bool empty() const noexcept { return bits_ == 0; }

  friend constexpr bool operator==(FlavorByte, FlavorByte) noexcept = default;
  friend constexpr bool operator==(FlavorByte a, core::FlavorSet b) noexcept { return a.bits_ == b.bits(); }

 private:
  std::uint8_t bits_ = 0;
};

}  // namespace orvane::engine::annotations
