// The writer files behind a deferred key and their discovery analyses.
#include "engine/analysis/deferred/writer_groups.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/path_key.hpp"
#include "engine/analysis/deferred/field_write_harvest.hpp"
#include "engine/analysis/deferred/harvest_file_results.hpp"
#include "engine/analysis/deferred/on_demand_analysis.hpp"
#include "engine/analysis/deferred/thread_context.hpp"

namespace orvane::engine::analysis::deferred {

namespace {

bool contains_path(const std::vector<std::string>& paths, std::string_view path) {
  return std::any_of(paths.begin(), paths.end(),
                     [&](const std::string& listed) { return core::path_key_equal(listed, path); });
}

// Whether dependency `dep`, asked for by `asker` (one of `own_files`, the files of `key`),
// still needs an analysis on this thread.
bool dependency_needs_analysis(const model::PreResolvedGlobals& index, const DeferredState& state,
                               const DeferredKey& key, const std::vector<std::string>& own_files,
                               std::string_view asker, const DeferredKey& dep) {
  const std::vector<std::string> candidates = files_of_key(index, dep);
  // A table nobody writes cannot be analysed into anything.
  if (dep.is_name() && candidates.empty()) return false;
  // A table's writer asking for another writer's file does depend on it: that file's own
  // facts are not what the table group analyses.
  const bool other_writer_file = key.is_name() && dep.is_file() && !core::path_key_equal(dep.text, asker);
  for (const std::string& candidate : candidates) {
    if (!other_writer_file && contains_path(own_files, candidate)) return false;
    if (file_in_progress_on_thread(candidate)) return false;
  }
  return !state.has_usable_entry(dep);
}

// Tarjan's search state of one key.
struct Visit {
  std::size_t number = 0;
  std::size_t low = 0;
  bool on_stack = false;
};

// An open visit: its key, successors, and the next successor to look at.
struct OpenVisit {
  DeferredKey key;
  std::vector<DeferredKey> successors;
  std::size_t next = 0;
};

}  // namespace

std::vector<std::string> files_of_key(const model::PreResolvedGlobals& index, const DeferredKey& key) {
  if (key.is_file()) return {key.text};
  std::vector<std::string> out;
  const auto it = index.class_writer_files.find(key.text);
  if (it == index.class_writer_files.end()) return out;
  out.reserve(it->second.size());
  for (const model::WriterEntry& writer : it->second) out.push_back(writer.path);
  return out;
}

DeferredState::KeyList analyze_and_harvest(const model::StoreRef& index, std::string_view path) {
  return analyze_and_harvest_with(index, path, [](const model::StoreRef& store, std::string_view file,
                                                  const DeferredHarvest& harvest) {
    return analyze_file_for_deferred(store, file, harvest);
  });
}

DeferredState::KeyList analyze_and_harvest_with(const model::StoreRef& index, std::string_view path,
                                                const DiscoveryAnalysis& analyse) {
  const std::shared_ptr<DeferredState> state = deferred_state_of(*index);
  if (DeferredState::KeyList cached = state->cached_file_keys(path)) return cached;

  std::optional<FileClaim> claim;
  while (!claim) {
    claim = state->claim_file(state->pending_harvests(), std::string(path));
    // Whoever held the claim, or released it between our look and our claim, has stored its
    // list, unless the file moved meanwhile: then claim again and analyse it here.
    if (DeferredState::KeyList cached = state->cached_file_keys(path)) return cached;
  }

  // Read before the text is: a file invalidated during the analysis gets nothing stored.
  const std::string seen_paths[] = {std::string(path)};
  const DeferredState::InvalidationSnapshot seen = state->invalidation_snapshot(seen_paths);
  std::shared_ptr<const FieldWriteHarvest> fields;
  std::shared_ptr<const FileHarvest> file;
  std::vector<DeferredKey> keys;
  {
    // Every cross-file request of the analysis and of both harvests is recorded, not answered.
    CollectSlotGuard slot;
    // The harvests run under the analysis's failure guard: a failing harvest fails the file.
    const bool analysed = analyse(index, path, [&](const OnDemandAnalysis& done) {
                            auto field_writes = std::make_shared<FieldWriteHarvest>();
                            harvest_field_writes(index, path, *done.tree, done.analysis, *field_writes);
                            auto results = std::make_shared<const FileHarvest>(
                                harvest_file_results(index, path, *done.tree, done.analysis));
                            fields = std::move(field_writes);
                            file = std::move(results);
                          }).has_value();
    if (!analysed) {
      fields.reset();
      file.reset();
    }
    keys = slot.take();
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  auto list = std::make_shared<const std::vector<DeferredKey>>(std::move(keys));

  if (!state->unchanged_since(&seen)) return list;
  state->record_file_keys(std::string(path), *list, &seen);
  if (file && fields) {
    state->record_file_harvest(std::string(path), DeferredState::HarvestPair{std::move(file), std::move(fields)},
                               &seen);
  }
  // The stored list, so every later caller shares the very list this one got.
  if (DeferredState::KeyList stored = state->cached_file_keys(path)) return stored;
  return list;
}

std::vector<DeferredKey> deferred_key_successors(const model::StoreRef& index, const DeferredKey& key) {
  const std::shared_ptr<DeferredState> state = deferred_state_of(*index);
  const std::vector<std::string> own_files = files_of_key(*index, key);
  std::vector<DeferredKey> out;
  for (const std::string& file : own_files) {
    const DeferredState::KeyList asked = analyze_and_harvest(index, file);
    for (const DeferredKey& dep : *asked) {
      if (std::find(out.begin(), out.end(), dep) != out.end()) continue;
      if (!dependency_needs_analysis(*index, *state, key, own_files, file, dep)) continue;
      out.push_back(dep);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::vector<DeferredKey>> writer_files_for_key(const model::StoreRef& index, const DeferredKey& key) {
  std::vector<std::vector<DeferredKey>> groups;
  DeferredKeyMap<Visit> visits;
  std::vector<DeferredKey> key_stack;
  std::vector<OpenVisit> open;

  auto visit = [&](const DeferredKey& next) {
    const std::size_t number = visits.size();
    visits.insert_or_assign(next, Visit{number, number, true});
    key_stack.push_back(next);
    open.push_back(OpenVisit{next, deferred_key_successors(index, next), 0});
  };

  visit(key);
  while (!open.empty()) {
    OpenVisit& top = open.back();
    if (top.next < top.successors.size()) {
      const DeferredKey successor = top.successors[top.next++];
      const auto found = visits.find(successor);
      if (found == visits.end()) {
        visit(successor);  // invalidates `top`
      } else if (found->second.on_stack) {
        Visit& current = visits.at(top.key);
        current.low = std::min(current.low, found->second.number);
      }
      continue;
    }

    const DeferredKey closed = std::move(top.key);
    open.pop_back();
    const Visit done = visits.at(closed);
    if (!open.empty()) {
      Visit& parent = visits.at(open.back().key);
      parent.low = std::min(parent.low, done.low);
    }
    if (done.low != done.number) continue;

    std::vector<DeferredKey> group;
    while (true) {
      DeferredKey member = std::move(key_stack.back());
      key_stack.pop_back();
      visits.at(member).on_stack = false;
      const bool last = member == closed;
      group.push_back(std::move(member));
      if (last) break;
    }
    std::sort(group.begin(), group.end());
    groups.push_back(std::move(group));
  }
  return groups;
}

}  // namespace orvane::engine::analysis::deferred
