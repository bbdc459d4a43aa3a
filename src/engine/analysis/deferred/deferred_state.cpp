// The shared cross-file cache: entry storage, per-file records, claims and invalidation.
#include "engine/analysis/deferred/deferred_state.hpp"

#include <algorithm>
#include <bit>

#include "core/path_key.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::engine::analysis::deferred {

namespace {

// Order and length both count: the four-iterator form gives false for ["a"] against ["a", "b"]
// instead of reading past the shorter list. Callers compare sorted lists, so equal sets of files
// line up.
bool state_path_lists_equal(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const std::string& x, const std::string& y) { return core::path_key_equal(x, y); });
}

bool state_path_list_contains(const std::vector<std::string>& paths, std::string_view path) {
  return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) { return core::path_key_equal(p, path); });
}

}  // namespace

// ---- pending keys and cells

bool operator==(const PendingKey& a, const PendingKey& b) noexcept {
  return a.key == b.key && state_path_lists_equal(a.in_progress, b.in_progress);
}

// Has to stay in step with equality above: paths go in through the path hash, since two spellings
// of one path make equal pending keys. The paths are mixed in list order, so the same files in
// another order would count as a different claim.
std::size_t PendingKeyHash::operator()(const PendingKey& pending) const noexcept {
  std::size_t h = DeferredKeyHash{}(pending.key);
  for (const std::string& path : pending.in_progress) {
    h = static_cast<std::size_t>(std::rotl(h, 5) ^ core::path_key_hash(path)) * core::ID_HASH_MULTIPLIER;
  }
  return h;
}

void PendingCell::finish() {
  {
    // The flag changes under the mutex so that a waiter cannot test it, find it false and then
    // miss the wake-up before it sleeps.
    std::lock_guard lock(mutex);
    done = true;
  }
  woken.notify_all();
}

void PendingCell::wait() {
  std::unique_lock lock(mutex);
  // The predicate covers spurious wake-ups and a `finish` that ran before this call, in which case
  // the wait returns at once. The flag is never reset, so a cell serves one claim only.
  woken.wait(lock, [this] { return done; });
}

// ---- results

bool DeferredState::store_entry(const DeferredKey& key, DeferredEntry entry, const InvalidationSnapshot* seen,
                                std::optional<std::uint64_t> read_since) {
  std::unique_lock lock(results_mutex_);
  // Both checks need the exclusive results lock already held. `invalidate_file` moves the count
  // and the clock before it takes this lock, so a store that gets in ahead of the clearing step
  // either sees the move or leaves an entry that step will find.
  if (!unchanged_since(seen) || !none_invalidated_after(entry.depends_on, read_since)) return false;
  // May create an empty slot, but then the loop below finds no duplicate and the entry is pushed,
  // so no key is left with an empty list.
  std::vector<CachedEntry>& entries = results_[key];
  for (const CachedEntry& have : entries) {
    if (state_path_lists_equal(have.in_progress, entry.in_progress)) return false;
  }
  if (entry.sources) {
    // The index is filled under the same lock as the results, and before `sources` is moved away
    // below. An entry missing from it would outlive an invalidation of its source unless it also
    // listed that file as a dependency.
    for (const std::string& source : *entry.sources) keys_by_source_[source].insert(key);
  }
  entry.in_progress.shrink_to_fit();
  entries.push_back(CachedEntry{std::move(entry.harvest), std::move(entry.in_progress),
                                path_ids_.intern_all(entry.depends_on), std::move(entry.sources)});
  return true;
}

// The caller holds the results lock, and the returned pointer is good only while it does: a later
// store can reallocate the key's vector. Entries are tried in the order they were stored, so the
// oldest usable one wins.
const DeferredState::CachedEntry* DeferredState::first_usable_entry_locked(const DeferredKey& key,
                                                                            const PathIds::Reader& paths,
                                                                            const PathSet* excluded) const {
  auto it = results_.find(key);
  if (it == results_.end()) return nullptr;
  for (const CachedEntry& entry : it->second) {
    if (entry_usable_on_thread(entry.in_progress, paths, entry.depends_on, excluded)) return &entry;
  }
  return nullptr;
}

// The answer describes the moment of the call. An invalidation may remove the entry once the lock
// is gone, so a later `probe` can still miss.
bool DeferredState::has_usable_entry(const DeferredKey& key) const {
  std::shared_lock lock(results_mutex_);
  const PathIds::Reader paths(path_ids_);
  return first_usable_entry_locked(key, paths, nullptr) != nullptr;
}

