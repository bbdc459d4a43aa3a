// The writer-group analysis: group files, scope, single and fixpoint runs, publication.
#include "engine/analysis/deferred/writer_file_analysis.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/path_key.hpp"
#include "engine/analysis/deferred/apply_harvest.hpp"
#include "engine/analysis/deferred/deferred_state.hpp"
#include "engine/analysis/deferred/field_write_harvest.hpp"
#include "engine/analysis/deferred/file_harvest_probe.hpp"
#include "engine/analysis/deferred/harvest_file_results.hpp"
#include "engine/analysis/deferred/on_demand_analysis.hpp"
#include "engine/analysis/deferred/thread_context.hpp"
#include "engine/analysis/deferred/writer_group_fixpoint.hpp"
#include "engine/analysis/deferred/writer_groups.hpp"
#include "platform/grow_stack.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::deferred {

namespace {

// Solves one writer group on the current thread and stores its results in the shared deferred
// state. A run collects the group's files and the keys reachable from them, marks the files as in
// progress and picks a mode: a single key is analysed once, while several keys or a table that its
// own writers read go to the fixpoint solver through callbacks. Both modes leave their results in
// `current_` and the files behind them in `dependencies_`, from which `publish` builds the
// entries. The order is part of the contract: invalidation counts are read before the analyses,
// and the in-progress marks are dropped before publishing.
struct PublishedItem {
  DeferredKey key;
  HarvestRef harvest;
  PathSet depends_on;
  std::shared_ptr<const std::vector<std::string>> sources;
};

// Compares path keys rather than raw strings, so that sorting agrees with the `path_key_equal`
// used to drop duplicates.
bool path_less(const std::string& a, const std::string& b) { return core::path_key_compare(a, b) < 0; }

bool path_listed(const std::vector<std::string>& paths, std::string_view path) {
  return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) { return core::path_key_equal(p, path); });
}

// The pointer leads into the store's own map; null means the store has no writer list for the
// name.
const std::vector<model::WriterEntry>* writers_of(const model::PreResolvedGlobals& index, std::string_view name) {
  auto it = index.class_writer_files.find(name);
  return it == index.class_writer_files.end() ? nullptr : &it->second;
}

std::vector<std::string> writer_paths(const model::PreResolvedGlobals& index, std::string_view name) {
  return files_of_key(index, DeferredKey::name(std::string(name)));
}

// The writer files of every key, in path order, each once.
std::vector<std::string> group_files_of(const model::PreResolvedGlobals& index, std::span<const DeferredKey> group) {
  std::vector<std::string> files;
  for (const DeferredKey& key : group) {
    std::vector<std::string> of_key = files_of_key(index, key);
    files.insert(files.end(), std::make_move_iterator(of_key.begin()), std::make_move_iterator(of_key.end()));
  }
  // `unique` only drops neighbours, so equal paths must be brought together first. Two tables
  // written by {b, a} and {b, c} give a, b, c.
  std::stable_sort(files.begin(), files.end(), path_less);
  files.erase(std::unique(files.begin(), files.end(),
                          [](const std::string& a, const std::string& b) { return core::path_key_equal(a, b); }),
              files.end());
  return files;
}

// Every key the group files asked for, transitively through the recorded key lists.
std::shared_ptr<const WriterGroupScope> scope_of(const model::PreResolvedGlobals& index, const DeferredState& state,
                                                 const std::vector<std::string>& files) {
  // Walks an explicit work list; `visited` ends it when files ask for each other. Only key lists
  // already recorded are read, so no analysis starts here and a file without a list adds no keys.
  // If group file a asked for table T, T is written by b, and b asked for file c, the scope gets
  // the keys T and c, while its `files` holds just a.
  auto scope = std::make_shared<WriterGroupScope>();
  scope->files.insert(files.begin(), files.end());
  std::vector<std::string> work(files.begin(), files.end());
  PathSet visited;
  while (!work.empty()) {
    std::string path = std::move(work.back());
    work.pop_back();
    if (!visited.insert(path).second) continue;
    const DeferredState::KeyList recorded = state.cached_file_keys(path);
    if (!recorded) continue;
    for (const DeferredKey& key : *recorded) {
      // A key already in the scope had its files queued when it was first inserted, so it is not
      // expanded again.
      if (!scope->keys.insert(key).second) continue;
      if (key.is_file()) {
        work.push_back(key.text);
      } else {
        std::vector<std::string> writers = writer_paths(index, key.text);
        work.insert(work.end(), std::make_move_iterator(writers.begin()), std::make_move_iterator(writers.end()));
      }
    }
  }
  return scope;
}

