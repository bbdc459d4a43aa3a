// Which function, scope and expression ids each of a layer's own records holds at most, so that
// the renumbering walks of a later patch pass over the records that hold none that move.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::engine::pre_globals::workspace {

// One record's reach: one past the highest position of each kind it holds (0 for none); the
// symbol ids are those a symbol shift renumbers (none in symbols and tables).
struct FunctionIdReach {
  std::uint32_t function = 0;
  std::uint32_t scope = 0;
  std::uint32_t expr = 0;
  std::uint32_t symbol = 0;

  bool below(std::uint64_t f, std::uint64_t s, std::uint64_t e) const noexcept {
    return function <= f && scope <= s && expr <= e;
  }
};

// Records `start` to `end` of the list's appended part, one run of neighbouring places in one
// block (the first at `first`), and the most each kind reaches among them.
struct FunctionIdRun {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  const void* first = nullptr;
  FunctionIdReach most;
};

// A list's reaches from `first` (the stub store's length) on, and its runs. The list is held
// as it was indexed, so its blocks stay shared, and a shared block is never written in place:
// a list reading a run's first and last records at the very places they had here reads the
// whole run from that block, unchanged since.
template <class T>
struct FunctionIdReachList {
  analysis::model::LayeredVec<T> pinned;
  std::uint64_t first = 0;
  std::vector<FunctionIdReach> reach;
  std::vector<FunctionIdRun> runs;

  // Whether a walk of a list's own records up to `end` can read this index: it starts where
  // the list's own records start (`stub_len`), and some run lies ahead.
  bool applies(std::uint64_t stub_len, std::uint64_t end) const noexcept {
    return !runs.empty() && first == stub_len && end > first;
  }

  bool holds(const analysis::model::LayeredVec<T>& list, const FunctionIdRun& run) const {
    if (list.base_len() != pinned.base_len() || run.start < list.base_len() || run.end > list.len()) return false;
    const T* at = static_cast<const T*>(run.first);
    return &list.get(run.start) == at && &list.get(run.end - 1) == at + (run.end - 1 - run.start);
  }
};

// Visits the own records `reach.first` to `end` of `list` that may reach a moved id: a run the
// list still holds as indexed is passed over whole when `passes` its most, else each record
// not passing by its reach is `write`n; any other record is `visit`ed. The run is read whole
// before a write copies its block, so the later reaches hold still. False at the first visit
// or write that fails.
template <class T, class Passes, class Visit, class Write>
bool for_each_reaching(const analysis::model::LayeredVec<T>& list, std::uint64_t end,
                       const FunctionIdReachList<T>& reach, const Passes& passes, const Visit& visit,
                       const Write& write) {
  std::size_t r = 0;
  std::uint64_t i = reach.first;
  while (i < end) {
    while (r < reach.runs.size() && reach.runs[r].end <= i) ++r;
    if (r == reach.runs.size() || reach.runs[r].start > i || !reach.holds(list, reach.runs[r])) {
      if (!visit(i)) return false;
      ++i;
      continue;
    }
    const FunctionIdRun& run = reach.runs[r];
    const std::uint64_t stop = run.end < end ? run.end : end;
    if (passes(run.most)) {
      i = stop;
      continue;
    }
    for (; i < stop; ++i) {
      if (!passes(reach.reach[i - reach.first]) && !write(i)) return false;
    }
  }
  return true;
}

struct FunctionIdIndex {
  FunctionIdReachList<analysis::model::Symbol> symbols;
  FunctionIdReachList<analysis::model::Function> functions;
  FunctionIdReachList<analysis::model::Expr> exprs;
  FunctionIdReachList<analysis::model::TableInfo> tables;
  FunctionIdReachList<analysis::model::Scope> scopes;
};

// The index of `layer`'s own records (those past `stub_store`'s lists), built on the pool.
std::shared_ptr<const FunctionIdIndex> index_function_ids(const analysis::model::PreResolvedGlobals& stub_store,
                                                          const analysis::model::PreResolvedGlobals& layer);

// Whether most of `layer`'s own records are still the ones `index` read (a few are sampled per
// list): a patched layer keeps the index of the layer it was copied from until it does not.
bool function_id_index_fits(const FunctionIdIndex& index, const analysis::model::PreResolvedGlobals& layer);

}  // namespace orvane::engine::pre_globals::workspace
