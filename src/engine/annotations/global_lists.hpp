// Global records kept in several lists (one per file) read as one list, in the lists' order,
// without copying a record; the lists must outlive the view.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <span>
#include <vector>

#include "engine/annotations/external_global.hpp"
#include "platform/joined_iterator.hpp"

namespace orvane::engine::annotations {

class GlobalLists {
 public:
  using Part = std::span<const ExternalGlobal>;

  using const_iterator = platform::JoinedIterator<const Part*, ExternalGlobal>;
  using iterator = const_iterator;
  using value_type = ExternalGlobal;

  GlobalLists() = default;
  // One list read as itself; implicit so a single list passes wherever lists are read.
  GlobalLists(std::span<const ExternalGlobal> list) { append(list); }  // NOLINT
  GlobalLists(const std::vector<ExternalGlobal>& list) { append(list); }  // NOLINT

  // Appends a list after the others; empty lists are not kept.
  void append(std::span<const ExternalGlobal> list) {
    if (list.empty()) return;
    parts_.push_back(list);
    ends_.push_back(size() + list.size());
  }

  const_iterator begin() const { return const_iterator(parts_.data(), parts_.data() + parts_.size()); }
  const_iterator end() const { return const_iterator(parts_.data() + parts_.size(), parts_.data() + parts_.size()); }
  std::size_t size() const { return ends_.empty() ? 0 : ends_.back(); }
  bool empty() const { return parts_.empty(); }
  const std::vector<Part>& parts() const { return parts_; }

  const ExternalGlobal& operator[](std::size_t i) const {
    const auto part = static_cast<std::size_t>(std::upper_bound(ends_.begin(), ends_.end(), i) - ends_.begin());
    const std::size_t first = part == 0 ? 0 : ends_[part - 1];
    return parts_[part][i - first];
  }

  // The records as one owned list, for steps that rebuild the list.
  std::vector<ExternalGlobal> joined() const {
    std::vector<ExternalGlobal> out;
    out.reserve(size());
    for (const Part& part : parts_) out.insert(out.end(), part.begin(), part.end());
    return out;
  }

 private:
  std::vector<Part> parts_;
  std::vector<std::size_t> ends_;  // the running record count after each part
};

}  // namespace orvane::engine::annotations
