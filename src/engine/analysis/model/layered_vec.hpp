// LayeredVec: a copy-on-write vector over a shared immutable base. Stores cloned
// from one origin share the base; each holds what it appends and its private
// copies of changed base elements. A base is a plain list (decoded or listed) or a
// frozen appended part, handed over in its chunks without moving an element. The
// appended part's full chunks are shared with clones and copied on first write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/ids.hpp"
#include "engine/analysis/model/chunked_vec.hpp"
#include "engine/analysis/model/shared_chunk_vec.hpp"
#include "platform/shared_base.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::model {

namespace layered_detail {
[[noreturn]] void out_of_range(std::uint64_t index, std::uint64_t size, const platform::CallSite& at);
[[noreturn]] void stop(const char* message, const platform::CallSite& at);
}  // namespace layered_detail

template <class T>
class LayeredVec {
 public:
  using value_type = T;

  LayeredVec() = default;
  // The list becomes the shared base (one holder); nothing appended or copied.
  static LayeredVec from_list(std::vector<T> list) {
    LayeredVec v;
    v.base_ = platform::SharedBase<std::vector<T>>::make(std::move(list));
    v.sync_base();
    return v;
  }

  // A clone: shares the base (one more holder), copies its own parts.
  LayeredVec(const LayeredVec& o)
      : base_(o.base_),
        frozen_(o.frozen_),
        base_data_(o.base_data_),
        flat_len_(o.flat_len_),
        base_len_(o.base_len_),
        appended_(o.appended_),
        override_bits_(o.override_bits_),
        copies_(o.copies_),
        copy_index_(o.copy_index_) {}
  LayeredVec(LayeredVec&& o) noexcept
      : base_(std::move(o.base_)),
        frozen_(std::move(o.frozen_)),
        base_data_(std::exchange(o.base_data_, nullptr)),
        flat_len_(std::exchange(o.flat_len_, 0)),
        base_len_(std::exchange(o.base_len_, 0)),
        appended_(std::move(o.appended_)),
        override_bits_(std::move(o.override_bits_)),
        copies_(std::move(o.copies_)),
        copy_index_(std::move(o.copy_index_)) {}
  LayeredVec& operator=(const LayeredVec& o) {
    if (this != &o) {
      LayeredVec copy(o);
      *this = std::move(copy);
    }
    return *this;
  }
  LayeredVec& operator=(LayeredVec&& o) noexcept {
    if (this != &o) {
      base_ = std::move(o.base_);
      frozen_ = std::move(o.frozen_);
      base_data_ = std::exchange(o.base_data_, nullptr);
      flat_len_ = std::exchange(o.flat_len_, 0);
      base_len_ = std::exchange(o.base_len_, 0);
      appended_ = std::move(o.appended_);
      override_bits_ = std::move(o.override_bits_);
      copies_ = std::move(o.copies_);
      copy_index_ = std::move(o.copy_index_);
    }
    return *this;
  }

  std::uint64_t len() const noexcept { return base_len_ + appended_.size(); }
  std::uint64_t base_len() const noexcept { return base_len_; }

  // The element at `index`; stops, naming `at`, when the index is not below len().
  const T& get(std::uint64_t index, platform::CallSite at = platform::CallSite::current()) const {
    // A list base element without a copy is a comparison, a bit test (none before the
    // first copy) and one read. Before the first copy a frozen base element is a chunk read
    // here too (a list base has flat_len_ == base_len_, so only a frozen one passes the second
    // test): a layer over a store built from source reads its base that way. An appended
    // element is one comparison (an index below the base wraps past every length) and a chunk
    // read. Copies and stops take the slow path.
    if (index < flat_len_ && (override_bits_.empty() || !bit(index))) [[likely]] return base_data_[index];
    if (index < base_len_ && override_bits_.empty()) return (*frozen_)[index];
    if (const std::uint64_t j = index - base_len_; j < appended_.size()) return appended_[j];
    return get_rest(index, at);
  }

  const T* find(std::uint64_t index) const {
    if (index >= len()) return nullptr;
    return &get(index);
  }

  // The element for changing: appended ones directly, base ones in place while the
  // base has no other holder, else through a private copy made on first write.
  T& get_mut(std::uint64_t index, platform::CallSite at = platform::CallSite::current()) {
    if (index >= base_len_) {
      const std::uint64_t j = index - base_len_;
      if (j >= appended_.size()) layered_detail::out_of_range(index, len(), at);
      return appended_.get_mut(j);
    }
    if (!override_bits_.empty() && bit(index)) return const_cast<T&>(copy_of(index, at));
    if (frozen_.has_value()) {
      if (frozen_.unique()) {
        SharedChunkVec<T>* frozen = frozen_.get_mut_if_unique();
        if (!frozen) layered_detail::stop("base is unshared", at);
        return frozen->get_mut(index);
      }
    } else if (base_.unique()) {
      std::vector<T>* base = base_.get_mut_if_unique();
      if (!base) layered_detail::stop("base is unshared", at);
      return (*base)[index];
    }
    if (override_bits_.empty()) override_bits_.assign((base_len_ + 63) / 64, 0);
    override_bits_[index >> 6] |= std::uint64_t{1} << (index & 63);
    copy_index_.emplace(index, copies_.size());
    copies_.push_back(base_at(index));
    auto it = copy_index_.find(index);
    if (it == copy_index_.end() || it->second >= copies_.size()) layered_detail::stop("just pushed", at);
    return copies_[it->second];
  }

