// The writer files behind a deferred key: the files of a key, the discovery analysis of one
// file (what it asks of other files, cached with its harvests), and the dependency graph of
// keys split into groups that must be analysed together, dependencies first.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/deferred/deferred_records.hpp"
#include "engine/analysis/deferred/deferred_state.hpp"
#include "engine/analysis/deferred/on_demand_analysis.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::engine::analysis::deferred {

// A File key's path; a Name key's writer files in their stored order (none when unlisted).
std::vector<std::string> files_of_key(const model::PreResolvedGlobals& index, const DeferredKey& key);

// The keys the file's discovery analysis asked for, sorted and unique; analysed once per file
// until it is invalidated, with its harvests cached beside the list.
DeferredState::KeyList analyze_and_harvest(const model::StoreRef& index, std::string_view path);

// The analysis step of a discovery analysis (`analyze_file_for_deferred` in production).
using DiscoveryAnalysis = std::function<std::optional<OnDemandAnalysis>(const model::StoreRef&, std::string_view,
                                                                          const DeferredHarvest&)>;
// `analyze_and_harvest` with the analysis step given; lets tests stand in for it.
DeferredState::KeyList analyze_and_harvest_with(const model::StoreRef& index, std::string_view path,
                                                const DiscoveryAnalysis& analyse);

// The keys `key` depends on that still need an analysis on this thread, sorted and unique.
std::vector<DeferredKey> deferred_key_successors(const model::StoreRef& index, const DeferredKey& key);

// The strongly connected groups of keys reachable from `key`, each sorted, every group after
// the groups it depends on; the last holds `key`.
std::vector<std::vector<DeferredKey>> writer_files_for_key(const model::StoreRef& index, const DeferredKey& key);

}  // namespace orvane::engine::analysis::deferred
