// BitRow: a growable row of bits indexed from 0, the storage under the model's dense sets.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvane::engine::analysis::model {

// The row ends at the word of the highest bit ever set, so rows with equal bits set in the
// same words compare equal.
class BitRow {
 public:
  // Whether the bit was clear.
  bool set(std::uint64_t i) {
    if (i / 64 >= words_.size()) words_.resize(i / 64 + 1, 0);
    std::uint64_t& word = words_[i / 64];
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    if ((word & bit) != 0) return false;
    word |= bit;
    return true;
  }

  // Sets the bits first..last-1 and returns how many were clear.
  std::size_t set_range(std::size_t first, std::size_t last) {
    if (first >= last) return 0;
    if ((last - 1) / 64 >= words_.size()) words_.resize((last - 1) / 64 + 1, 0);
    std::size_t fresh_count = 0;
    // A word at a time: the ranges set here are mostly long runs.
    for (std::size_t i = first; i < last;) {
      const std::size_t word_end = std::min(last, (i / 64 + 1) * 64);
      const std::size_t width = word_end - i;
      const std::uint64_t bits = (width == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << width) - 1)) << (i % 64);
      std::uint64_t& word = words_[i / 64];
      const std::uint64_t fresh = bits & ~word;
      // Built without a popcount instruction, a count is a library call: a word part
      // none of whose bits were set (the usual case) adds its width.
      fresh_count += fresh == bits ? width : static_cast<std::size_t>(std::popcount(fresh));
      word |= bits;
      i = word_end;
    }
    return fresh_count;
  }

  // Whether the bit was set.
  bool reset(std::uint64_t i) noexcept {
    if (!test(i)) return false;
    words_[i / 64] &= ~(std::uint64_t{1} << (i % 64));
    return true;
  }

  bool test(std::uint64_t i) const noexcept {
    return i / 64 < words_.size() && ((words_[i / 64] >> (i % 64)) & 1) != 0;
  }

  // No words means no bit was ever set.
  bool empty() const noexcept { return words_.empty(); }
  const std::vector<std::uint64_t>& words() const noexcept { return words_; }

  friend bool operator==(const BitRow&, const BitRow&) = default;

 private:
  std::vector<std::uint64_t> words_;
};

}  // namespace orvane::engine::analysis::model
