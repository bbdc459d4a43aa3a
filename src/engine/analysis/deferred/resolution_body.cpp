// The context checks and the writer-group analysis of the resolution body.
#include "engine/analysis/deferred/resolution_body.hpp"

#include <algorithm>
#include <optional>

#include "engine/analysis/deferred/thread_context.hpp"
#include "engine/analysis/deferred/writer_file_analysis.hpp"
#include "engine/analysis/deferred/writer_groups.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::deferred {

BodyStart begin_resolution(const model::PreResolvedGlobals& index, const DeferredKey& key,
                           const DeferredQuery& query) {
  BodyStart refused;
  const std::vector<std::string> files = files_of_key(index, key);
  // A table nobody writes: nothing to collect, note or analyse.
  if (key.is_name() && files.empty()) return refused;
  if (append_to_collect_slot(key)) {
    BodyStart collected;
    collected.kind = BodyStart::Kind::Collected;
    return collected;
  }
  note_dependency_paths(files);

  const FrameCheck check = deferred_frame_check(key, files);
  if (check.cycle()) return refused;
  if (check.in_iteration()) {
    // The next iteration analyses this file again when the answer it read changes.
    record_frame_request(key, query);
    BodyStart start;
    start.kind = BodyStart::Kind::FromIteration;
    start.iteration = check.iteration;
    if (start.iteration && start.iteration->answers) start.answer = start.iteration->answers->get(key);
    return start;
  }

  std::shared_ptr<const WriterGroupScope> scope = innermost_frame_scope();
  const bool key_in_scope = scope && key_set_contains(scope->keys, key);
  for (const std::string& file : files) {
    if (!file_in_progress_on_thread(file)) continue;
    // Only a file of the group being analysed, asked for by its own key, may be read back.
    if (!scope || !key.is_file() || !key_in_scope || !scope->files.contains(file)) return refused;
  }

  BodyStart start;
  start.kind = BodyStart::Kind::FromCache;
  if (key_in_scope) start.excluding_scope = std::move(scope);
  return start;
}

void analyze_writer_groups(const model::StoreRef& index, const DeferredKey& key) {
  const std::shared_ptr<DeferredState> state = deferred_state_of(*index);
  const std::vector<std::vector<DeferredKey>> groups = writer_files_for_key(index, key);
  for (const std::vector<DeferredKey>& group : groups) {
    if (group.empty()) continue;
    const auto cached = [&] {
      return std::all_of(group.begin(), group.end(),
                         [&](const DeferredKey& member) { return state->has_usable_entry(member); });
    };
    while (!cached()) {
      std::optional<KeyClaim> claim = state->claim_key(PendingKey{group.front(), in_progress_files_snapshot()});
      // Another thread analysed the group meanwhile. Its entries are in the cache now, unless
      // an invalidation refused or removed them: then look again, and analyse it here.
      if (!claim) continue;
      // A thread that finished and released between our look and our claim has published.
      if (!cached()) platform::grow_stack([&] { analyze_writer_file(index, group); });
      claim->release();
      break;
    }
  }
}

}  // namespace orvane::engine::analysis::deferred