// Nested analyses can nest deeply: each one starts through the stack guard.
std::optional<OnDemandAnalysis> analyze_nested(const model::StoreRef& index, std::string_view path,
                                               const DeferredHarvest& harvest) {
  return platform::grow_stack([&] { return analyze_file_for_deferred(index, path, harvest); });
}

// The group files in progress on this thread; `release` (or unwinding) takes them out again.
class InProgressGroup {
 public:
  explicit InProgressGroup(const std::vector<std::string>& files) {
    guards_.reserve(files.size());
    for (const std::string& path : files) guards_.push_back(std::make_unique<InProgressFileGuard>(path));
  }
  // Pops from the back, so the marks go in the reverse of the order they were set; destroying the
  // vector alone would not promise that order. A second call finds the list empty and does
  // nothing.
  void release() {
    while (!guards_.empty()) guards_.pop_back();
  }

 private:
  std::vector<std::unique_ptr<InProgressFileGuard>> guards_;
};

// Meant for a single `run`, whose steps fill the members that later steps read. It keeps a
// reference to the caller's store handle, so it must not outlive that handle.
class WriterGroupRun {
 public:
  // Dereferences `index` for both the store and its state, so the handle must not be null. The
  // group's keys are copied.
  WriterGroupRun(const model::StoreRef& index, std::span<const DeferredKey> group)
      : index_(index), store_(*index), state_(deferred_state_of(*index)), group_(group.begin(), group.end()) {}

  void run() {
    files_ = group_files_of(store_, group_);
    scope_ = scope_of(store_, *state_, files_);
    // One file already being analysed further up the stack makes the whole group give up: nothing
    // is analysed and nothing is published.
    if (std::any_of(files_.begin(), files_.end(), [](const std::string& p) { return file_in_progress_on_thread(p); }))
      return;
    // Has to come after the check above, or the group would find its own files in progress and
    // stop.
    InProgressGroup marked(files_);
    // Read before any text is: a file invalidated while we work must not have results from
    // its old text published, since nothing would remove them afterwards.
    epoch_ = state_->invalidation_epoch();
    seen_ = state_->invalidation_snapshot(files_);

    choose_mode();
    if (fixpoint_) {
      run_fixpoint();
    } else {
      // The fixpoint solver opens a dependency set per iteration itself; the single modes need
      // this one around their work.
      DependencySetGuard iteration_deps;
      IterationResults results;
      if (group_[0].is_file()) {
        single_file(group_[0], results);
      } else {
        single_table(group_[0], results);
      }
      add_dependencies(iteration_deps.take());
      current_ = std::make_shared<const IterationResults>(std::move(results));
    }
    // `publish` records which dependencies are still in progress on this thread. With the group's
    // own marks still set, its files would be listed there too, since the group's entries depend
    // on all of them.
    marked.release();
    publish();
  }

 private:
  // ---- mode

  void choose_mode() {
    if (group_.size() >= 2) {
      fixpoint_ = true;
      return;
    }
    const DeferredKey& key = group_[0];
    // A lone file key is not checked for asking for itself; it is analysed once.
    if (key.is_file()) return;
    // A table one of whose writers reads it again must be solved by iteration.
    for (const std::string& path : writer_paths(store_, key.text)) {
      // Uses the recorded key list when there is one and otherwise analyses the file now to get
      // it. For a table T written by a and b, it is enough that b asked for T to choose iteration.
      const DeferredState::KeyList asked = analyze_and_harvest(index_, path);
      if (asked && std::find(asked->begin(), asked->end(), key) != asked->end()) {
        fixpoint_ = true;
        return;
      }
    }
  }

  // ---- single mode

  void single_file(const DeferredKey& key, IterationResults& results) {
    DeferredFrameGuard frame({key.text}, nullptr, scope_);
    const FileHarvestProbe cached = probe_file_harvest(store_, key.text, group_, scope_.get());
    // Only a clean cached harvest is taken as it is. A stale one leads to a new analysis here,
    // whereas the fixpoint may start from it.
    if (cached.state == HarvestFreshness::Clean) {
      results.entries.insert_or_assign(key, HarvestRef::of_file(cached.harvest->file));
      return;
    }
    std::shared_ptr<const FileHarvest> harvest;
    const auto analysed = analyze_nested(index_, key.text, [&](const OnDemandAnalysis& done) {
      harvest = std::make_shared<const FileHarvest>(
          harvest_file_results(index_, key.text, *done.tree, done.analysis));
    });
    // A failed analysis adds no entry, so nothing is published for the key.
    if (analysed && harvest) results.entries.insert_or_assign(key, HarvestRef::of_file(std::move(harvest)));
  }

