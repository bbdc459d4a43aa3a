// The fixpoint iterations of a cyclic writer group.
#include "engine/analysis/deferred/writer_group_fixpoint.hpp"

#include <algorithm>

#include "engine/analysis/deferred/iteration_answers.hpp"
#include "engine/analysis/deferred/record_operations.hpp"
#include "engine/analysis/deferred/thread_context.hpp"

namespace orvane::engine::analysis::deferred {

namespace {

using SharedResults = std::shared_ptr<const IterationResults>;

// A member keeps its facts when every answer it saw is the same in the latest results.
bool keeps_facts(const GroupMember& member, const IterationResults* previous, const IterationResults* current) {
  // Facts from a stale cache are never kept, even when no answer changed. A member that asked
  // nothing of the group keeps its facts from then on, since `all_of` is true for an empty list.
  if (!member.has_facts || member.from_stale_cache) return false;
  return std::all_of(member.requests.begin(), member.requests.end(), [&](const auto& request) {
    return request_answers_equal(request.first, request.second, previous, current);
  });
}

bool results_equal(const IterationResults& before, const IterationResults& after) {
  // With equal sizes, finding each earlier key in the later results proves the key sets equal;
  // without this test an added key would go unnoticed.
  if (before.entries.size() != after.entries.size()) return false;
  return std::all_of(before.entries.begin(), before.entries.end(), [&](const auto& entry) {
    const HarvestRef* now = after.get(entry.first);
    return now && harvest_refs_equal(entry.second, *now);
  });
}

}  // namespace

FixpointOutcome solve_writer_group(std::span<const DeferredKey> group, std::vector<GroupMember>& members,
                                   const FixpointSteps& steps) {
  FixpointOutcome out;
  SharedResults previous;
  std::size_t limit = kWriterGroupIterationLimit;
  for (std::size_t k = 0; k < limit; ++k) {
    // Holds the previous round's results, null in the first round. All members of a round get the
    // same snapshot, not each other's new facts.
    auto iteration = std::make_shared<const CycleIteration>(
        CycleIteration{std::vector<DeferredKey>(group.begin(), group.end()), out.results});
    DependencySetGuard iteration_deps;
    for (GroupMember& member : members) {
      if (k > 0 && keeps_facts(member, previous.get(), out.results.get())) continue;
      if (k == 0 && steps.reuse_cached(member)) continue;
      steps.analyse(member, iteration);
    }
    auto results = std::make_shared<const IterationResults>(steps.results(members));
    const PathSet deps = iteration_deps.take();
    out.dependencies.insert(deps.begin(), deps.end());
    // A stale cached harvest cost the first iteration its information: one more round.
    if (k == 0 && std::any_of(members.begin(), members.end(), [](const GroupMember& m) { return m.from_stale_cache; }))
      ++limit;
    // Two consecutive iterations agreeing is the fixpoint.
    const bool converged = out.results && results_equal(*out.results, *results);
    // The shift moves `out.results` away, so it has to follow the comparison above. `previous` is
    // therefore still null throughout the second round.
    previous = std::move(out.results);
    out.results = std::move(results);
    ++out.iterations;
    if (converged) break;
  }
  // Reaching the limit is not treated as an error: the last round's results are returned even if
  // they never settled.
  return out;
}

}  // namespace orvane::engine::analysis::deferred
