// The clean/stale test of a writer file's cached harvest.
#include "engine/analysis/deferred/file_harvest_probe.hpp"

#include <algorithm>

#include "core/path_key.hpp"
#include "engine/analysis/deferred/thread_context.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::engine::analysis::deferred {

namespace {

// A writer covers a recorded key when it is the file itself, or runs further up this
// thread and the scope does not exclude it (only file keys the scope lists, with the writer).
bool writer_covers(std::string_view writer, std::string_view file, const DeferredKey& key,
                   const WriterGroupScope* scope) {
  if (core::path_key_equal(writer, file)) return true;
  if (!file_in_progress_on_thread(writer)) return false;
  const bool excluded = scope != nullptr && key.is_file() && scope->files.contains(writer) &&
                        key_set_contains(scope->keys, key);
  return !excluded;
}

bool key_covered(const model::PreResolvedGlobals& index, std::string_view file, const DeferredKey& key,
                 const WriterGroupScope* scope) {
  if (key.is_file()) return writer_covers(key.text, file, key, scope);
  auto it = index.class_writer_files.find(key.text);
  if (it == index.class_writer_files.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const model::WriterEntry& writer) { return writer_covers(writer.path, file, key, scope); });
}

}  // namespace

FileHarvestProbe probe_file_harvest(const model::PreResolvedGlobals& index, std::string_view path,
                                    std::span<const DeferredKey> resolving, const WriterGroupScope* scope) {
  const std::shared_ptr<DeferredState> state = deferred_state_of(index);
  // The two reads take their locks one after the other.
  const DeferredState::KeyList recorded = state->cached_file_keys(path);
  if (!recorded) return {};
  bool clean = true;
  for (const DeferredKey& key : *recorded) {
    if (std::find(resolving.begin(), resolving.end(), key) != resolving.end()) continue;
    if (!key_covered(index, path, key, scope)) {
      clean = false;
      break;
    }
  }
  std::optional<DeferredState::HarvestPair> harvest = state->cached_file_harvest(path);
  if (!harvest) return {};
  return {clean ? HarvestFreshness::Clean : HarvestFreshness::Stale, std::move(harvest)};
}

}  // namespace orvane::engine::analysis::deferred
