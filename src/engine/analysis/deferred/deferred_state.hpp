// The workspace's shared cross-file cache: cached results, per-file records, claims and invalidation.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/analysis/deferred/deferred_records.hpp"
#include "engine/analysis/deferred/path_ids.hpp"
#include "engine/analysis/deferred/read_mostly_lock.hpp"
#include "engine/analysis/deferred/thread_context.hpp"

namespace orvane::engine::analysis::model {
struct PreResolvedGlobals;
}

namespace orvane::engine::analysis::deferred {

// A key and the sorted in-progress files of the claiming thread.
struct PendingKey {
  DeferredKey key;
  std::vector<std::string> in_progress;

  // Keys equal, lists of one length with pairwise equal paths.
  friend bool operator==(const PendingKey& a, const PendingKey& b) noexcept;
};

struct PendingKeyHash {
  std::size_t operator()(const PendingKey& pending) const noexcept;
};

// A done flag and the waiters of one claim.
struct PendingCell {
  std::mutex mutex;
  std::condition_variable woken;
  bool done = false;

  // Sets the flag and wakes every waiter.
  void finish();
  // Sleeps until the flag is set.
  void wait();
};

// One per-file claim map.
struct PendingFiles {
  std::mutex mutex;
  PathMap<std::shared_ptr<PendingCell>> cells;
};

struct PendingKeys {
  std::mutex mutex;
  std::unordered_map<PendingKey, std::shared_ptr<PendingCell>, PendingKeyHash> cells;
};

// The winner's token of a claim: the claimed key in its pending map. Released on every way
// out: removes the key and wakes its waiters; a second release does nothing.
template <class Pending, class Key>
class PendingClaim {
 public:
  PendingClaim(Pending& pending, Key key) : pending_(&pending), key_(std::move(key)) {}
  PendingClaim(PendingClaim&& other) noexcept : pending_(other.pending_), key_(std::move(other.key_)) {
    other.key_.reset();
  }
  PendingClaim& operator=(PendingClaim&& other) noexcept {
    if (this != &other) {
      release();
      pending_ = other.pending_;
      key_ = std::move(other.key_);
      other.key_.reset();
    }
    return *this;
  }
  PendingClaim(const PendingClaim&) = delete;
  PendingClaim& operator=(const PendingClaim&) = delete;
  ~PendingClaim() { release(); }

  void release() noexcept {
    if (!key_) return;
    std::shared_ptr<PendingCell> cell;
    {
      std::lock_guard lock(pending_->mutex);
      auto it = pending_->cells.find(*key_);
      if (it != pending_->cells.end()) {
        cell = std::move(it->second);
        pending_->cells.erase(it);
      }
    }
    key_.reset();
    // The map's mutex is free before the cell's is taken.
    if (cell) cell->finish();
  }

 private:
  Pending* pending_;
  std::optional<Key> key_;
};

// The tokens of `DeferredState::claim_key` and `DeferredState::claim_file`.
using KeyClaim = PendingClaim<PendingKeys, PendingKey>;
using FileClaim = PendingClaim<PendingFiles, std::string>;

// Lock rules: the results sit behind a ReadMostlyLock, the per-file maps and the invalidation
// marks behind shared mutexes, each claim map behind its own mutex. No operation holds two of
// them at once (the path-id table is a leaf, taken under the results lock) and none waits while
// holding one; claims are tokens released on every way out.
class DeferredState {
 public:
  // A writer file's two harvests, stored together.
  struct HarvestPair {
    std::shared_ptr<const FileHarvest> file;
    std::shared_ptr<const FieldWriteHarvest> fields;
  };
  using KeyList = std::shared_ptr<const std::vector<DeferredKey>>;
  // The invalidation counts of some paths, read before their texts were. Every store below
  // given one stores nothing when a count moved since; the check runs under the map's own
  // lock, so an invalidation either comes first and is seen, or clears the stored record.
  using InvalidationSnapshot = std::vector<std::pair<std::string, std::uint64_t>>;

  DeferredState() = default;
  DeferredState(const DeferredState&) = delete;
  DeferredState& operator=(const DeferredState&) = delete;

  // ---- results

  // Stores an entry for the key; false (dropped) when an entry with an equal
  // `in_progress` list is already there, or when `read_since` is given and a file of the
  // entry's `depends_on` was invalidated after that epoch.
  bool store_entry(const DeferredKey& key, DeferredEntry entry, const InvalidationSnapshot* seen = nullptr,
                   std::optional<std::uint64_t> read_since = std::nullopt);
  // An entry usable on this thread with no excluded set exists. Notes nothing.
  bool has_usable_entry(const DeferredKey& key) const;
  // The probe steps: finds the first usable entry, notes its dependencies into this
  // thread's dependency stack and gives `read(entry.harvest)`, all under the read lock;
  // nothing on a miss. `read` copies out one value and does nothing else.
  template <class Read>
  auto probe(const DeferredKey& key, const PathSet* excluded, Read&& read) const
      -> std::optional<std::invoke_result_t<Read&, const HarvestRef&>> {
    std::shared_lock lock(results_mutex_);
    const PathIds::Reader paths(path_ids_);
    const CachedEntry* entry = first_usable_entry_locked(key, paths, excluded);
    if (!entry) return std::nullopt;
    note_entry_dependencies(paths, entry->depends_on);
    return read(entry->harvest);
  }

  // ---- per-file records

