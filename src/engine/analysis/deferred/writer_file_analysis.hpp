// The analysis of one writer group: its files analysed (once, or to a bounded fixpoint when
// their facts depend on each other), harvested and published as cached entries of its keys.
#pragma once

#include <span>

#include "engine/analysis/deferred/deferred_records.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::engine::analysis::deferred {

// Analyses the group's writer files and appends an entry per result to the shared cache,
// unless an entry with the same in-progress list is there. Does nothing when one of the
// files is already being analysed further up this thread. The group must not be empty.
void analyze_writer_file(const model::StoreRef& index, std::span<const DeferredKey> group);

}  // namespace orvane::engine::analysis::deferred
