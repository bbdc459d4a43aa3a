// The bounded fixpoint of a cyclic writer group: members analysed again only when an answer
// they saw changed, until two iterations agree or the limit is reached.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/deferred/deferred_records.hpp"

namespace orvane::engine::analysis::deferred {

// Iterations of a cyclic group; one more when the first reused a stale cached harvest.
inline constexpr std::size_t kWriterGroupIterationLimit = 4;

// One group file across the iterations.
struct GroupMember {
  std::string path;
  bool has_facts = false;
  // What its last analysis asked of the group's keys (whole entries for a cached harvest).
  std::vector<std::pair<DeferredKey, DeferredQuery>> requests;
  std::shared_ptr<const FieldWriteHarvest> field_writes;
  std::shared_ptr<const FileHarvest> file_harvest;  // only for a file key of the group
  bool from_stale_cache = false;
};

// How the fixpoint gets each member's facts.
struct FixpointSteps {
  // First iteration only: fills the member from its cached harvest; false when none is cached.
  std::function<bool(GroupMember&)> reuse_cached;
  // Analyses the member, its requests answered from the iteration, and fills it.
  std::function<void(GroupMember&, const std::shared_ptr<const CycleIteration>&)> analyse;
  // One iteration's results from the members' facts.
  std::function<IterationResults(const std::vector<GroupMember>&)> results;
};

struct FixpointOutcome {
  std::shared_ptr<const IterationResults> results;  // the last iteration's
  PathSet dependencies;  // every file an iteration's analyses took cached facts from
  std::size_t iterations = 0;
};

// Runs the iterations, each under its own dependency set on this thread's stack.
FixpointOutcome solve_writer_group(std::span<const DeferredKey> group, std::vector<GroupMember>& members,
                                   const FixpointSteps& steps);

}  // namespace orvane::engine::analysis::deferred
