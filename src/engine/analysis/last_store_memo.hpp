// One answer about the last store asked, shared by the files that read it.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::engine::analysis {

// The files of a workspace share one store, whose tables do not change, so an answer about
// it is worked out once. A live weak reference cannot stand for a newer store at a reused
// address. `compute` runs outside the lock: two threads may both work out a new store's
// answer, and either keeps it.
template <class T>
class LastStoreMemo {
 public:
  template <class Compute>
  T get(const model::StoreRef& store, Compute&& compute) {
    {
      std::lock_guard<std::mutex> lock(guard_);
      if (address_ == store.get() && !last_.expired() && !last_.owner_before(store) && !store.owner_before(last_))
        return answer_;
    }
    T answer = std::forward<Compute>(compute)(*store);
    std::lock_guard<std::mutex> lock(guard_);
    last_ = store;
    address_ = store.get();
    answer_ = answer;
    return answer;
  }

 private:
  std::mutex guard_;
  std::weak_ptr<const model::PreResolvedGlobals> last_;
  const model::PreResolvedGlobals* address_ = nullptr;
  T answer_{};
};

}  // namespace orvane::engine::analysis