// ---- per-file records

bool DeferredState::record_file_keys(std::string path, std::vector<DeferredKey> keys,
                                     const InvalidationSnapshot* seen) {
  std::sort(keys.begin(), keys.end());
  // `unique` drops adjacent repeats only, which is why the sort comes first and why key order must
  // agree with key equality. [Name b, File a, Name b] becomes [File a, Name b]. This work is done
  // before the lock is taken.
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  auto list = std::make_shared<const std::vector<DeferredKey>>(std::move(keys));
  std::unique_lock lock(file_keys_mutex_);
  if (!unchanged_since(seen)) return false;
  return file_keys_.try_emplace(std::move(path), std::move(list)).second;
}

DeferredState::KeyList DeferredState::cached_file_keys(std::string_view path) const {
  std::shared_lock lock(file_keys_mutex_);
  auto it = file_keys_.find(path);
  // The shared pointer is copied under the lock, so a reader keeps its list even if the file is
  // invalidated right afterwards.
  return it == file_keys_.end() ? nullptr : it->second;
}

bool DeferredState::record_file_harvest(std::string path, HarvestPair harvests, const InvalidationSnapshot* seen) {
  std::unique_lock lock(file_harvests_mutex_);
  if (!unchanged_since(seen)) return false;
  return file_harvests_.try_emplace(std::move(path), std::move(harvests)).second;
}

std::optional<DeferredState::HarvestPair> DeferredState::cached_file_harvest(std::string_view path) const {
  std::shared_lock lock(file_harvests_mutex_);
  auto it = file_harvests_.find(path);
  // Nothing here means no record; a record whose two pointers are null still comes back as a pair.
  if (it == file_harvests_.end()) return std::nullopt;
  return it->second;
}

bool DeferredState::store_method_types(std::string path, std::shared_ptr<const MethodTypes> types,
                                       const InvalidationSnapshot* seen,
                                       std::optional<std::uint64_t> read_since) {
  std::unique_lock lock(method_types_mutex_);
  // A null record is accepted and has no dependencies to check, so only the snapshot can refuse
  // it.
  if (!unchanged_since(seen) || (types && !none_invalidated_after(types->depends_on, read_since))) return false;
  return method_types_.try_emplace(std::move(path), std::move(types)).second;
}

// Null stands for two cases: no record, or a record stored as null.
std::shared_ptr<const MethodTypes> DeferredState::method_types_of(std::string_view path) const {
  std::shared_lock lock(method_types_mutex_);
  auto it = method_types_.find(path);
  return it == method_types_.end() ? nullptr : it->second;
}

// Takes no snapshot, unlike the stores above. The mark stays until `invalidate_file` runs for the
// path.
void DeferredState::mark_failed(std::string path) {
  std::unique_lock lock(failed_files_mutex_);
  failed_files_.insert(std::move(path));
}

bool DeferredState::is_failed(std::string_view path) const {
  std::shared_lock lock(failed_files_mutex_);
  return failed_files_.contains(path);
}

// ---- claims

std::optional<KeyClaim> DeferredState::claim_key(PendingKey pending) {
  std::shared_ptr<PendingCell> cell;
  {
    std::lock_guard lock(pending_keys_.mutex);
    auto it = pending_keys_.cells.find(pending);
    if (it == pending_keys_.cells.end()) {
      // The key is copied into the map because the token needs its own copy to find and erase the
      // cell on release.
      pending_keys_.cells.emplace(pending, std::make_shared<PendingCell>());
      return KeyClaim(pending_keys_, std::move(pending));
    }
    // Sharing ownership keeps the cell alive for this waiter after the winner has erased it from
    // the map.
    cell = it->second;
  }
  // The map's mutex must be free here, because the winner needs it to release the claim; waiting
  // with it held would deadlock. A thread must not ask again for a key it has claimed itself, as
  // it would wait for its own release.
  cell->wait();
  // A return without a token says only that the other claim ended, not that a result was stored,
  // so the caller has to look in the cache again.
  return std::nullopt;
}

// The map passed in is part of the claim: one path can be claimed for harvests and for method
// types at the same time without either blocking the other.
std::optional<FileClaim> DeferredState::claim_file(PendingFiles& pending, std::string path) {
  std::shared_ptr<PendingCell> cell;
  {
    std::lock_guard lock(pending.mutex);
    auto it = pending.cells.find(path);
    if (it == pending.cells.end()) {
      pending.cells.emplace(path, std::make_shared<PendingCell>());
      return FileClaim(pending, std::move(path));
    }
    cell = it->second;
  }
  cell->wait();
  return std::nullopt;
}

