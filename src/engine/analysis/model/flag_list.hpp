// FlagList: a list of flags whose first 64 sit in one word, so a short list takes no heap block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace orvane::engine::analysis::model {

// Reads like std::vector<bool> (size, [], iteration, == by value) and converts to and from it.
// Flag i < 64 is bit i of the word; later flags fill words of their own, made only when needed.
class FlagList {
 public:
  static constexpr std::size_t kInlineFlags = 64;

  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = bool;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = bool;
    const_iterator() = default;
    const_iterator(const FlagList* list, std::size_t i) : list_(list), i_(i) {}
    bool operator*() const { return (*list_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++i_;
      return was;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }

   private:
    const FlagList* list_ = nullptr;
    std::size_t i_ = 0;
  };

  FlagList() = default;
  FlagList(std::size_t n, bool flag) {  // NOLINT: reads as the vector's constructor
    for (std::size_t i = 0; i < n; ++i) push_back(flag);
  }
  FlagList(const std::vector<bool>& flags) {  // NOLINT: implicit by design
    for (const bool flag : flags) push_back(flag);
  }
  FlagList(std::initializer_list<bool> flags) {  // NOLINT: implicit by design
    for (const bool flag : flags) push_back(flag);
  }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  bool operator[](std::size_t i) const noexcept {
    if (i < kInlineFlags) return ((first_ >> i) & 1) != 0;
    const std::size_t rest = i - kInlineFlags;
    return ((more_[rest / 64] >> (rest % 64)) & 1) != 0;
  }
  const_iterator begin() const noexcept { return {this, 0}; }
  const_iterator end() const noexcept { return {this, size_}; }

  // The word's flags in line; a flag past them out of line, as few lists reach that far.
  void push_back(bool flag) {
    if (size_ < kInlineFlags) {
      first_ |= std::uint64_t{flag ? 1u : 0u} << size_;
      ++size_;
      return;
    }
    push_back_past_word(flag);
  }
  // Only the flags past the word take room of their own.
  void reserve(std::size_t n) {
    if (n > kInlineFlags) more_.reserve((n - kInlineFlags + 63) / 64);
  }
  void clear() noexcept {
    first_ = 0;
    size_ = 0;
    more_.clear();
  }

  std::vector<bool> to_vector() const { return std::vector<bool>(begin(), end()); }
  operator std::vector<bool>() const { return to_vector(); }  // NOLINT: implicit by design

  // Bits past the size are always clear, so equal lists hold equal words.
  friend bool operator==(const FlagList&, const FlagList&) = default;

 private:
  [[gnu::noinline]] void push_back_past_word(bool flag) {
    const std::size_t rest = size_++ - kInlineFlags;
    if (rest % 64 == 0) more_.push_back(0);
    more_.back() |= std::uint64_t{flag ? 1u : 0u} << (rest % 64);
  }

  std::uint64_t first_ = 0;
  std::size_t size_ = 0;
  std::vector<std::uint64_t> more_;
};

}  // namespace orvane::engine::analysis::model
