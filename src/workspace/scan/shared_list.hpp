// A per-file record list shared between the index tables, the merged tables and build
// snapshots: copying it shares the records, and a writer replaces the list or edits its own.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

namespace orvane::workspace {

template <class T>
class SharedList {
 public:
  SharedList() = default;
  SharedList(std::vector<T>&& records) : list_(make(std::move(records))) {}  // NOLINT: implicit by design
  SharedList(const std::vector<T>& records) : list_(make(std::vector<T>(records))) {}  // NOLINT

  SharedList& operator=(std::vector<T>&& records) {
    list_ = make(std::move(records));
    return *this;
  }
  SharedList& operator=(std::initializer_list<T> records) { return *this = std::vector<T>(records); }

  const std::vector<T>& vector() const { return list_ ? *list_ : empty_list(); }
  operator const std::vector<T>&() const { return vector(); }  // NOLINT: reads as the vector

  const T* begin() const { return vector().data(); }
  const T* end() const { return vector().data() + vector().size(); }
  std::size_t size() const { return list_ ? list_->size() : 0; }
  bool empty() const { return size() == 0; }
  const T& operator[](std::size_t i) const { return (*list_)[i]; }
  const T& at(std::size_t i) const { return vector().at(i); }
  const T& front() const { return list_->front(); }
  const T& back() const { return list_->back(); }

  // The list for writing: edited in place while this is its only holder, else a copy first,
  // so a reader holding the old list never sees a change.
  std::vector<T>& edit() {
    if (!list_ || list_.use_count() != 1) list_ = make(list_ ? std::vector<T>(*list_) : std::vector<T>{});
    // Every list is made non-const by `make`; the const is the readers' view only.
    return const_cast<std::vector<T>&>(*list_);
  }

  // Whether both hold the very same list object.
  bool shares_with(const SharedList& other) const { return list_ == other.list_; }

  friend bool operator==(const SharedList& a, const SharedList& b) { return a.vector() == b.vector(); }
  friend bool operator==(const SharedList& a, const std::vector<T>& b) { return a.vector() == b; }

 private:
  static std::shared_ptr<const std::vector<T>> make(std::vector<T>&& records) {
    // A list is kept as long as its file is indexed: no spare capacity from its growth.
    records.shrink_to_fit();
    return std::make_shared<std::vector<T>>(std::move(records));
  }
  static const std::vector<T>& empty_list() {
    static const std::vector<T> empty;
    return empty;
  }

  std::shared_ptr<const std::vector<T>> list_;
};

}  // namespace orvane::workspace