  // Appends and returns the new element's index (base_len + old appended length). Taken by
  // reference: records are large, and a by-value parameter costs one more move and destructor.
  std::uint64_t push(T&& value) {
    const std::uint64_t index = len();
    appended_.push_back(std::move(value));
    return index;
  }
  std::uint64_t push(const T& value) {
    const std::uint64_t index = len();
    appended_.push_back(value);
    return index;
  }
  // Drops the last appended element (the base keeps its length).
  void pop_back(platform::CallSite at = platform::CallSite::current()) {
    if (appended_.empty()) layered_detail::stop("no appended element", at);
    appended_.pop_back();
  }

  // Appends an element made in its place and returns it, for records filled after the append
  // (its index is len() before the call); appended elements never move, so it stays valid.
  template <class... Args>
  T& emplace_back(Args&&... args) {
    return appended_.emplace_back(std::forward<Args>(args)...);
  }

  // With an empty base, the appended elements become the shared base in order (so their
  // indices stay) and the appended part is left empty; a non-empty base is left alone.
  // Their chunks are handed over as they stand: no element moves.
  void freeze_appended() {
    if (base_len_ != 0 || appended_.empty()) return;
    frozen_ = platform::SharedBase<SharedChunkVec<T>>::make(std::move(appended_));
    appended_ = SharedChunkVec<T>();
    base_ = platform::SharedBase<std::vector<T>>();
    sync_base();
  }

  // Drops the spare room of the own parts once they are built; references to copied elements
  // are invalidated (appended ones stay where they are).
  void shrink_to_fit() {
    appended_.shrink_to_fit();
    copies_.shrink_to_fit();
    override_bits_.shrink_to_fit();
  }

  bool is_overridden(std::uint64_t index) const noexcept {
    return index < base_len_ && !override_bits_.empty() && bit(index);
  }
  std::size_t copy_count() const noexcept { return copies_.size(); }
  std::size_t override_words() const noexcept { return override_bits_.size(); }
  std::size_t base_holders() const noexcept { return frozen_.has_value() ? frozen_.holders() : base_.holders(); }

  // Index order: the base (each overridden element as its copy), then the appended part.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using reference = const T&;
    using pointer = const T*;
    const_iterator() = default;
    const_iterator(const LayeredVec* v, std::uint64_t i) : v_(v), i_(i) {}
    const T& operator*() const { return v_->get(i_); }
    const T* operator->() const { return &v_->get(i_); }
    const_iterator& operator++() { return ++i_, *this; }
    const_iterator operator++(int) { const_iterator r = *this; ++i_; return r; }
    bool operator==(const const_iterator& o) const { return i_ == o.i_; }

   private:
    const LayeredVec* v_ = nullptr;
    std::uint64_t i_ = 0;
  };
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, len()); }

  // The elements in index order as one plain list (the stored form).
  std::vector<T> to_list() const {
    std::vector<T> out;
    out.reserve(len());
    for (const T& item : *this) out.push_back(item);
    return out;
  }

 private:
  [[gnu::noinline]] const T& get_rest(std::uint64_t index, platform::CallSite at) const {
    if (index >= base_len_) {
      const std::uint64_t j = index - base_len_;
      if (j >= appended_.size()) layered_detail::out_of_range(index, len(), at);
      return appended_[j];
    }
    if (!override_bits_.empty() && bit(index)) return copy_of(index, at);
    return base_at(index);
  }
  // A base element as the base holds it, below base_len_.
  const T& base_at(std::uint64_t index) const {
    if (index < flat_len_) return base_data_[index];
    return (*frozen_)[index];
  }
  void sync_base() {
    if (const SharedChunkVec<T>* frozen = frozen_.get()) {
      base_data_ = nullptr;
      flat_len_ = 0;
      base_len_ = frozen->size();
      return;
    }
    const std::vector<T>* base = base_.get();
    base_data_ = base ? base->data() : nullptr;
    base_len_ = flat_len_ = base ? base->size() : 0;
  }
  bool bit(std::uint64_t index) const noexcept { return (override_bits_[index >> 6] >> (index & 63)) & 1; }
  const T& copy_of(std::uint64_t index, const platform::CallSite& at) const {
    auto it = copy_index_.find(index);
    if (it == copy_index_.end()) layered_detail::stop("no entry found for key", at);
    if (it->second >= copies_.size()) layered_detail::out_of_range(it->second, copies_.size(), at);
    return copies_[it->second];
  }

  // At most one of the two holds the base.
  platform::SharedBase<std::vector<T>> base_;
  platform::SharedBase<SharedChunkVec<T>> frozen_;
  const T* base_data_ = nullptr;
  // The length of a list base (read straight through base_data_); 0 for frozen chunks.
  std::uint64_t flat_len_ = 0;
  std::uint64_t base_len_ = 0;
  SharedChunkVec<T> appended_;
  std::vector<std::uint64_t> override_bits_;
  ChunkedVec<T> copies_;
  std::unordered_map<std::uint64_t, std::uint64_t, core::IdHash> copy_index_;
};

}  // namespace orvane::engine::analysis::model
