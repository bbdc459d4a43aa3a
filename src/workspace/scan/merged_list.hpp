// The records of several shared per-file lists read as one list, in the lists' order, without
// copying a record; the lists stay alive as long as the merged list holds them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include "platform/joined_iterator.hpp"
#include "workspace/scan/shared_list.hpp"

namespace orvane::workspace {

template <class T>
class MergedList {
 public:
  using const_iterator = platform::JoinedIterator<typename std::vector<SharedList<T>>::const_iterator, T>;
  using iterator = const_iterator;
  using value_type = T;

  MergedList() = default;

  // Appends a list after the others; empty lists are not kept.
  void append(const SharedList<T>& list) {
    if (list.empty()) return;
    parts_.push_back(list);
    size_ += list.size();
  }
  void clear() {
    parts_.clear();
    size_ = 0;
  }

  const_iterator begin() const { return const_iterator(parts_.begin(), parts_.end()); }
  const_iterator end() const { return const_iterator(parts_.end(), parts_.end()); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& front() const { return parts_.front().front(); }
  const T& back() const { return parts_.back().back(); }
  const std::vector<SharedList<T>>& parts() const { return parts_; }
  const T& operator[](std::size_t i) const {
    for (const SharedList<T>& part : parts_) {
      if (i < part.size()) return part[i];
      i -= part.size();
    }
    return parts_.back()[parts_.back().size()];  // out of range, as with a vector
  }

  // The records as one owned vector, for callers that need a contiguous copy.
  std::vector<T> copy() const {
    std::vector<T> out;
    out.reserve(size_);
    for (const SharedList<T>& part : parts_) out.insert(out.end(), part.begin(), part.end());
    return out;
  }

  friend bool operator==(const MergedList& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  std::vector<SharedList<T>> parts_;
  std::size_t size_ = 0;
};

}  // namespace orvane::workspace
