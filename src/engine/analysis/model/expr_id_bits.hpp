// ExprIdBits: a set of file-local expression ids kept as one bit per id.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "core/ids.hpp"
#include "engine/analysis/model/bit_row.hpp"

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
    if (!bits_.set(id.value())) return false;
    ++count_;
    return true;
  }
  // Marks the ids first..last-1 (the ids of a right operand are consecutive).
  void insert_range(std::size_t first, std::size_t last) { count_ += bits_.set_range(first, last); }
  std::size_t erase(ExprId id) {
    if (!bits_.reset(id.value())) return 0;
    --count_;
    return 1;
  }
  bool contains(ExprId id) const noexcept { return bits_.test(id.value()); }
  bool empty() const noexcept { return count_ == 0; }
  std::size_t size() const noexcept { return count_; }
  const_iterator begin() const { return const_iterator(&bits_.words(), 0); }
  const_iterator end() const { return const_iterator(&bits_.words(), bits_.words().size() * 64); }

 private:
  BitRow bits_;
  std::size_t count_ = 0;
};

}  // namespace orvane::engine::analysis::model
