// PerScopeLog: per scope, the values noted there in the order they came, all kept in one
// array whose entries link to the next of their scope, so a scope costs no list of its own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/ids.hpp"

namespace orvane::engine::analysis {

template <class T>
class PerScopeLog {
 public:
  void push(core::ScopeIndex scope, T value) {
    const auto index = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back(Entry{std::move(value), NONE});
    Ends& ends = ends_of(scope);
    if (ends.last == NONE)
      ends.first = index;
    else
      entries_[ends.last].next = index;
    ends.last = index;
  }

  // Calls f(value) for each value noted in `scope`, oldest first.
  template <class F>
  void for_each(core::ScopeIndex scope, F&& f) const {
    const Ends* ends = find(scope);
    if (!ends) return;
    for (std::uint32_t i = ends->first; i != NONE; i = entries_[i].next) f(entries_[i].value);
  }

  bool has_any(core::ScopeIndex scope) const {
    const Ends* ends = find(scope);
    return ends && ends->first != NONE;
  }

 private:
  static constexpr std::uint32_t NONE = UINT32_MAX;
  struct Entry {
    T value;
    std::uint32_t next;
  };
  struct Ends {
    std::uint32_t first = NONE;
    std::uint32_t last = NONE;
  };
  // A file's scope ids are dense from 0 and mostly come in order: they index a list that
  // grows as they arrive. An id far past its end (a store's, or one of the many branch
  // scopes of a long if-chain, whose blocks are walked last first) waits in a hashed map,
  // and moves into the dense list once that grows past it, so every id has one place.
  Ends& ends_of(core::ScopeIndex scope) {
    const std::uint64_t id = scope.value();
    if (id < dense_.size()) return dense_[static_cast<std::size_t>(id)];
    if (id < 2 * std::uint64_t{dense_.size()} + 64) {
      dense_.resize(std::max<std::size_t>({static_cast<std::size_t>(id) + 1, 2 * dense_.size(), 16}));
      for (auto it = other_.begin(); it != other_.end();) {
        if (it->first < dense_.size()) {
          dense_[static_cast<std::size_t>(it->first)] = it->second;
          it = other_.erase(it);
        } else {
          ++it;
        }
      }
      return dense_[static_cast<std::size_t>(id)];
    }
    return other_[id];
  }

  const Ends* find(core::ScopeIndex scope) const {
    const std::uint64_t id = scope.value();
    if (id < dense_.size()) return &dense_[static_cast<std::size_t>(id)];
    auto it = other_.find(id);
    return it == other_.end() ? nullptr : &it->second;
  }

  std::vector<Entry> entries_;
  std::vector<Ends> dense_;
  std::unordered_map<std::uint64_t, Ends> other_;
};

}  // namespace orvane::engine::analysis
