// The one resolution procedure every deferred resolver runs: context checks, the cache probe,
// the on-demand analysis of the key's writer groups and the second probe.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/deferred/deferred_records.hpp"
#include "engine/analysis/deferred/deferred_state.hpp"
#include "engine/analysis/deferred/thread_context.hpp"
#include "engine/analysis/deferred/probes.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::engine::analysis::deferred {

// How the context checks of a body ended.
struct BodyStart {
  enum class Kind : std::uint8_t { Refused, Collected, FromIteration, FromCache };
  Kind kind = Kind::Refused;  // Collected: the key went to the open collect slot
  // FromIteration: the previous iteration's answer for the key; null in the first iteration.
  const HarvestRef* answer = nullptr;
  std::shared_ptr<const CycleIteration> iteration;  // keeps `answer` alive
  // FromCache: the scope whose files the first probe does not count as in progress, when the
  // scope's keys hold the key.
  std::shared_ptr<const WriterGroupScope> excluding_scope;

  const PathSet* excluded() const noexcept { return excluding_scope ? &excluding_scope->files : nullptr; }
};

// The checks before any probe: the key's files, the collect slot, the dependency note, the
// frame check (recording an iteration's request) and the re-entry guard.
BodyStart begin_resolution(const model::PreResolvedGlobals& index, const DeferredKey& key, const DeferredQuery& query);

// Analyses every writer group of the key that has a member without a usable entry, each
// under a claim, so that a second probe can answer.
void analyze_writer_groups(const model::StoreRef& index, const DeferredKey& key);

// Runs the body for one key and question. `probe(state, excluded)` reads the shared cache and
// `lookup(harvest)` reads one previous iteration's answer; both give a ProbeResult, and a
// Miss from either is the body's "nothing". `collected`, when given, tells whether the key
// went to the open collect slot.
template <class Probe, class Lookup>
auto run_resolution_body(const model::StoreRef& index, const DeferredKey& key, const DeferredQuery& query,
                         Probe&& probe, Lookup&& lookup, bool* collected = nullptr)
    -> std::invoke_result_t<Probe&, const DeferredState&, const PathSet*> {
  using Result = std::invoke_result_t<Probe&, const DeferredState&, const PathSet*>;
  const BodyStart start = begin_resolution(*index, key, query);
  if (collected) *collected = start.kind == BodyStart::Kind::Collected;
  switch (start.kind) {
    case BodyStart::Kind::Refused:
    case BodyStart::Kind::Collected:
      return Result::miss();
    case BodyStart::Kind::FromIteration:
      return start.answer ? lookup(*start.answer) : Result::miss();
    case BodyStart::Kind::FromCache:
      break;
  }
  const std::shared_ptr<DeferredState> state = deferred_state_of(*index);
  Result first = probe(*state, start.excluded());
  if (!first.is_miss()) return first;
  const std::uint64_t before = state->invalidation_epoch();
  analyze_writer_groups(index, key);
  Result second = probe(*state, nullptr);
  // A miss now means an invalidation refused or removed what the analysis published. The
  // caller's answer then lacks facts of files it never noted (the entry's own dependencies),
  // so it notes the files invalidated meanwhile: a record it publishes is refused, not kept.
  if (second.is_miss()) note_dependency_paths(state->paths_invalidated_after(before));
  return second;
}

}  // namespace orvane::engine::analysis::deferred
