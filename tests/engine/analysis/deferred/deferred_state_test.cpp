// The shared deferred state: entry storage and usability, per-file records, invalidation and claims.
#include "engine/analysis/deferred/deferred_state.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/analysis/deferred/probes.hpp"

namespace orvane::engine::analysis::deferred {
namespace {

using namespace std::chrono_literals;

PathSet state_paths(std::initializer_list<const char*> list) {
  PathSet set;
  for (const char* p : list) set.insert(p);
  return set;
}

bool same_state_paths(const PathSet& a, const PathSet& b) {
  // Sets hold no duplicates, so equal sizes plus inclusion in one direction already prove
  // equality, whatever the iteration order.
  return a.size() == b.size() && std::all_of(a.begin(), a.end(), [&](const std::string& p) { return b.contains(p); });
}

// A File harvest whose global symbol 1 has the given type.
HarvestRef global_harvest(ValueType type) {
  auto harvest = std::make_shared<FileHarvest>();
  harvest->global_types[1] = std::move(type);
  return HarvestRef::of_file(std::move(harvest));
}

// The lists are easy to swap at the call sites: in_progress names the files that were running when
// the result was made, depends_on the files whose facts it used, and sources the files it was
// analysed from. The first two decide when the entry may answer, the last two when an invalidation
// removes it.
DeferredEntry entry(HarvestRef harvest, std::vector<std::string> in_progress, PathSet depends_on,
                    std::vector<std::string> sources) {
  return DeferredEntry{std::move(harvest), std::move(in_progress), std::move(depends_on),
                       std::make_shared<const std::vector<std::string>>(std::move(sources))};
}

std::optional<ValueType> global_one(const DeferredState& state, const DeferredKey& key,
                                    const PathSet* excluded = nullptr) {
  auto result = probe_global_type(state, key, excluded, 1);
  // A miss and an absent value both become nullopt here, so tests that must tell them apart call
  // the probe directly.
  return result.is_found() ? result.value : std::nullopt;
}

const DeferredKey kKey = DeferredKey::file("w.lua");

TEST(DeferredStateTest, EntryStoredWhileFRanIsUsableOnlyWhileFRuns) {
  DeferredState state;
  // The in-progress snapshot is {"f.lua"}: the result was made while F was being analysed and may
  // lack some of F's facts, so it answers just in that same situation.
  state.store_entry(kKey, entry(global_harvest(ValueType::number()), {"f.lua"}, state_paths({"f.lua", "w.lua"}), {"w.lua"}));
  EXPECT_FALSE(state.has_usable_entry(kKey));
  EXPECT_TRUE(probe_global_type(state, kKey, nullptr, 1).is_miss());
  {
    // The guard marks F as running for this scope, which makes the entry usable between two states
    // in which it is not.
    InProgressFileGuard running("f.lua");
    EXPECT_TRUE(state.has_usable_entry(kKey));
    EXPECT_TRUE(global_one(state, kKey));
    // Excluding F from the running files means the snapshot {"f.lua"} is no longer matched, so the
    // probe misses although F is still running.
    const PathSet excluded = state_paths({"f.lua"});
    EXPECT_TRUE(probe_global_type(state, kKey, &excluded, 1).is_miss());
  }
}

TEST(DeferredStateTest, EmptySnapshotMissesWhileADependencyRunsUnlessExcluded) {
  DeferredState state;
  // An empty snapshot says that nothing relevant was running when the entry was made. It is usable
  // until one of its dependencies, here F, starts to run.
  state.store_entry(kKey, entry(global_harvest(ValueType::number()), {}, state_paths({"f.lua"}), {"w.lua"}));
  EXPECT_TRUE(probe_any_usable(state, kKey, nullptr));
  InProgressFileGuard running("f.lua");
  EXPECT_FALSE(probe_any_usable(state, kKey, nullptr));
  EXPECT_FALSE(state.has_usable_entry(kKey));
  // With F excluded, the dependency no longer counts as running and the entry answers again. This
  // is the reverse of the previous test, where excluding F took the answer away.
  const PathSet excluded = state_paths({"f.lua"});
  EXPECT_TRUE(probe_any_usable(state, kKey, &excluded));
}

TEST(DeferredStateTest, TheEarliestUsableEntryAnswersAndEqualSnapshotsAreDropped) {
  // Both entries are usable while F runs; whichever was stored first answers.
  for (bool empty_first : {true, false}) {
    DeferredState state;
    // This entry depends on G, so a running F does not block it, while the next one requires F to
    // run. That makes both usable below, and only the order of storing can decide.
    auto a = entry(global_harvest(ValueType::number()), {}, state_paths({"g.lua"}), {"w.lua"});
    auto b = entry(global_harvest(ValueType::string()), {"f.lua"}, state_paths({"f.lua"}), {"w.lua"});
    // Different snapshots under one key are kept side by side, hence both stores report true.
    EXPECT_TRUE(state.store_entry(kKey, empty_first ? a : b));
    EXPECT_TRUE(state.store_entry(kKey, empty_first ? b : a));
    InProgressFileGuard running("f.lua");
    EXPECT_EQ(global_one(state, kKey), empty_first ? ValueType::number() : ValueType::string());
  }
  DeferredState state;
  EXPECT_TRUE(state.store_entry(kKey, entry(global_harvest(ValueType::number()), {"a/f.lua"}, state_paths({"a/f.lua"}), {})));
  // The same snapshot written with other separators is dropped; the first entry stays.
  EXPECT_FALSE(state.store_entry(kKey, entry(global_harvest(ValueType::string()), {"a\\f.lua"}, {}, {})));
  InProgressFileGuard running("a/f.lua");
  // Number comes from the first entry. String here would mean that the refused second store had
  // replaced it.
  EXPECT_EQ(global_one(state, kKey), ValueType::number());
}

TEST(DeferredStateTest, ProbesNoteTheEntrysDependenciesEvenWhenAbsent) {
  DeferredState state;
  const DeferredKey name = DeferredKey::name("T");
  state.store_entry(name, entry(HarvestRef::of_fields(std::make_shared<TableFields>()), {}, state_paths({"a.lua", "b.lua"}),
                                {"a.lua", "b.lua"}));
  // The guard collects the dependencies that probes note while it is alive, and take() hands them
  // over.
  DependencySetGuard deps;
  // A File probe on a Fields entry: Absent, not a miss, and the dependencies are noted.
  EXPECT_TRUE(probe_global_type(state, name, nullptr, 1).is_absent());
  // The caller relied on the entry to learn that there is no such type. It must therefore be
  // redone when a.lua or b.lua changes, just as if it had got a value.
  EXPECT_TRUE(same_state_paths(deps.take(), state_paths({"a.lua", "b.lua"})));

  // A miss used no entry, so there is nothing to depend on and the set stays empty. The same goes
  // for the plain usability check.
  DependencySetGuard miss_deps;
  EXPECT_TRUE(probe_global_type(state, DeferredKey::name("U"), nullptr, 1).is_miss());
  EXPECT_FALSE(state.has_usable_entry(DeferredKey::name("U")));
  EXPECT_TRUE(miss_deps.take().empty());
}

TEST(DeferredStateTest, PerFileRecordsKeepTheFirstSinceInvalidation) {
  DeferredState state;
  EXPECT_EQ(state.cached_file_keys("a.lua"), nullptr);
  // The input has each key twice and the name before the file. The stored list is checked below as
  // [file b.lua, name T], so recording sorts and removes duplicates.
  EXPECT_TRUE(state.record_file_keys(
      "a.lua", {DeferredKey::name("T"), DeferredKey::file("b.lua"), DeferredKey::name("T"), DeferredKey::file("b.lua")}));
  // The first list since the last invalidation wins. The false result tells the caller that its
  // own list was not kept.
  EXPECT_FALSE(state.record_file_keys("a.lua", {DeferredKey::name("U")}));
  // Sorted and deduplicated; found through another spelling of the path.
  EXPECT_EQ(*state.cached_file_keys("./a.lua"), (std::vector<DeferredKey>{DeferredKey::file("b.lua"), DeferredKey::name("T")}));

  auto first = std::make_shared<const FileHarvest>();
  EXPECT_TRUE(state.record_file_harvest("a.lua", {first, std::make_shared<const FieldWriteHarvest>()}));
  EXPECT_FALSE(state.record_file_harvest("a.lua", {std::make_shared<const FileHarvest>(), nullptr}));
  // Comparing pointers shows that the very first harvest object is still there, not merely an
  // equal one.
  EXPECT_EQ(state.cached_file_harvest("a.lua")->file, first);

  state.mark_failed("a.lua");
  EXPECT_TRUE(state.is_failed("a.lua"));
  EXPECT_FALSE(state.is_failed("b.lua"));

  auto methods = std::make_shared<const MethodTypes>();
  state.store_method_types("a.lua", methods);
  EXPECT_EQ(state.method_types_of("a.lua"), methods);

  // One invalidation clears the path's key list, harvest, failure mark and method types together.
  // The record made afterwards is accepted because the old one no longer blocks it.
  state.invalidate_file("a.lua");
  EXPECT_EQ(state.cached_file_keys("a.lua"), nullptr);
  EXPECT_FALSE(state.cached_file_harvest("a.lua"));
  EXPECT_FALSE(state.is_failed("a.lua"));
  EXPECT_EQ(state.method_types_of("a.lua"), nullptr);
  EXPECT_TRUE(state.record_file_keys("a.lua", {DeferredKey::name("U")}));
  EXPECT_EQ(*state.cached_file_keys("a.lua"), (std::vector<DeferredKey>{DeferredKey::name("U")}));
}

TEST(DeferredStateTest, InvalidationDropsWhatWasAnalysedFromOrWithThePath) {
  DeferredState state;
  const DeferredKey fg = DeferredKey::name("FG");
  const DeferredKey g = DeferredKey::file("g.lua");
  // FG was analysed from F and G together. The next entry was analysed from G alone but used F's
  // facts, so the two reach F by different routes: the sources and the dependencies.
  state.store_entry(fg, entry(global_harvest(ValueType::number()), {}, state_paths({"f.lua", "g.lua"}), {"f.lua", "g.lua"}));
  state.store_entry(g, entry(global_harvest(ValueType::string()), {}, state_paths({"f.lua", "g.lua"}), {"g.lua"}));
  state.record_file_keys("g.lua", {DeferredKey::file("f.lua")});
  state.record_file_harvest("g.lua", {std::make_shared<const FileHarvest>(), nullptr});
  auto depends_on_f = std::make_shared<MethodTypes>();
  // These method types belong to m.lua but were worked out with F's facts. Those of n.lua name no
  // dependency and serve as the control.
  depends_on_f->depends_on = state_paths({"f.lua"});
  state.store_method_types("m.lua", depends_on_f);
  state.store_method_types("n.lua", std::make_shared<const MethodTypes>());

  const DeferredKey h = DeferredKey::file("h.lua");
  // H depends on G, not on F. It shows that invalidation looks at an entry's own dependencies and
  // does not spread from G's dropped entry to those that used G.
  state.store_entry(h, entry(global_harvest(ValueType::boolean()), {}, state_paths({"g.lua"}), {"h.lua"}));

  // A path in none of the maps changes nothing.
  state.invalidate_file("unknown.lua");
  EXPECT_TRUE(state.has_usable_entry(fg));
  EXPECT_TRUE(state.has_usable_entry(g));
  EXPECT_NE(state.method_types_of("m.lua"), nullptr);

  // The "./" spelling must reach records stored under "f.lua".
  state.invalidate_file("./f.lua");
  EXPECT_FALSE(state.has_usable_entry(fg));
  EXPECT_FALSE(state.has_usable_entry(g));  // analysed from G alone, but with F's old facts
  EXPECT_TRUE(state.has_usable_entry(h));  // used G, not F
  // G's own discovery records stay: they were made without answers from other files.
  EXPECT_NE(state.cached_file_keys("g.lua"), nullptr);
  EXPECT_TRUE(state.cached_file_harvest("g.lua"));
  EXPECT_EQ(state.method_types_of("m.lua"), nullptr);  // its methods used F's facts
  EXPECT_NE(state.method_types_of("n.lua"), nullptr);
  // The emptied key is gone, so a new entry with the old snapshot is accepted.
  EXPECT_TRUE(state.store_entry(fg, entry(global_harvest(ValueType::boolean()), {}, {}, {"g.lua"})));
}

TEST(DeferredStateTest, CensusCountsEntriesAndTheirDependenciesOncePerPath) {
  DeferredState state;
  // "a.lua" and "./a.lua" are one path, so this entry counts two dependencies. With the single one
  // of T below, the census total is 2 + 1 = 3.
  state.store_entry(kKey, entry(global_harvest(ValueType::number()), {}, state_paths({"a.lua", "./a.lua", "b.lua"}),
                                {"w.lua"}));
  state.store_entry(DeferredKey::name("T"), entry(HarvestRef::of_fields(std::make_shared<TableFields>()), {},
                                                  state_paths({"a.lua"}), {"a.lua"}));
  state.record_file_keys("w.lua", {});
  DeferredState::Census census = state.census();
  EXPECT_EQ(census.keys, 2u);
  EXPECT_EQ(census.entries, 2u);
  EXPECT_EQ(census.dependency_ids, 3u);
  EXPECT_EQ(census.file_key_lists, 1u);
  EXPECT_EQ(census.file_harvests, 0u);
  // Both entries depend on a.lua, so this one call empties the entry count, and the dependency
  // count has to fall back to 0 with it.
  state.invalidate_file("a.lua");
  census = state.census();
  EXPECT_EQ(census.entries, 0u);
  EXPECT_EQ(census.dependency_ids, 0u);
}

TEST(DeferredStateTest, InvalidationFindsEntriesStoredAfterEarlierInvalidations) {
  DeferredState state;
  const DeferredKey k = DeferredKey::name("K");
  // The entry has two sources and no dependencies. Invalidating either source must drop it.
  state.store_entry(k, entry(global_harvest(ValueType::number()), {}, {}, {"f.lua", "g.lua"}));
  state.invalidate_file("f.lua");
  EXPECT_FALSE(state.has_usable_entry(k));
  // K comes back from G alone, and from H while x.lua runs.
  state.store_entry(k, entry(global_harvest(ValueType::string()), {}, {}, {"g\\g.lua"}));
  InProgressFileGuard running("x.lua");
  state.store_entry(k, entry(global_harvest(ValueType::boolean()), {"x.lua"}, state_paths({"x.lua"}), {"h.lua"}));
  // K was once made from F, but its present entries were not. A stale link from F to the key must
  // not remove them.
  state.invalidate_file("f.lua");
  // Both entries are usable now, the first through its empty snapshot and the second because x.lua
  // runs. The earlier one answers, so string is expected.
  EXPECT_EQ(global_one(state, k), ValueType::string());
  state.invalidate_file("g/g.lua");
  // Invalidation works per entry, not per key: the string entry goes and the one made from H now
  // answers.
  EXPECT_EQ(global_one(state, k), ValueType::boolean());
  state.invalidate_file("h.lua");
  EXPECT_FALSE(state.has_usable_entry(k));
  EXPECT_TRUE(state.store_entry(k, entry(global_harvest(ValueType::nil()), {}, {}, {})));
}

TEST(DeferredStateTest, InvalidationCountsMovePerPath) {
  DeferredState state;
  EXPECT_EQ(state.invalidation_count("a.lua"), 0u);
  state.invalidate_file("a.lua");
  // This normalizes to a/a.lua, which is another file than a.lua. Hence each of the three paths
  // below has a count of 1.
  state.invalidate_file("a\\.\\a.lua");
  state.invalidate_file("b.lua");
  EXPECT_EQ(state.invalidation_count("a/a.lua"), 1u);
  EXPECT_EQ(state.invalidation_count("a.lua"), 1u);
  EXPECT_EQ(state.invalidation_count("./b.lua"), 1u);
  state.invalidate_file("a.lua");
  EXPECT_EQ(state.invalidation_count("a.lua"), 2u);
  // The analysis counter is separate from the invalidation counts and rises by one per call.
  state.count_file_analysis();
  state.count_file_analysis();
  EXPECT_EQ(state.file_analysis_count(), 2u);
}

TEST(DeferredStateTest, TheStoreHandsOutOneState) {
  analysis::testing::TestStoreBuilder builder;
  auto store = builder.build();
  auto first = deferred_state_of(*store);
  ASSERT_NE(first, nullptr);
  // Both calls get the same state for one store. Separate analyses over a store depend on this to
  // see each other's entries, records and claims.
  EXPECT_EQ(deferred_state_of(*store), first);
}

// Runs `claim` on another thread; checks that it blocks while `held` is alive and gives
// nothing once `release` ran.
template <class Claim, class Release>
void expect_second_claimer_waits(Claim claim, Release release) {
  // Set after claim() returns and read from the test thread, hence atomic. While it is false, the
  // second claimer has not got past the claim.
  std::atomic<bool> returned{false};
  auto second = std::async(std::launch::async, [&] {
    bool got = claim();
    returned = true;
    return got;
  });
  // The pause gives the other thread time to reach the claim before the flag is read.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(returned.load()) << "the second claimer did not wait";
  // Releasing has to come before second.get(). The other way round, get() would wait for a thread
  // that is itself waiting for this release.
  release();
  // A waiter comes back without a claim, because the winner has already done the work. It is
  // expected to look for the result, not to repeat the analysis.
  EXPECT_FALSE(second.get()) << "the second claimer got a claim too";
}

TEST(DeferredClaimTest, EqualPendingKeysWaitForTheWinner) {
  DeferredState state;
  // A pending key consists of the key and the list of files in progress. Both parts compare by
  // path, so the spelling "a\\w.lua" with "./f.lua" below is the same claim.
  std::optional<KeyClaim> first = state.claim_key({DeferredKey::file("a/w.lua"), {"f.lua"}});
  ASSERT_TRUE(first);
  // Another in-progress context is another claim.
  EXPECT_TRUE(state.claim_key({DeferredKey::file("a/w.lua"), {}}));
  expect_second_claimer_waits(
      [&] { return state.claim_key({DeferredKey::file("a\\w.lua"), {"./f.lua"}}).has_value(); },
      [&] { first->release(); });
  first->release();  // a second release does nothing
  // A released key is free again: this call returns a claim at once, with nobody to wait for.
  EXPECT_TRUE(state.claim_key({DeferredKey::file("a/w.lua"), {"f.lua"}}));
}

TEST(DeferredClaimTest, EqualPathsWaitForTheWinnerAndUnwindingReleases) {
  DeferredState state;
  // File claims are held per map, and the caller chooses the map. The same path can therefore be
  // claimed for harvesting and for method types at the same time.
  std::optional<FileClaim> first = state.claim_file(state.pending_harvests(), "a/b.lua");
  ASSERT_TRUE(first);
  // The method-file map is another map.
  EXPECT_TRUE(state.claim_file(state.pending_method_files(), "a/b.lua"));
  // Here the claim is given up by destroying it through reset(), not by an explicit release, and
  // the waiter must wake all the same.
  expect_second_claimer_waits([&] { return state.claim_file(state.pending_harvests(), "a\\b.lua").has_value(); },
                              [&] { first.reset(); });

  // A claim held by a unit of work that fails is released as it unwinds.
  std::promise<void> claimed;
  std::thread owner([&] {
    try {
      auto claim = state.claim_file(state.pending_harvests(), "c.lua");
      claimed.set_value();
      // Holding the claim a little longer lets the main thread start waiting before the exception
      // is thrown.
      std::this_thread::sleep_for(30ms);
      // Unwinding destroys the claim inside the try block. The catch keeps the exception in this
      // thread, since one that leaves a thread function ends the process.
      throw std::runtime_error("analysis failed");
    } catch (const std::runtime_error&) {
    }
  });
  claimed.get_future().wait();
  // The call waits until the owner unwinds and then returns nothing, as it does after a normal
  // release. Without the release on unwinding it would block forever.
  EXPECT_FALSE(state.claim_file(state.pending_harvests(), "c.lua"));
  owner.join();
  // The failed owner left no claim behind, so the path can be claimed anew.
  EXPECT_TRUE(state.claim_file(state.pending_harvests(), "c.lua"));
}

// A store given the counts read before the analysis drops what an invalidation in between
// made stale, in each of the four maps; the method record keeps the first one stored.
TEST(DeferredStateSnapshots, AStoreAfterAnInvalidationOfASeenPathIsDropped) {
  using Store = std::function<bool(DeferredState&, const DeferredState::InvalidationSnapshot*)>;
  // Each function stores under w.lua in a different map and passes the snapshot on, so the loop
  // below can check all four against the same steps.
  const std::vector<std::pair<const char*, Store>> stores = {
      {"results",
       [](DeferredState& s, const auto* seen) {
         DeferredEntry entry{HarvestRef::of_file(std::make_shared<const FileHarvest>()), {}, state_paths({"w.lua"}),
                             nullptr};
         return s.store_entry(DeferredKey::file("w.lua"), std::move(entry), seen);
       }},
      {"file keys", [](DeferredState& s, const auto* seen) { return s.record_file_keys("w.lua", {}, seen); }},
      {"file harvests",
       [](DeferredState& s, const auto* seen) {
         return s.record_file_harvest("w.lua", {std::make_shared<const FileHarvest>(), nullptr}, seen);
       }},
      {"method types",
       [](DeferredState& s, const auto* seen) {
         return s.store_method_types("w.lua", std::make_shared<const MethodTypes>(), seen);
       }},
  };
  const std::vector<std::string> paths = {"other.lua", "w.lua"};
  for (const auto& [name, store] : stores) {
    SCOPED_TRACE(name);
    DeferredState state;
    // This puts the count of w.lua at 1 before the snapshot is taken. The check must therefore
    // compare with the counts seen, not just ask whether a path was ever invalidated.
    state.invalidate_file("w.lua");
    const DeferredState::InvalidationSnapshot seen = state.invalidation_snapshot(paths);
    EXPECT_TRUE(state.unchanged_since(&seen));
    // The count of w.lua goes from 1 to 2 after the snapshot was taken, so a result begun at that
    // snapshot may rest on the old text.
    state.invalidate_file("w.lua");
    EXPECT_FALSE(state.unchanged_since(&seen));
    EXPECT_FALSE(store(state, &seen));
    // A new snapshot covers other.lua and w.lua. The invalidation of unrelated.lua that follows is
    // outside it and does not stop the store.
    const DeferredState::InvalidationSnapshot fresh = state.invalidation_snapshot(paths);
    state.invalidate_file("unrelated.lua");
    EXPECT_TRUE(store(state, &fresh));
    // The first record stays.
    EXPECT_FALSE(store(state, nullptr));
  }
}


// A record made from another file's facts is refused when that file was invalidated after the
// analysis started: the invalidation has already passed, so nothing would remove the record.
// Files invalidated before the start, or not read, don't matter.
TEST(DeferredStateSnapshots, ARecordIsDroppedWhenAFileItReadWasInvalidatedSinceItsStart) {
  using Store = std::function<bool(DeferredState&, std::optional<std::uint64_t>)>;
  const auto depends = [] { return state_paths({"dep.lua"}); };
  const std::vector<std::pair<const char*, Store>> stores = {
      {"results",
       [&](DeferredState& s, std::optional<std::uint64_t> since) {
         DeferredEntry entry{HarvestRef::of_file(std::make_shared<const FileHarvest>()), {}, depends(), nullptr};
         // No snapshot is passed here, just the epoch. The refusal below thus comes from the
         // entry's own dependencies and not from the count of w.lua.
         return s.store_entry(DeferredKey::file("w.lua"), std::move(entry), nullptr, since);
       }},
      {"method types",
       [&](DeferredState& s, std::optional<std::uint64_t> since) {
         auto types = std::make_shared<MethodTypes>();
         types->depends_on = depends();
         return s.store_method_types("w.lua", std::move(types), nullptr, since);
       }},
  };
  for (const auto& [name, store] : stores) {
    SCOPED_TRACE(name);
    DeferredState state;
    // Invalidated before the epoch is read, so the analysis that starts next already sees the new
    // dep.lua, and this call must not count against it.
    state.invalidate_file("dep.lua");
    const std::uint64_t started = state.invalidation_epoch();
    state.invalidate_file("unrelated.lua");
    EXPECT_TRUE(state.none_invalidated_after(depends(), started));
    state.invalidate_file("dep.lua");
    EXPECT_FALSE(state.none_invalidated_after(depends(), started));
    // Without a start epoch there is nothing to compare with, and the answer is true even though
    // dep.lua has changed.
    EXPECT_TRUE(state.none_invalidated_after(depends(), std::nullopt));
    EXPECT_FALSE(store(state, started));
    // With the current epoch as its start, the same record is accepted. This also shows that the
    // refused attempt left nothing behind, as an existing record would block this one.
    EXPECT_TRUE(store(state, state.invalidation_epoch()));
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred
