// KeptConditionCells: the condition cells' entries from before an operand is lowered, put
// back after it.
//
// Each cell memoises one condition, and the next level of a chain finds the facts of its
// left part there. In `a and b or c and d or ...` every right operand is a chain of its own
// whose entries would replace the left part's at each level, so that each level walked the
// whole chain again. The entries are memos: which one a cell holds changes how much a
// lookup walks, not what it finds.
#pragma once

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::ir {

class KeptConditionCells {
 public:
  explicit KeptConditionCells(NarrowingState& state)
      : state_(state), and_chain_(state.and_chain_cache.entry), or_chain_(state.or_chain_cache.entry),
        and_chain_path_(state.and_chain_path_cache.entry), or_chain_path_(state.or_chain_path_cache.entry),
        single_fact_(state.single_fact_cache.entry), flavor_(state.flavor_cache.entry),
        secret_chain_(state.secret_chain_cache.entry), guard_chain_(state.guard_chain_cache.entry),
        secret_context_(state.secret_context_cell.entry) {}
  // Nothing is borrowed between two lowering steps, so the entries are written directly.
  ~KeptConditionCells() {
    state_.and_chain_cache.entry = std::move(and_chain_);
    state_.or_chain_cache.entry = std::move(or_chain_);
    state_.and_chain_path_cache.entry = std::move(and_chain_path_);
    state_.or_chain_path_cache.entry = std::move(or_chain_path_);
    state_.single_fact_cache.entry = std::move(single_fact_);
    state_.flavor_cache.entry = std::move(flavor_);
    state_.secret_chain_cache.entry = std::move(secret_chain_);
    state_.guard_chain_cache.entry = std::move(guard_chain_);
    state_.secret_context_cell.entry = std::move(secret_context_);
  }
  KeptConditionCells(const KeptConditionCells&) = delete;
  KeptConditionCells& operator=(const KeptConditionCells&) = delete;

 private:
  template <class Cell>
  using EntryOf = decltype(Cell::entry);

  NarrowingState& state_;
  EntryOf<decltype(NarrowingState::and_chain_cache)> and_chain_;
  EntryOf<decltype(NarrowingState::or_chain_cache)> or_chain_;
  EntryOf<decltype(NarrowingState::and_chain_path_cache)> and_chain_path_;
  EntryOf<decltype(NarrowingState::or_chain_path_cache)> or_chain_path_;
  EntryOf<decltype(NarrowingState::single_fact_cache)> single_fact_;
  EntryOf<decltype(NarrowingState::flavor_cache)> flavor_;
  EntryOf<decltype(NarrowingState::secret_chain_cache)> secret_chain_;
  EntryOf<decltype(NarrowingState::guard_chain_cache)> guard_chain_;
  EntryOf<decltype(NarrowingState::secret_context_cell)> secret_context_;
};

}  // namespace orvane::engine::analysis::ir
