// The one-slot condition cells: keyed lookup and store under the cell's borrow state.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "engine/analysis/narrowing_result.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::narrowing {

// A shared borrow for one read; a cell borrowed exclusively is a broken invariant.
template <class V>
class CellRead {
 public:
  explicit CellRead(ConditionFactsCache<V>& cell) : cell_(cell) {
    if (cell_.borrow < 0) platform::invariant_stop("already mutably borrowed");
    ++cell_.borrow;
  }
  ~CellRead() { --cell_.borrow; }
  CellRead(const CellRead&) = delete;
  CellRead& operator=(const CellRead&) = delete;

  // The stored value when the entry's key is (scope, node, polarity).
  const V* find(model::ScopeIndex scope, std::uint32_t node, bool polarity) const {
    const auto& entry = cell_.entry;
    if (!entry || entry->scope != scope || entry->node != node || entry->polarity != polarity) return nullptr;
    return &entry->value;
  }

 private:
  ConditionFactsCache<V>& cell_;
};

// A copy of the value stored under the key, or none (for the cells of single values).
template <class V>
std::optional<V> cell_lookup(ConditionFactsCache<V>& cell, model::ScopeIndex scope, std::uint32_t node,
                             bool polarity) {
  CellRead<V> read(cell);
  if (const V* value = read.find(scope, node, polarity)) return *value;
  return std::nullopt;
}

// The shared list stored under the key (the pointer, not a copy), or null.
template <class T>
SharedFacts<T> cell_lookup(ConditionFactsCache<SharedFacts<T>>& cell, model::ScopeIndex scope, std::uint32_t node,
                           bool polarity) {
  CellRead<SharedFacts<T>> read(cell);
  if (const SharedFacts<T>* value = read.find(scope, node, polarity)) return *value;
  return nullptr;
}

// Replaces whatever the cell holds; a cell borrowed at all is a broken invariant.
template <class V>
void cell_store(ConditionFactsCache<V>& cell, model::ScopeIndex scope, std::uint32_t node, bool polarity, V value) {
  if (cell.borrow != 0) platform::invariant_stop("already borrowed");
  cell.borrow = -1;
  cell.entry.reset();
  cell.entry.emplace(typename ConditionFactsCache<V>::Entry{scope, node, polarity, std::move(value)});
  cell.borrow = 0;
}

// Stores a list into a shared cell; the cell owns it from here on and nobody changes it.
template <class T>
SharedFacts<T> cell_store(ConditionFactsCache<SharedFacts<T>>& cell, model::ScopeIndex scope, std::uint32_t node,
                          bool polarity, T value) {
  SharedFacts<T> shared = std::make_shared<const T>(std::move(value));
  cell_store(cell, scope, node, polarity, shared);
  return shared;
}

}  // namespace orvane::engine::analysis::narrowing
