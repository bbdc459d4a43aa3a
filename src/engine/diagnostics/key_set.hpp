// KeySet: a small open-addressed set of 64-bit keys for a rule's first-time tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/open_set.hpp"

namespace orvane::engine::diagnostics {

// A multiplicative hash folded onto its low bits: keys that differ in their low bits only
// (ranges packed as start and end, consecutive symbol ids) still spread.
struct KeyHash {
  std::size_t operator()(std::uint64_t key) const noexcept {
    const std::uint64_t mixed = key * 0x9e3779b97f4a7c15ull;
    return static_cast<std::size_t>(mixed ^ (mixed >> 32));
  }
};

// The rules that ask once for each of thousands of ranges or symbols whether it was met
// before only insert and test.
using KeySet = core::OpenSet<std::uint64_t, KeyHash>;

}  // namespace orvane::engine::diagnostics
