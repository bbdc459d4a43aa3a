// The hunt's seeded generator and the per-input seeds derived from a hunt's seed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/splitmix_rng.hpp"

namespace orvane::test::crash_hunt {

using Rng = orvane::test::Rng;

// The seed of the `index`-th input of a hunt started from `seed`.
inline std::uint64_t input_seed(std::uint64_t seed, std::uint64_t index) {
  Rng mix(seed ^ (index * 0xD1B54A32D192ED03ull));
  return mix.next();
}

}  // namespace orvane::test::crash_hunt
