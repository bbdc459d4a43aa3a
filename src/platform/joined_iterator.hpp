// A forward iterator over the records of several non-empty contiguous lists, read one after the
// other as a single list, without copying them.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>

namespace orvane::platform {

// `PartIt` walks the lists; each list has `begin()` (contiguous) and `size()` and is never empty.
template <class PartIt, class T>
class JoinedIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = T;
  using difference_type = std::ptrdiff_t;
  using pointer = const T*;
  using reference = const T&;

  JoinedIterator() = default;
  JoinedIterator(PartIt part, PartIt parts_end) : part_(part), parts_end_(parts_end) { enter_part(); }

  const T& operator*() const { return *record_; }
  const T* operator->() const { return record_; }
  JoinedIterator& operator++() {
    if (++record_ == part_end_) {
      ++part_;
      enter_part();
    }
    return *this;
  }
  JoinedIterator operator++(int) {
    JoinedIterator old = *this;
    ++*this;
    return old;
  }
  friend bool operator==(const JoinedIterator& a, const JoinedIterator& b) { return a.record_ == b.record_; }

 private:
  static const T* first_of(PartIt part) { return std::to_address((*part).begin()); }
  // Points at the current list's first record and keeps where it ends, so a step compares once.
  void enter_part() {
    if (part_ == parts_end_) {
      record_ = nullptr;
      part_end_ = nullptr;
      return;
    }
    record_ = first_of(part_);
    part_end_ = record_ + (*part_).size();
  }

  PartIt part_{};
  PartIt parts_end_{};
  const T* record_ = nullptr;
  const T* part_end_ = nullptr;
};

}  // namespace orvane::platform
