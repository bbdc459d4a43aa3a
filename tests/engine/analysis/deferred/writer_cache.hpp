// Test helper: file harvests placed in a store's cross-file cache, so that a resolver answers
// from them without analysing a file.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/analysis/deferred/deferred_records.hpp"
#include "engine/analysis/deferred/deferred_state.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::engine::analysis::deferred::testing {

inline void cache_harvest(const model::StoreRef& store, const std::string& path, FileHarvest harvest) {
  DeferredEntry entry{HarvestRef::of_file(std::make_shared<const FileHarvest>(std::move(harvest))), {}, {},
                      std::make_shared<const std::vector<std::string>>(std::vector<std::string>{path})};
  deferred_state_of(*store)->store_entry(DeferredKey::file(path), std::move(entry));
}

// A harvest in which the file writes (kind, id) with the given types.
inline FileHarvest path_write_harvest(std::uint32_t kind, std::uint64_t id, std::vector<core::ValueType> types) {
  FileHarvest harvest;
  harvest.path_writes[{kind, id}].types = std::move(types);
  return harvest;
}

}  // namespace orvane::engine::analysis::deferred::testing
