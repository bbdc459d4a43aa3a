// Seeded random numbers for generated inputs: splitmix64, small, fast and the same everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvane::test {

// Advances one 64-bit state by a fixed step and mixes it into each result. Every helper draws
// through next() once, so the same seed and the same order of calls repeat the same values.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // n must not be zero.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  // Both ends are included: between(2, 4) draws below(3) and adds 2.
  int between(int lo, int hi) { return lo + static_cast<int>(below(static_cast<std::size_t>(hi - lo + 1))); }
  bool percent(unsigned p) { return below(100) < p; }
  // Keeps 53 bits, as many as a double holds exactly, so the result stays below 1.
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  template <std::size_t N>
  std::string_view pick(const std::string_view (&words)[N]) {
    return words[below(N)];
  }

 private:
  std::uint64_t state_;
};

}  // namespace orvane::test