// ---- invalidation

void DeferredState::invalidate_file(std::string_view path) {
  // The count moves first: an analysis that read it before this call and stores after
  // the maps below are cleared sees it moved.
  {
    std::unique_lock lock(invalidations_mutex_);
    auto it = invalidations_.find(path);
    // The mark is made even for a path with nothing cached, so that an analysis still under way on
    // it is refused when it stores.
    if (it == invalidations_.end()) it = invalidations_.emplace(std::string(path), InvalidationMark{}).first;
    ++it->second.count;
    // The count serves snapshots of known paths, the epoch orders invalidations across all paths.
    // With the clock at 7 this sets both clock and mark to 8: a record read since 7 that depends
    // on the path is refused, one read since 8 is accepted.
    it->second.epoch = ++epoch_;
  }
  {
    std::unique_lock lock(file_keys_mutex_);
    if (auto it = file_keys_.find(path); it != file_keys_.end()) file_keys_.erase(it);
  }
  {
    std::unique_lock lock(failed_files_mutex_);
    if (auto it = failed_files_.find(path); it != failed_files_.end()) failed_files_.erase(it);
  }
  HarvestPair dropped_harvests;  // released after the lock
  {
    std::unique_lock lock(file_harvests_mutex_);
    if (auto it = file_harvests_.find(path); it != file_harvests_.end()) {
      dropped_harvests = std::move(it->second);
      file_harvests_.erase(it);
    }
  }
  std::vector<std::shared_ptr<const MethodTypes>> dropped_methods;
  {
    std::unique_lock lock(method_types_mutex_);
    // No index leads from a dependency to the records that use it, so every record is visited.
    // Dropped ones move to the outer vector, which delays their destruction until the lock is
    // free.
    for (auto it = method_types_.begin(); it != method_types_.end();) {
      const bool derived =
          core::path_key_equal(it->first, path) || (it->second && it->second->depends_on.contains(path));
      if (derived) {
        dropped_methods.push_back(std::move(it->second));
        it = method_types_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Entries analysed from the path go, and so do entries that used its facts: a writer whose
  // cached answer was computed from the old text would otherwise keep serving it.
  std::vector<CachedEntry> dropped_entries;
  {
    std::unique_lock lock(results_mutex_);
    // A path never interned is no entry's dependency.
    const std::optional<std::uint32_t> path_id = path_ids_.find(path);
    const auto depends = [&](const CachedEntry& entry) { return path_id && ids_contain(entry.depends_on, *path_id); };
    const auto derived = [&](const CachedEntry& entry) {
      return (entry.sources && state_path_list_contains(*entry.sources, path)) || depends(entry);
    };
    DeferredKeySet keys;
    if (auto indexed = keys_by_source_.find(path); indexed != keys_by_source_.end()) {
      // The path's index set is taken whole and its slot erased, which is why the clean-up below
      // skips this path among an entry's sources.
      keys = std::move(indexed->second);
      keys_by_source_.erase(indexed);
    }
    // The source index misses entries that merely used the path's facts, so those keys are
    // collected by a full scan.
    for (const auto& [key, entries] : results_) {
      if (std::any_of(entries.begin(), entries.end(), depends)) keys.insert(key);
    }
    for (const DeferredKey& key : keys) {
      auto it = results_.find(key);
      if (it == results_.end()) continue;
      std::vector<CachedEntry> kept;
      // The dropped list is shared by all keys; this marks where the current key's part begins.
      const std::size_t dropped_before = dropped_entries.size();
      // Every entry is moved out, so the stored vector holds only moved-from shells until it is
      // erased or replaced below.
      for (CachedEntry& entry : it->second) (derived(entry) ? dropped_entries : kept).push_back(std::move(entry));
      // The key's other sources keep it indexed only while an entry from them remains.
      for (std::size_t i = dropped_before; i < dropped_entries.size(); ++i) {
        if (!dropped_entries[i].sources) continue;
        for (const std::string& source : *dropped_entries[i].sources) {
          if (core::path_key_equal(source, path)) continue;
          // Say K has entry E1 from a and b, and E2 from b. Invalidating a drops E1, but K stays
          // indexed under b because E2 is kept. Without E2, K leaves b's set, and the set goes too
          // once empty.
          const bool still = std::any_of(kept.begin(), kept.end(), [&](const CachedEntry& entry) {
            return entry.sources && state_path_list_contains(*entry.sources, source);
          });
          if (still) continue;
          // The lookup can fail when an earlier dropped entry with the same source has already
          // removed the set.
          if (auto other = keys_by_source_.find(source); other != keys_by_source_.end()) {
            other->second.erase(key);
            if (other->second.empty()) keys_by_source_.erase(other);
          }
        }
      }
      if (kept.empty()) {
        results_.erase(it);
      } else {
        it->second = std::move(kept);
      }
    }
  }
}

std::uint64_t DeferredState::invalidation_count(std::string_view path) const {
  std::shared_lock lock(invalidations_mutex_);
  auto it = invalidations_.find(path);
  return it == invalidations_.end() ? 0 : it->second.count;
}

DeferredState::InvalidationSnapshot DeferredState::invalidation_snapshot(std::span<const std::string> paths) const {
  InvalidationSnapshot out;
  out.reserve(paths.size());
  // One lock spans the whole loop, so the counts belong to a single moment. A path never
  // invalidated is recorded as 0, and its first invalidation then shows as a change to 1.
  std::shared_lock lock(invalidations_mutex_);
  for (const std::string& path : paths) {
    auto it = invalidations_.find(path);
    out.emplace_back(path, it == invalidations_.end() ? 0 : it->second.count);
  }
  return out;
}

// Called under a map's lock: the counts' lock is a leaf, never held while taking another.
bool DeferredState::unchanged_since(const InvalidationSnapshot* seen) const {
  if (!seen || seen->empty()) return true;
  std::shared_lock lock(invalidations_mutex_);
  for (const auto& [path, count] : *seen) {
    auto it = invalidations_.find(path);
    if ((it == invalidations_.end() ? 0 : it->second.count) != count) return false;
  }
  return true;
}

std::uint64_t DeferredState::invalidation_epoch() const {
  std::shared_lock lock(invalidations_mutex_);
  return epoch_;
}

// Called under a map's lock, like `unchanged_since`.
bool DeferredState::none_invalidated_after(const PathSet& paths, std::optional<std::uint64_t> epoch) const {
  if (!epoch) return true;
  std::shared_lock lock(invalidations_mutex_);
  // If the clock has not moved, no path can carry a later mark, and the walk over the set is
  // skipped.
  if (epoch_ == *epoch) return true;
  for (const std::string& path : paths) {
    auto it = invalidations_.find(path);
    // Strictly greater: a mark equal to the epoch was set before the caller read the clock, so its
    // facts were read after that invalidation.
    if (it != invalidations_.end() && it->second.epoch > *epoch) return false;
  }
  return true;
}

std::vector<std::string> DeferredState::paths_invalidated_after(std::uint64_t epoch) const {
  std::vector<std::string> out;
  std::shared_lock lock(invalidations_mutex_);
  if (epoch_ == epoch) return out;
  for (const auto& [path, mark] : invalidations_)
    if (mark.epoch > epoch) out.push_back(path);
  lock.unlock();
  // The paths are already copies, so sorting needs no lock. The order is plain string order, not
  // the component-wise path order.
  std::sort(out.begin(), out.end());
  return out;
}

// One lock after the other, like every other operation.
DeferredState::Census DeferredState::census() const {
  // The locks are taken in turn, so the figures may come from slightly different moments while
  // other threads store or invalidate. A file that two entries depend on counts twice in
  // `dependency_ids`.
  Census out;
  {
    std::shared_lock lock(results_mutex_);
    out.keys = results_.size();
    for (const auto& [key, entries] : results_) {
      out.entries += entries.size();
      for (const CachedEntry& entry : entries) out.dependency_ids += entry.depends_on.size();
    }
  }
  {
    std::shared_lock lock(file_keys_mutex_);
    out.file_key_lists = file_keys_.size();
  }
  {
    std::shared_lock lock(file_harvests_mutex_);
    out.file_harvests = file_harvests_.size();
  }
  {
    std::shared_lock lock(method_types_mutex_);
    out.method_type_records = method_types_.size();
  }
  return out;
}

// A new state starts with empty maps and its clock at 0, so epochs and snapshots taken from one
// state mean nothing to another.
std::shared_ptr<DeferredState> deferred_state_of(const model::PreResolvedGlobals& store) {
  return store.deferred_state.get_or_create([] { return std::make_shared<DeferredState>(); });
}

}  // namespace orvane::engine::analysis::deferred