  // Analyses each writer once and merges their field writes. A writer whose analysis fails adds no
  // harvest, but its dependency set is still pushed, so `writer_dependencies` stays parallel to
  // `writers`, which `side_entries` relies on.
  void single_table(const DeferredKey& key, IterationResults& results) {
    const std::vector<model::WriterEntry> writers = writers_of(store_, key.text) ? *writers_of(store_, key.text)
                                                                                   : std::vector<model::WriterEntry>{};
    std::vector<WriterHarvest> harvests;
    std::vector<PathSet> writer_dependencies;
    for (const model::WriterEntry& writer : writers) {
      // A separate set per writer lets `side_entries` tell which writer's facts came from which
      // files.
      DependencySetGuard file_deps;
      DeferredFrameGuard frame({writer.path}, nullptr, scope_);
      auto fields = std::make_shared<FieldWriteHarvest>();
      const auto analysed = analyze_nested(index_, writer.path, [&](const OnDemandAnalysis& done) {
        harvest_field_writes(index_, writer.path, *done.tree, done.analysis, *fields);
      });
      if (analysed) harvests.push_back(WriterHarvest{writer.path, writer.tag, std::move(fields)});
      PathSet deps = file_deps.take();
      note_entry_dependencies(deps);
      writer_dependencies.push_back(std::move(deps));
    }
    HarvestedTables merged = apply_harvest(store_, harvests);
    // Takes the key's own table out of `merged` first, so that `side_entries` does not publish it
    // a second time.
    results.entries.insert_or_assign(key, fields_of(merged, key.text));
    side_entries(writers, writer_dependencies, merged);
  }

  // The merged fields of `name`, taken out of `merged`; empty fields when it has none.
  static HarvestRef fields_of(HarvestedTables& merged, std::string_view name) {
    // The table is erased once its fields are moved out, so each can be taken only once; a second
    // call for the same name would return empty fields.
    auto it = merged.find(name);
    if (it == merged.end()) return HarvestRef::of_fields(std::make_shared<const TableFields>());
    auto fields = std::make_shared<const TableFields>(std::move(it->second));
    merged.erase(it);
    return HarvestRef::of_fields(std::move(fields));
  }

