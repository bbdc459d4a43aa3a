// SharedMap: an id-keyed copy-on-write map: a shared immutable base held by every
// store cloned from one origin, and an overlay of the store's own entries.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/ids.hpp"
#include "platform/shared_base.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::model {

template <class K, class V>
class SharedMap {
  // The overlay is split by id into shards that copies share by reference count; a write
  // copies only its own shard when another copy holds it. Ids run in blocks of 16 to a shard,
  // so a file's consecutive ids mostly share one.
  static constexpr std::size_t SHARDS = 64;

 public:
  using Map = std::unordered_map<K, V, core::IdHash>;

  // The overlay's entries, shard by shard.
  class OverlayView {
    using Shards = std::vector<platform::SharedBase<Map>>;

   public:
    class const_iterator {
     public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = typename Map::value_type;
      using difference_type = std::ptrdiff_t;
      using reference = const value_type&;
      using pointer = const value_type*;
      const_iterator() = default;
      const_iterator(const Shards* shards, std::size_t shard) : shards_(shards), shard_(shard) { settle(); }
      reference operator*() const { return *it_; }
      pointer operator->() const { return &*it_; }
      const_iterator& operator++() {
        ++it_;
        if (it_ == map()->end()) {
          ++shard_;
          settle();
        }
        return *this;
      }
      const_iterator operator++(int) {
        const_iterator r = *this;
        ++*this;
        return r;
      }
      bool operator==(const const_iterator& o) const {
        return shard_ == o.shard_ && (shard_ == end_shard() || it_ == o.it_);
      }

     private:
      std::size_t end_shard() const noexcept { return shards_ ? shards_->size() : 0; }
      const Map* map() const { return (*shards_)[shard_].get(); }
      // Moves to the first entry at or after the current shard's start.
      void settle() {
        for (; shard_ < end_shard(); ++shard_) {
          if (const Map* m = map(); m && !m->empty()) {
            it_ = m->begin();
            return;
          }
        }
      }
      const Shards* shards_ = nullptr;
      std::size_t shard_ = 0;
      typename Map::const_iterator it_{};
    };

    explicit OverlayView(const Shards& shards) : shards_(&shards) {}
    const_iterator begin() const { return const_iterator(shards_, 0); }
    const_iterator end() const { return const_iterator(shards_, shards_->size()); }
    std::size_t size() const {
      std::size_t n = 0;
      for (const auto& shard : *shards_)
        if (const Map* m = shard.get()) n += m->size();
      return n;
    }
    bool empty() const { return size() == 0; }
    bool contains(K id) const {
      if (shards_->empty()) return false;
      const Map* m = (*shards_)[shard_of(id)].get();
      return m && m->contains(id);
    }

   private:
    const Shards* shards_;
  };

  SharedMap() = default;
  // The map becomes the shared base; the overlay is empty.
  static SharedMap from_map(Map map) {
    SharedMap m;
    m.base_end_ = id_end(map);
    m.base_ = platform::SharedBase<Map>::make(std::move(map));
    return m;
  }

  // The overlay's value, else the base's, else nullptr.
  const V* get(K id) const {
    if (!shards_.empty()) {
      if (const Map* shard = shards_[shard_of(id)].get()) {
        auto it = shard->find(id);
        if (it != shard->end()) return &it->second;
      }
    }
    if (const Map* base = base_.get(); base && core::id_bits(id) < base_end_) {
      auto it = base->find(id);
      if (it != base->end()) return &it->second;
    }
    return nullptr;
  }

  // The overlay's value for changing; made first from a copy of the base's value
  // (or an empty value) when the overlay lacks the id.
  // One overlay search: the slot is made empty and filled from the base only when new.
  V& get_mut_copy(K id) {
    auto [it, inserted] = own_shard(id).try_emplace(id);
    if (inserted && core::id_bits(id) < base_end_) {
      if (const Map* base = base_.get()) {
        if (auto found = base->find(id); found != base->end()) it->second = found->second;
      }
    }
    return it->second;
  }

  // Visible entries: the overlay's, then the base's that the overlay does not hide.
  template <class F>
  void for_each(F&& fn) const {
    const OverlayView own = overlay();
    for (const auto& [id, value] : own) fn(id, value);
    if (const Map* base = base_.get()) {
      const bool none_own = own.empty();
      for (const auto& [id, value] : *base)
        if (none_own || !own.contains(id)) fn(id, value);
    }
  }
  std::size_t size() const {
    const OverlayView own = overlay();
    std::size_t n = own.size();
    if (const Map* base = base_.get()) {
      for (const auto& entry : *base)
        if (!own.contains(entry.first)) ++n;
    }
    return n;
  }
  bool empty() const { return size() == 0; }

  // The visible entries as one plain map (the stored form).
  Map to_map() const {
    Map out;
    for_each([&](K id, const V& value) { out.emplace(id, value); });
    return out;
  }

  // With an empty base, the own entries become the shared base and the own map is left
  // empty; a non-empty base is left alone.
  void freeze_overlay() {
    if (const Map* base = base_.get(); (base && !base->empty()) || overlay().empty()) return;
    Map all;
    for (platform::SharedBase<Map>& shard : shards_) {
      if (Map* own = shard.get_mut_if_unique()) {
        all.merge(*own);
      } else if (const Map* shared = shard.get()) {
        all.insert(shared->begin(), shared->end());
      }
    }
    base_end_ = id_end(all);
    base_ = platform::SharedBase<Map>::make(std::move(all));
    shards_.clear();
    shards_.shrink_to_fit();
  }

  OverlayView overlay() const noexcept { return OverlayView(shards_); }
  std::size_t base_holders() const noexcept { return base_.holders(); }
  // How many maps hold the overlay shard of `id` (0 when it has none; for tests).
  std::size_t shard_holders(K id) const noexcept { return shards_.empty() ? 0 : shards_[shard_of(id)].holders(); }

 private:
  static std::size_t shard_of(K id) noexcept { return (core::id_bits(id) >> 4) & (SHARDS - 1); }
  // One past the largest id of `map` (0 when empty).
  static std::uint64_t id_end(const Map& map) noexcept {
    std::uint64_t end = 0;
    for (const auto& entry : map) end = std::max(end, core::id_bits(entry.first) + 1);
    return end;
  }
  // The shard of `id` for writing: made, or copied from the one another map holds.
  Map& own_shard(K id) {
    if (shards_.empty()) shards_.resize(SHARDS);
    platform::SharedBase<Map>& shard = shards_[shard_of(id)];
    if (Map* own = shard.get_mut_if_unique()) return *own;
    if (const Map* shared = shard.get()) {
      shard = platform::SharedBase<Map>::make(*shared);
    } else {
      shard = platform::SharedBase<Map>::make();
    }
    return *shard.get_mut_if_unique();
  }

  platform::SharedBase<Map> base_;
  // One past the base's largest id: the ids a layer makes lie past it, and their lookups
  // skip the base, whose search would only miss (a cold walk of a large map).
  std::uint64_t base_end_ = 0;
  std::vector<platform::SharedBase<Map>> shards_;
};

}  // namespace orvane::engine::analysis::model