  // The first record since the file was last invalidated stays; false when dropped.
  // The list is sorted and deduplicated here.
  bool record_file_keys(std::string path, std::vector<DeferredKey> keys, const InvalidationSnapshot* seen = nullptr);
  // Null when the file has no record.
  KeyList cached_file_keys(std::string_view path) const;
  bool record_file_harvest(std::string path, HarvestPair harvests, const InvalidationSnapshot* seen = nullptr);
  std::optional<HarvestPair> cached_file_harvest(std::string_view path) const;
  // The first record since the file was last invalidated stays; false when dropped.
  // `read_since` as for `store_entry`, checked against the record's `depends_on`.
  bool store_method_types(std::string path, std::shared_ptr<const MethodTypes> types,
                          const InvalidationSnapshot* seen = nullptr,
                          std::optional<std::uint64_t> read_since = std::nullopt);
  std::shared_ptr<const MethodTypes> method_types_of(std::string_view path) const;
  void mark_failed(std::string path);
  bool is_failed(std::string_view path) const;

  // ---- claims

  // A claim when no other thread resolves an equal pending key; otherwise waits until
  // that thread releases it and gives nothing.
  std::optional<KeyClaim> claim_key(PendingKey pending);
  // The same for one path of a per-file claim map.
  std::optional<FileClaim> claim_file(PendingFiles& pending, std::string path);
  PendingFiles& pending_harvests() noexcept { return pending_harvests_; }
  PendingFiles& pending_method_files() noexcept { return pending_method_files_; }

  // ---- invalidation

  // Forgets what is derived from one file; bumps the file's invalidation count first.
  void invalidate_file(std::string_view path);
  // How often `invalidate_file` ran for the path: whoever analyses files for the cache
  // reads it before reading texts and stores nothing when it moved meanwhile.
  std::uint64_t invalidation_count(std::string_view path) const;
  InvalidationSnapshot invalidation_snapshot(std::span<const std::string> paths) const;
  // Whether no count of the snapshot moved (true for none).
  bool unchanged_since(const InvalidationSnapshot* seen) const;
  // The clock `invalidate_file` advances. An analysis reads it before it reads any other
  // file's facts: a record naming a file invalidated after that was made from facts the
  // invalidation has already cleared, so nothing would ever remove it.
  std::uint64_t invalidation_epoch() const;
  // Whether no file of the set was invalidated after the epoch (true for no epoch).
  bool none_invalidated_after(const PathSet& paths, std::optional<std::uint64_t> epoch) const;
  // The files invalidated after the epoch, sorted; none while the clock stands still.
  std::vector<std::string> paths_invalidated_after(std::uint64_t epoch) const;

  // ---- size

  // What the cache holds, counted, for memory figures.
  struct Census {
    std::size_t keys = 0;
    std::size_t entries = 0;
    std::size_t dependency_ids = 0;  // summed over the entries
    std::size_t file_key_lists = 0;
    std::size_t file_harvests = 0;
    std::size_t method_type_records = 0;
  };
  Census census() const;

  // ---- counter

  void count_file_analysis() noexcept { file_analysis_count_.fetch_add(1, std::memory_order_relaxed); }
  std::uint64_t file_analysis_count() const noexcept { return file_analysis_count_.load(std::memory_order_relaxed); }

 private:
  // A `DeferredEntry` as kept: its dependencies as sorted path ids, which cost a fraction of
  // a path set (an entry commonly depends on a hundred files and more).
  struct CachedEntry {
    HarvestRef harvest;
    std::vector<std::string> in_progress;
    std::vector<std::uint32_t> depends_on;
    std::shared_ptr<const std::vector<std::string>> sources;
  };

  const CachedEntry* first_usable_entry_locked(const DeferredKey& key, const PathIds::Reader& paths,
                                               const PathSet* excluded) const;

  // Names the paths of the entries' dependencies; taken after the results lock, never before.
  PathIds path_ids_;
  // Probed by every analysis thread at once; see ReadMostlyLock.
  mutable ReadMostlyLock results_mutex_;
  DeferredKeyMap<std::vector<CachedEntry>> results_;
  // Source file to the keys with an entry analysed from it (under the results lock), so an
  // invalidation visits only those keys.
  PathMap<DeferredKeySet> keys_by_source_;
  mutable std::shared_mutex file_keys_mutex_;
  PathMap<KeyList> file_keys_;
  mutable std::shared_mutex method_types_mutex_;
  PathMap<std::shared_ptr<const MethodTypes>> method_types_;
  mutable std::shared_mutex file_harvests_mutex_;
  PathMap<HarvestPair> file_harvests_;
  mutable std::shared_mutex failed_files_mutex_;
  PathSet failed_files_;
  PendingKeys pending_keys_;
  PendingFiles pending_harvests_;
  PendingFiles pending_method_files_;
  // A path's invalidation count and the clock value of its last invalidation.
  struct InvalidationMark {
    std::uint64_t count = 0;
    std::uint64_t epoch = 0;
  };
  mutable std::shared_mutex invalidations_mutex_;
  PathMap<InvalidationMark> invalidations_;
  std::uint64_t epoch_ = 0;  // under invalidations_mutex_
  std::atomic<std::uint64_t> file_analysis_count_{0};
};

// The store's shared state, made on first use.
std::shared_ptr<DeferredState> deferred_state_of(const model::PreResolvedGlobals& store);

}  // namespace orvane::engine::analysis::deferred
