// The pattern the inner phase's narrowing steps share: take the queue out of the
// context, work through it, then put back what must be tried again.
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// Leaves the queue empty and gives its entries. Entries that reach it while the
// step runs (a resolution may queue narrowings) land in the emptied queue.
template <class Entry>
std::vector<Entry> take_queue(std::vector<Entry>& queue) {
  return std::exchange(queue, {});
}

// The retry list becomes the queue, followed by the entries queued meanwhile:
// dropping those would lose their narrowings.
template <class Entry>
void put_back_retries(std::vector<Entry>& queue, std::vector<Entry> retry) {
  retry.insert(retry.end(), std::make_move_iterator(queue.begin()), std::make_move_iterator(queue.end()));
  queue = std::move(retry);
}

// The fact recorded for the symbol in exactly this scope, as an overload selector
// tests it; none without a fact.
std::optional<NarrowKind> recorded_narrow_kind(const AnalysisData& data, SymbolIndex symbol, ScopeIndex scope);

// Appends (symbol, version) to the pending versions when the version has a source:
// a parameter's version or an applied event payload has none and is typed already.
void queue_sourced_version(const AnalysisData& data, std::vector<VersionKey>& pending_versions, SymbolIndex symbol,
                           std::uint64_t version);

}  // namespace orvane::engine::analysis::resolve