  // Other tables the analysed writers fully cover, with dependencies on none of the
  // analysed files but their own writers, are published as well.
  void side_entries(const std::vector<model::WriterEntry>& analysed, const std::vector<PathSet>& dependencies,
                    HarvestedTables& merged) {
    std::vector<std::string> analysed_paths;
    for (const model::WriterEntry& writer : analysed) analysed_paths.push_back(writer.path);
    // The names are copied because `fields_of` erases from `merged` inside the loop below. Sorting
    // them keeps the publication order independent of the map's order.
    std::vector<std::string> names;
    for (const auto& [name, fields] : merged) names.push_back(name);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      // Without this check a table absent from the store would pass the coverage test below,
      // because `all_of` is true for an empty list.
      if (!writers_of(store_, name)) continue;
      const std::vector<std::string> own = writer_paths(store_, name);
      // With a and b analysed, a table written by a alone is covered. One written by a and c is
      // not: c's writes are missing from `merged`, so its fields would be incomplete.
      if (!std::all_of(own.begin(), own.end(), [&](const std::string& p) { return path_listed(analysed_paths, p); }))
        continue;
      PathSet deps;
      for (std::size_t i = 0; i < analysed.size(); ++i)
        if (path_listed(own, analysed[i].path)) deps.insert(dependencies[i].begin(), dependencies[i].end());
      // A table written only by a is left out when a's facts came from b, another analysed file
      // that does not write the table.
      const bool foreign = std::any_of(deps.begin(), deps.end(), [&](const std::string& p) {
        return path_listed(analysed_paths, p) && !path_listed(own, p);
      });
      if (foreign) continue;
      deps.insert(own.begin(), own.end());
      side_items_.push_back(PublishedItem{DeferredKey::name(name), fields_of(merged, name), std::move(deps),
                                          std::make_shared<const std::vector<std::string>>(own)});
    }
  }

  // ---- fixpoint mode

  bool is_group_file_key(std::string_view path) const {
    return std::any_of(group_.begin(), group_.end(),
                       [&](const DeferredKey& k) { return k.is_file() && core::path_key_equal(k.text, path); });
  }

  // The tag the store gives the path as a writer of one of the group's tables, if any.
  std::optional<std::uint8_t> group_table_writer(std::string_view path) const {
    // The first match in group order wins: a path that writes two of the group's tables gets the
    // tag recorded for the first.
    for (const DeferredKey& key : group_) {
      if (!key.is_name()) continue;
      if (const auto* writers = writers_of(store_, key.text))
        for (const model::WriterEntry& writer : *writers)
          if (core::path_key_equal(writer.path, path)) return writer.tag;
    }
    return std::nullopt;
  }

  // First iteration: a cached harvest stands in for the analysis; true when there was one.
  bool reuse_cached(GroupMember& member, bool wants_file_harvest, bool writes_group_table) {
    const FileHarvestProbe cached = probe_file_harvest(store_, member.path, group_, scope_.get());
    if (cached.state == HarvestFreshness::None) return false;
    member.requests.clear();
    const DeferredState::KeyList asked = analyze_and_harvest(index_, member.path);
    // The key list tells which keys the file asked for but not which part of each answer it used.
    // Every group key on it therefore becomes a whole-entry request, the widest one `keeps_facts`
    // can compare later.
    for (const DeferredKey& key : group_)
      if (asked && std::find(asked->begin(), asked->end(), key) != asked->end())
        member.requests.emplace_back(key, DeferredQuery{DeferredQuery::WholeEntry{}});
    member.file_harvest = wants_file_harvest ? cached.harvest->file : nullptr;
    // A member that writes none of the group's tables gets an empty harvest instead of null, and
    // `fixpoint_results` passes over it.
    member.field_writes =
        writes_group_table && cached.harvest->fields ? cached.harvest->fields : std::make_shared<const FieldWriteHarvest>();
    // The flag makes the solver analyse this member in the second iteration whatever the answers
    // are, and grants the group one extra round.
    member.from_stale_cache = cached.state == HarvestFreshness::Stale;
    member.has_facts = true;
    return true;
  }

  void analyse_member(GroupMember& member, const std::shared_ptr<const CycleIteration>& iteration,
                      bool wants_file_harvest, bool writes_group_table) {
    DeferredFrameGuard frame({member.path}, iteration, scope_);
    auto fields = std::make_shared<FieldWriteHarvest>();
    std::shared_ptr<const FileHarvest> harvest;
    analyze_nested(index_, member.path, [&](const OnDemandAnalysis& done) {
      if (wants_file_harvest)
        harvest = std::make_shared<const FileHarvest>(
            harvest_file_results(index_, member.path, *done.tree, done.analysis));
      if (writes_group_table) harvest_field_writes(index_, member.path, *done.tree, done.analysis, *fields);
    });
    // A failed analysis leaves its harvests empty but keeps what it asked.
    member.file_harvest = std::move(harvest);
    member.field_writes = std::move(fields);
    // Must run while `frame` is alive, since the requests are read from the innermost frame on
    // this thread.
    member.requests = innermost_frame_requests();
    member.from_stale_cache = false;
    // Set after a failure as well, so `keeps_facts` can spare the file another analysis until an
    // answer it asked for changes.
    member.has_facts = true;
  }

  // Rebuilds the entries from all members' current facts, including those kept from an earlier
  // iteration. Each round's results are thus complete and can be compared with the previous
  // round's.
  IterationResults fixpoint_results(const std::vector<GroupMember>& members) const {
    IterationResults results;
    std::vector<WriterHarvest> harvests;
    for (const GroupMember& member : members) {
      if (!member.has_facts) continue;
      if (member.file_harvest) {
        for (const DeferredKey& key : group_)
          if (key.is_file() && core::path_key_equal(key.text, member.path)) {
            results.entries.insert_or_assign(key, HarvestRef::of_file(member.file_harvest));
            break;
          }
      }
      if (member.field_writes && !member.field_writes->empty())
        harvests.push_back(WriterHarvest{member.path, group_table_writer(member.path).value_or(0), member.field_writes});
    }
    HarvestedTables merged = apply_harvest(store_, harvests);
    // A table key gets an entry even when no harvest mentions it, with empty fields. A file key
    // without a harvest gets none.
    for (const DeferredKey& key : group_)
      if (key.is_name()) results.entries.insert_or_assign(key, fields_of(merged, key.text));
    return results;
  }

  void run_fixpoint() {
    std::vector<GroupMember> members;
    members.reserve(files_.size());
    for (const std::string& path : files_) {
      GroupMember member;
      member.path = path;
      members.push_back(std::move(member));
    }
    // The callbacks capture this object by reference and are used only during the
    // `solve_writer_group` call below. The group and the store stay fixed, so the two flags come
    // out the same for a member in every iteration.
    FixpointSteps steps;
    steps.reuse_cached = [&](GroupMember& member) {
      return reuse_cached(member, is_group_file_key(member.path), group_table_writer(member.path).has_value());
    };
    steps.analyse = [&](GroupMember& member, const std::shared_ptr<const CycleIteration>& iteration) {
      analyse_member(member, iteration, is_group_file_key(member.path), group_table_writer(member.path).has_value());
    };
    steps.results = [&](const std::vector<GroupMember>& done) { return fixpoint_results(done); };
    FixpointOutcome outcome = solve_writer_group(group_, members, steps);
    add_dependencies(outcome.dependencies);
    current_ = std::move(outcome.results);
  }

  // ---- publication

  void add_dependencies(const PathSet& deps) { dependencies_.insert(deps.begin(), deps.end()); }

  void publish() {
    std::vector<PublishedItem> items;
    if (current_) {
      auto sources = std::make_shared<const std::vector<std::string>>(files_);
      PathSet deps = dependencies_;
      // The group's results share one dependency set, which also holds every group file, because
      // facts of one file may have reached an entry through another. Side items carry narrower
      // sets of their own.
      deps.insert(files_.begin(), files_.end());
      std::vector<const DeferredKey*> keys;
      for (const auto& [key, harvest] : current_->entries) keys.push_back(&key);
      // Storing in key order keeps the sequence independent of the order of the results map.
      std::sort(keys.begin(), keys.end(), [](const DeferredKey* a, const DeferredKey* b) { return *a < *b; });
      for (const DeferredKey* key : keys)
        items.push_back(PublishedItem{*key, current_->entries.at(*key), deps, sources});
    }
    for (PublishedItem& item : side_items_) items.push_back(std::move(item));

    for (PublishedItem& item : items) {
      // Facts read from a text that changed meanwhile would outlive that text's invalidation:
      // the store checks the counts of the item's own files under the results lock.
      DeferredState::InvalidationSnapshot item_seen;
      // Passes on the counts of only those group files the item depends on. If a and b were
      // analysed and a side table depends on a alone, a change to b does not concern it.
      for (const auto& [path, count] : seen_)
        if (item.depends_on.contains(path)) item_seen.emplace_back(path, count);
      // Worked out before the call below moves `depends_on` into the entry.
      std::vector<std::string> in_progress;
      for (const std::string& path : item.depends_on)
        if (file_in_progress_on_thread(path)) in_progress.push_back(path);
      // An entry is not appended when one with the same in-progress list exists, so the list needs
      // one fixed order to be comparable.
      std::sort(in_progress.begin(), in_progress.end(), path_less);
      state_->store_entry(item.key,
                          DeferredEntry{std::move(item.harvest), std::move(in_progress), std::move(item.depends_on),
                                        std::move(item.sources)},
                          &item_seen, epoch_);
    }
  }

  const model::StoreRef& index_;
  const model::PreResolvedGlobals& store_;
  std::shared_ptr<DeferredState> state_;
  std::vector<DeferredKey> group_;
  std::vector<std::string> files_;
  std::shared_ptr<const WriterGroupScope> scope_;
  DeferredState::InvalidationSnapshot seen_;
  std::uint64_t epoch_ = 0;
  bool fixpoint_ = false;
  // Files behind the main results, gathered over all iterations in fixpoint mode.
  PathSet dependencies_;
  std::shared_ptr<const IterationResults> current_;
  std::vector<PublishedItem> side_items_;
};

}  // namespace

void analyze_writer_file(const model::StoreRef& index, std::span<const DeferredKey> group) {
  // `choose_mode` and `run` read `group_[0]` unchecked, so an empty group has to stop here.
  if (group.empty()) platform::invariant_stop("empty writer group");
  WriterGroupRun(index, group).run();
}

}  // namespace orvane::engine::analysis::deferred
