// OpenSet: a small open-addressed set of keys (borrowed names, plain ids) for seen tests.
#pragma once

#include <cstddef>

#include "core/open_map.hpp"

namespace orvane::core {

// An `OpenMap` without values: the walks and rules that test each of many keys once
// whether it was met before paid an allocation per key in a node-based set.
template <class Key, class Hash>
class OpenSet {
 public:
  // Room for `count` keys without growing.
  void reserve(std::size_t count) { keys_.reserve(count); }
  bool contains(const Key& key) const { return keys_.contains(key); }
  // True when the key was not there before.
  bool insert(const Key& key) { return keys_.insert(key).second; }
  std::size_t size() const noexcept { return keys_.size(); }

 private:
  struct Nothing {};
  OpenMap<Key, Nothing, Hash> keys_;
};

}  // namespace orvane::core
