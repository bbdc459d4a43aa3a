// ExprIdBits: a set of file-local expression ids kept as one bit per id.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "core/ids.hpp"

namespace orvane::engine::analysis::model {

using core::ExprId;

// The lowering marks every id of a right operand, so a hash node per id would cost
// more than the expression.
// Iterates in ascending id order; ids past the last marked one (store ids too) are absent.
class ExprIdBits {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ExprId;
    using difference_type = std::ptrdiff_t;
    using pointer = const ExprId*;
    using reference = ExprId;

    const_iterator() = default;
    const_iterator(const std::vector<std::uint64_t>* words, std::size_t bit) : words_(words), bit_(bit) { settle(); }
    ExprId operator*() const { return ExprId(bit_); }
    const_iterator& operator++() {
      ++bit_;
      settle();
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.bit_ == b.bit_; }

   private:
    // Moves to the first set bit at or after bit_, or to the end.
    void settle() {
      const std::size_t end = words_->size() * 64;
      while (bit_ < end) {
        const std::uint64_t rest = (*words_)[bit_ / 64] >> (bit_ % 64);
        if (rest != 0) {
          bit_ += static_cast<std::size_t>(std::countr_zero(rest));
          return;
        }
        bit_ = (bit_ / 64 + 1) * 64;
      }
      bit_ = end;
    }
    const std::vector<std::uint64_t>* words_ = nullptr;
    std::size_t bit_ = 0;
  };
  using iterator = const_iterator;

  // Whether the id was absent.
  bool insert(ExprId id) {
    const std::uint64_t i = id.value();
    if (i / 64 >= words_.size()) words_.resize(i / 64 + 1, 0);
    std::uint64_t& word = words_[i / 64];
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    if (word & bit) return false;
    word |= bit;
    ++count_;
    return true;
  }
  // Marks the ids first..last-1.
  void insert_range(std::size_t first, std::size_t last) {
    if (first >= last) return;
    if ((last - 1) / 64 >= words_.size()) words_.resize((last - 1) / 64 + 1, 0);
    // A word at a time: the ids of a right operand are consecutive.
    for (std::size_t i = first; i < last;) {
      const std::size_t word_end = std::min(last, (i / 64 + 1) * 64);
      const std::size_t width = word_end - i;
      const std::uint64_t bits = (width == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << width) - 1)) << (i % 64);
      std::uint64_t& word = words_[i / 64];
      const std::uint64_t fresh = bits & ~word;
      // Built without a popcount instruction, a count is a library call: a word part
      // none of whose ids were marked (the usual right operand) adds its width.
      count_ += fresh == bits ? width : static_cast<std::size_t>(std::popcount(fresh));
      word |= bits;
      i = word_end;
    }
  }
  std::size_t erase(ExprId id) {
    if (!contains(id)) return 0;
    words_[id.value() / 64] &= ~(std::uint64_t{1} << (id.value() % 64));
    --count_;
    return 1;
  }
  bool contains(ExprId id) const noexcept {
    const std::uint64_t i = id.value();
    return i / 64 < words_.size() && (words_[i / 64] >> (i % 64) & 1u) != 0;
  }
  bool empty() const noexcept { return count_ == 0; }
  std::size_t size() const noexcept { return count_; }
  const_iterator begin() const { return const_iterator(&words_, 0); }
  const_iterator end() const { return const_iterator(&words_, words_.size() * 64); }

 private:
  std::vector<std::uint64_t> words_;
  std::size_t count_ = 0;
};

}  // namespace orvane::engine::analysis::model
