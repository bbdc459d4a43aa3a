// NameList: a sorted, duplicate-free list of names packed back to back in one buffer, for
// records kept per workspace file where a node per name cost more than the names.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::engine::diagnostics {

// Joins the names in text_ and marks where each one stops in ends_, so name i runs from the end of
// name i - 1 to its own end: "ab" and "c" give "abc" with ends 2 and 3. Lookups are binary
// searches through the iterator, which reads names back by index. That search relies on the names
// staying in ascending order without duplicates, which the constructors and insert maintain. Views
// and iterators refer to the list itself, so the list must outlive them, and views must not be
// kept across an insert.
class NameList {
 public:
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    const_iterator() = default;
    const_iterator(const NameList* list, std::size_t at) : list_(list), at_(at) {}
    // Returns a view by value because the list holds no separate string object that a reference
    // could name.
    std::string_view operator*() const { return (*list_)[at_]; }
    // A negative n wraps when cast to unsigned, and the addition wraps it back: at_ 5 with n = -2
    // reads index 3.
    std::string_view operator[](difference_type n) const { return (*list_)[at_ + static_cast<std::size_t>(n)]; }
    const_iterator& operator++() { ++at_; return *this; }
    const_iterator operator++(int) { const_iterator was = *this; ++at_; return was; }
    const_iterator& operator--() { --at_; return *this; }
    const_iterator operator--(int) { const_iterator was = *this; --at_; return was; }
    const_iterator& operator+=(difference_type n) { at_ += static_cast<std::size_t>(n); return *this; }
    const_iterator& operator-=(difference_type n) { at_ -= static_cast<std::size_t>(n); return *this; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
    }
    // Only positions are compared, so both iterators must come from the same list.
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.at_ <=> b.at_; }

   private:
    const NameList* list_ = nullptr;
    std::size_t at_ = 0;
  };
  using iterator = const_iterator;

  NameList() = default;
  // The set's names, already in order.
  explicit NameList(const std::set<std::string>& names) {
    // Summing the lengths first lets both buffers be reserved once, so the appends below do not
    // reallocate.
    std::size_t bytes = 0;
    for (const std::string& name : names) bytes += name.size();
    text_.reserve(bytes);
    ends_.reserve(names.size());
    // The set's default string order agrees with the string_view order lower_bound uses, so the
    // names can be appended without a search.
    for (const std::string& name : names) append(name);
  }
  NameList(std::initializer_list<std::string_view> names) {
    // The listed names may come in any order and repeat; insert sorts them and drops duplicates.
    for (std::string_view name : names) insert(name);
  }

  std::size_t size() const noexcept { return ends_.size(); }
  bool empty() const noexcept { return ends_.empty(); }
  std::string_view operator[](std::size_t i) const {
    // i must be below size(), as nothing checks it here; the first name has no predecessor and
    // starts at 0.
    const std::size_t start = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(start, ends_[i] - start);
  }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  bool contains(std::string_view name) const {
    const auto it = std::lower_bound(begin(), end(), name);
    // lower_bound stops at the first name not less than the one sought, which may be a different
    // name or the end, hence both tests.
    return it != end() && *it == name;
  }
  // Adds the name in its place unless it is there; linear in the list's size.
  void insert(std::string_view name) {
    const auto it = std::lower_bound(begin(), end(), name);
    if (it != end() && *it == name) return;
    const std::size_t at = static_cast<std::size_t>(it - begin());
    const std::size_t offset = at == 0 ? 0 : ends_[at - 1];
    text_.insert(offset, name);
    // The new entry first holds the name's start; the loop then adds the length to it and to every
    // later end. Inserting "c" into "ab", "d" makes ends 2, 3 into 2, 2, 3 and then 2, 3, 4.
    ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint32_t>(offset));
    for (std::size_t i = at; i < ends_.size(); ++i) ends_[i] += static_cast<std::uint32_t>(name.size());
  }

  // Both members matter: "a", "bc" and "ab", "c" share the text "abc" and differ only in their
  // ends.
  friend bool operator==(const NameList&, const NameList&) = default;

  // The two blocks the list holds, for memory accounting.
  const std::string& packed_text() const noexcept { return text_; }
  const std::vector<std::uint32_t>& packed_ends() const noexcept { return ends_; }

 private:
  // Does no ordering check, so the caller must pass names in ascending order without repeats.
  void append(std::string_view name) {
    text_.append(name);
    ends_.push_back(static_cast<std::uint32_t>(text_.size()));
  }

  std::string text_;
  std::vector<std::uint32_t> ends_;  // where each name ends in text_
};

}  // namespace orvane::engine::diagnostics
