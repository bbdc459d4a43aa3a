// The places a move of a record list's elements reads, kept for the writes that land on them.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/analysis/model/layered_vec.hpp"

namespace orvane::engine::pre_globals::workspace {

// For a move of the elements of `list` by `by` places, each step taking its write's place
// before its read's: a place read through `get_mut` sits in a chunk of the list's own, and an
// appended element stays put while other elements are written, so its reference still holds
// when the write `by` steps later lands on it. Below the list's base (`first` under
// `base_len()`) nothing is kept.
template <class T>
class KeptPlaces {
 public:
  KeptPlaces(const analysis::model::LayeredVec<T>& list, std::uint64_t first, std::uint64_t by)
      : kept_(first >= list.base_len() ? by : 0) {}

  // The place `i` for writing: the one read at `i` before, when it was.
  T& to(analysis::model::LayeredVec<T>& list, std::uint64_t i) {
    T* read = kept_.empty() ? nullptr : kept_[i % kept_.size()];
    return read ? *read : list.get_mut(i);
  }
  // The place `i`, read for the move.
  T& from(analysis::model::LayeredVec<T>& list, std::uint64_t i) {
    T& read = list.get_mut(i);
    if (!kept_.empty()) kept_[i % kept_.size()] = &read;
    return read;
  }

 private:
  std::vector<T*> kept_;
};

}  // namespace orvane::engine::pre_globals::workspace
