// A small seeded generator whose sequence is the same on every platform and library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvane::test::crash_hunt {

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform enough below `n` (n > 0) for picking mutations.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  bool chance(unsigned percent) { return below(100) < percent; }

 private:
  std::uint64_t state_;
};

// The seed of the `index`-th input of a hunt started from `seed`.
inline std::uint64_t input_seed(std::uint64_t seed, std::uint64_t index) {
  Rng mix(seed ^ (index * 0xD1B54A32D192ED03ull));
  return mix.next();
}

}  // namespace orvane::test::crash_hunt
