// The expressions a display walk is inside of: a few kept inline, a hash set past them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/ids.hpp"
#include "engine/analysis/model/maps.hpp"

namespace orvane::engine::analysis {

// Most walks are a few steps long: a fresh hash set per walk (its buckets and a node per
// step) would cost more than the steps. Past the inline room every id moves to the hash
// set, so a wide walk stays linear.
class VisitedSet {
 public:
  VisitedSet() = default;
  // The ids of the set type the analysis services hand over.
  explicit VisitedSet(const model::IdSet<model::ExprId>& ids);

  bool contains(model::ExprId id) const noexcept;
  // False when `id` was there already.
  bool insert(model::ExprId id);
  void erase(model::ExprId id) noexcept;
  bool empty() const noexcept { return spilled_ ? many_.empty() : count_ == 0; }
  std::size_t size() const noexcept { return spilled_ ? many_.size() : count_; }
  model::IdSet<model::ExprId> to_id_set() const;

 private:
  static constexpr std::size_t INLINE_IDS = 8;
  std::array<model::ExprId, INLINE_IDS> few_{};
  std::uint32_t count_ = 0;
  bool spilled_ = false;
  model::IdSet<model::ExprId> many_;
};

}  // namespace orvane::engine::analysis
