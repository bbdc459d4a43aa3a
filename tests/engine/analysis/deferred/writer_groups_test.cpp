// Writer files of a key: the discovery analysis of one file, the successors of a key and the
// groups of keys that must be analysed together.
#include "engine/analysis/deferred/writer_groups.hpp"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/analysis/deferred/deferred_state.hpp"
#include "engine/analysis/deferred/thread_context.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "support/temp_dir.hpp"

namespace orvane::engine::analysis::deferred {
namespace {

using namespace std::chrono_literals;
using analysis::testing::TestStoreBuilder;

using Keys = std::vector<DeferredKey>;

// These short forms keep the graphs below readable. The letters are the same ones that show()
// prints in front of each key.
DeferredKey F(std::string path) { return DeferredKey::file(std::move(path)); }
DeferredKey N(std::string name) { return DeferredKey::name(std::move(name)); }

// Keys are compared as text so that a failed check prints them readably. The prefix keeps a file
// and a table with the same text apart.
std::string show(const DeferredKey& key) { return (key.is_file() ? "F:" : "N:") + key.text; }

std::string show(const std::vector<DeferredKey>& keys) {
  std::string out = "[";
  // The string starts out as "[", so a size above 1 means that a key has already been added and a
  // space is due. Two keys give, for example, "[F:a.lua N:T]".
  for (const DeferredKey& key : keys) out += (out.size() > 1 ? " " : "") + show(key);
  return out + "]";
}

std::string show_groups(const std::vector<std::vector<DeferredKey>>& groups) {
  std::string out;
  // Each group brings its own brackets, so the borders between groups stay visible:
  // "[F:c.lua][F:a.lua F:b.lua]". The order of the groups and of the keys within them is part of
  // what the tests compare.
  for (const auto& group : groups) out += show(group);
  return out;
}

// A dependency graph given by hand: the writers of each table and what each file's discovery
// analysis asked for, stored as if the analyses had run. Files are never on disk.
struct Graph {
  std::vector<std::pair<std::string, std::vector<std::string>>> writers;
  // A file that can be reached in the graph needs a line here even if it asks for nothing. Without
  // a recorded list its discovery would have to run, and the count of analyses would no longer be
  // what the test is about.
  std::vector<std::pair<std::string, std::vector<DeferredKey>>> asks;
};

// Turns the hand-written graph into a store. Writers go into the builder before build(), whereas
// the recorded requests belong to the deferred state of the finished store and have to follow it.
StoreRef graph_store(const Graph& graph) {
  TestStoreBuilder builder;
  for (const auto& [name, files] : graph.writers) {
    std::vector<model::WriterEntry> entries;
    for (const std::string& file : files) entries.push_back(model::WriterEntry{file, {}});
    builder.fields().class_writer_files.write().insert_or_assign(name, std::move(entries));
  }
  StoreRef store = builder.build();
  for (const auto& [file, keys] : graph.asks) deferred_state_of(*store)->record_file_keys(file, keys);
  return store;
}

// An entry with an empty harvest, for tests that care just about whether it is usable. The list
// names the files that were in progress when it was made; left empty, it suits a thread with
// nothing in progress.
DeferredEntry plain_entry(std::vector<std::string> in_progress = {}) {
  DeferredEntry entry;
  entry.harvest = HarvestRef::of_file(std::make_shared<const FileHarvest>());
  entry.in_progress = std::move(in_progress);
  return entry;
}

TEST(DeferredKeySuccessorsTest, OnlyDependenciesThatStillNeedAnAnalysisAreEdges) {
  struct Case {
    const char* name;
    Graph graph;
    DeferredKey key;
    std::vector<DeferredKey> expected;
  };
  // In the first case w/a.lua asks for six keys and keeps two. Its own path in another spelling
  // goes, as do U, which is not listed, V, which has no writers, and W, which the file itself
  // writes. In the second case a.lua and b.lua both write T, yet remain as successors because each
  // asks for the other; S goes because b.lua writes it.
  const std::vector<Case> cases = {
      {"a file key's own path, unwritten and unlisted tables and its own tables are no edges",
       {{{"T", {"c.lua"}}, {"V", {}}, {"W", {"z.lua", "w/a.lua"}}},
        {{"w/a.lua", {F("w\\a.lua"), F("b.lua"), N("T"), N("U"), N("V"), N("W")}}}},
       F("w/a.lua"),
       {F("b.lua"), N("T")}},
      {"a table's writers depend on each other's files, not on their own or the table's names",
       {{{"T", {"a.lua", "b.lua"}}, {"S", {"b.lua"}}},
        {{"a.lua", {F("a.lua"), F("b.lua"), F("c.lua"), N("S"), N("T")}},
         {"b.lua", {F("a.lua"), F("b.lua"), F("c.lua")}}}},
       N("T"),
       {F("a.lua"), F("b.lua"), F("c.lua")}},
      {"a table name that one of a file key's files writes is no edge, another is",
       {{{"Mine", {"x.lua", "a.lua"}}, {"Theirs", {"x.lua"}}}, {{"a.lua", {N("Theirs"), N("Mine")}}}},
       F("a.lua"),
       {N("Theirs")}},
      {"a table without writers asks nothing", {{}, {}}, N("Nobody"), {}},
  };
  for (const Case& c : cases) {
    const StoreRef store = graph_store(c.graph);
    EXPECT_EQ(show(deferred_key_successors(store, c.key)), show(c.expected)) << c.name;
  }
}

TEST(DeferredKeySuccessorsTest, FilesInProgressOnThisThreadAreNoEdgesElsewhereTheyAre) {
  const StoreRef store = graph_store({{{"T", {"c.lua", "d.lua"}}}, {{"a.lua", {F("b.lua"), N("T")}}}});
  // The mark makes b.lua unavailable as a dependency on this thread, since following it would lead
  // back into an analysis that is still running.
  InProgressFileGuard b_running("b.lua");
  EXPECT_EQ(show(deferred_key_successors(store, F("a.lua"))), show(Keys{N("T")}));
  {
    InProgressFileGuard d_running("./d.lua");
    // T is written by c.lua and d.lua. One busy writer is enough to drop the table, although c.lua
    // is free. The guard was given "./d.lua", so the spelling of the path makes no difference.
    EXPECT_EQ(show(deferred_key_successors(store, F("a.lua"))), show(Keys{}));
  }
  // In-progress marks belong to a thread. This one has none, so it sees both keys although
  // b_running is still alive on the thread of the test; the guard for d.lua has already ended.
  auto elsewhere = std::async(std::launch::async, [&] { return show(deferred_key_successors(store, F("a.lua"))); });
  ASSERT_EQ(elsewhere.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(elsewhere.get(), show(Keys{F("b.lua"), N("T")}));
}

TEST(DeferredKeySuccessorsTest, AUsableCachedEntryAnswersTheDependency) {
  const StoreRef store = graph_store({{}, {{"a.lua", {F("b.lua"), F("c.lua")}}}});
  const auto state = deferred_state_of(*store);
  // An entry that can be served directly removes the need to analyse b.lua, so no edge leads
  // there. The entry for c.lua below exists as well but does not fit this thread, so its edge
  // stays.
  state->store_entry(F("b.lua"), plain_entry());
  // Stored while another file was in progress: not usable on a thread with nothing in progress.
  state->store_entry(F("c.lua"), plain_entry({"x.lua"}));
  EXPECT_EQ(show(deferred_key_successors(store, F("a.lua"))), show(Keys{F("c.lua")}));
}

TEST(WriterFilesForKeyTest, GroupsComeAfterTheGroupsTheyDependOn) {
  struct Case {
    const char* name;
    Graph graph;
    DeferredKey key;
    std::vector<std::vector<DeferredKey>> expected;
  };
  // Keys that reach each other form one group, and a group follows those it asks for. Starting at
  // b.lua in the second case, a and b ask for each other and share a group, while c.lua asks for
  // nothing and comes first. In the last case T leads through its writer a.lua to b.lua and back
  // to T; a.lua itself is no member, since no key asks for its file.
  const std::vector<Case> cases = {
      {"a key without dependencies", {{}, {{"a.lua", {}}}}, F("a.lua"), {{F("a.lua")}}},
      {"two files asking for each other, one asking for a third",
       {{}, {{"a.lua", {F("b.lua"), F("c.lua")}}, {"b.lua", {F("a.lua")}}, {"c.lua", {}}}},
       F("b.lua"),
       {{F("c.lua")}, {F("a.lua"), F("b.lua")}}},
      {"a chain", {{}, {{"a.lua", {F("b.lua")}}, {"b.lua", {F("c.lua")}}, {"c.lua", {}}}}, F("a.lua"),
       {{F("c.lua")}, {F("b.lua")}, {F("a.lua")}}},
      {"a diamond keeps the shared dependency in one group",
       {{},
        {{"a.lua", {F("b.lua"), F("c.lua")}}, {"b.lua", {F("d.lua")}}, {"c.lua", {F("d.lua")}}, {"d.lua", {}}}},
       F("a.lua"),
       {{F("d.lua")}, {F("b.lua")}, {F("c.lua")}, {F("a.lua")}}},
      {"a cycle below the asked key",
       {{}, {{"a.lua", {F("b.lua")}}, {"b.lua", {F("c.lua")}}, {"c.lua", {F("b.lua"), F("d.lua")}}, {"d.lua", {}}}},
       F("a.lua"),
       {{F("d.lua")}, {F("b.lua"), F("c.lua")}, {F("a.lua")}}},
      {"a back edge into an inner cycle joins both cycles",
       {{},
        {{"a.lua", {F("b.lua")}},
         {"b.lua", {F("c.lua")}},
         {"c.lua", {F("a.lua"), F("d.lua")}},
         {"d.lua", {F("b.lua")}}}},
       F("a.lua"),
       {{F("a.lua"), F("b.lua"), F("c.lua"), F("d.lua")}}},
      {"a table and a file asking for each other",
       {{{"T", {"a.lua"}}}, {{"a.lua", {F("b.lua")}}, {"b.lua", {N("T")}}}},
       N("T"),
       {{F("b.lua"), N("T")}}},
  };
  for (const Case& c : cases) {
    const StoreRef store = graph_store(c.graph);
    EXPECT_EQ(show_groups(writer_files_for_key(store, c.key)), show_groups(c.expected)) << c.name;
    // Every file of the graph was read from the cache: nothing was analysed.
    EXPECT_EQ(deferred_state_of(*store)->file_analysis_count(), 0u) << c.name;
  }
}

TEST(WriterFilesForKeyTest, ALongChainDoesNotDeepenTheStack) {
  // A walk that called itself once per key would need 60000 nested calls here, so the groups have
  // to be found with a stack kept on the heap.
  constexpr int kLength = 60000;
  Graph graph;
  auto file = [](int i) { return "f" + std::to_string(i) + ".lua"; };
  for (int i = 0; i < kLength; ++i) {
    // Each file asks for the next one and the last asks for nothing. There is no cycle, so every
    // file ends up in a group of its own, the end of the chain first and the asked file last.
    graph.asks.push_back({file(i), i + 1 < kLength ? std::vector<DeferredKey>{F(file(i + 1))} : std::vector<DeferredKey>{}});
  }
  const StoreRef store = graph_store(graph);
  const auto groups = writer_files_for_key(store, F(file(0)));
  ASSERT_EQ(groups.size(), static_cast<std::size_t>(kLength));
  EXPECT_EQ(show(groups.front()), show(Keys{F(file(kLength - 1))}));
  EXPECT_EQ(show(groups.back()), show(Keys{F(file(0))}));
}

class AnalyzeAndHarvestTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, std::string_view text) { return dir_.write(name, text).string(); }

  test::TempDir dir_;
  StoreRef store_ = TestStoreBuilder().build();
  // The initializer reads store_, so store_ has to stay declared above it. Tests that build a
  // store of their own must fetch that store's state instead of using this one.
  std::shared_ptr<DeferredState> state_ = deferred_state_of(*store_);
};

// The path's claim is free: taking it does not wait.
bool claim_is_free(DeferredState& state, const std::string& path) {
  // The attempt runs on another thread because taking a claim may block. The claim lives inside
  // the lambda's expression and is given back as soon as has_value() has been read, so the check
  // itself leaves nothing held.
  auto claim = std::async(std::launch::async,
                          [&] { return state.claim_file(state.pending_harvests(), path).has_value(); });
  if (claim.wait_for(10s) != std::future_status::ready) {
    ADD_FAILURE() << "the claim of " << path << " is still held";
    std::abort();  // a held claim would block the test forever
  }
  return claim.get();
}

TEST_F(AnalyzeAndHarvestTest, ALuaFileIsAnalysedOnceAndItsHarvestsAreCached) {
  const std::string path = write("w.lua", "Shared = {}\nShared.count = 1\n");
  const DeferredState::KeyList first = analyze_and_harvest(store_, path);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->empty());
  EXPECT_EQ(state_->file_analysis_count(), 1u);
  const auto harvests = state_->cached_file_harvest(path);
  ASSERT_TRUE(harvests);
  EXPECT_TRUE(harvests->file && harvests->fields);
  EXPECT_FALSE(deferred_context_active());

  // Asked again, under another spelling of the path: the same list, no second analysis.
  EXPECT_EQ(analyze_and_harvest(store_, dir_.path().string() + "/./w.lua"), first);
  EXPECT_EQ(state_->file_analysis_count(), 1u);

  // Invalidated, it is analysed again.
  state_->invalidate_file(path);
  // A new list object shows that the file was analysed anew; the count on the next line confirms
  // it.
  EXPECT_NE(analyze_and_harvest(store_, path), first);
  EXPECT_EQ(state_->file_analysis_count(), 2u);
}

TEST_F(AnalyzeAndHarvestTest, AFileWithoutAnAnalysisStoresAnEmptyListAndNoHarvest) {
  struct Case {
    const char* name;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"not a Lua file", write("notes.txt", "Shared = {}\n")},
      {"missing", (dir_.path() / "missing.lua").string()},
  };
  for (const Case& c : cases) {
    const DeferredState::KeyList first = analyze_and_harvest(store_, c.path);
    ASSERT_TRUE(first) << c.name;
    EXPECT_TRUE(first->empty()) << c.name;
    // The empty list is cached even though nothing was analysed, so later callers get it at once.
    // The absent harvest on the next line is what tells such a path from an analysed file that
    // asks for nothing.
    EXPECT_EQ(state_->cached_file_keys(c.path), first) << c.name;
    EXPECT_FALSE(state_->cached_file_harvest(c.path)) << c.name;
    EXPECT_EQ(analyze_and_harvest(store_, c.path), first) << c.name;
  }
  EXPECT_EQ(state_->file_analysis_count(), 0u);
}

TEST_F(AnalyzeAndHarvestTest, AFailingAnalysisKeepsItsListButNoHarvestAndFreesSlotAndClaim) {
  // The store names a global whose record it does not have: reading it stops the analysis.
  TestStoreBuilder builder;
  // The index is 1 shifted by 20, or 1048576, a position for which this builder has made no
  // global. The name resolves, and the failure comes when the record behind it is read.
  builder.fields().scope0_symbols.insert_or_assign(model::SymbolName::name("Broken"),
                                                   model::SymbolIndex::global(1u << 20));
  const StoreRef store = builder.build();
  const auto state = deferred_state_of(*store);
  const std::string path = write("reader.lua", "local b = Broken\nprint(b)\n");

  ::testing::internal::CaptureStderr();
  // The call returns normally: this failure is absorbed inside the analysis and turned into the
  // failed mark checked below. An exception that escapes the analysis is handled differently and
  // stores no list at all.
  const DeferredState::KeyList keys = analyze_and_harvest(store, path);
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(keys);
  EXPECT_TRUE(keys->empty());
  EXPECT_EQ(state->cached_file_keys(path), keys);
  EXPECT_FALSE(state->cached_file_harvest(path));
  EXPECT_TRUE(state->is_failed(path));
  EXPECT_FALSE(deferred_context_active());
  EXPECT_TRUE(claim_is_free(*state, path));
}

TEST_F(AnalyzeAndHarvestTest, RequestsOfTheAnalysisAndItsHarvestsAreStoredSortedAndUnique) {
  const std::string path = write("w.lua", "W = 1\n");
  // Wraps the real analysis so that requests arrive before it, inside its harvest callback and
  // after the harvests were taken. All of them have to end up in the list, because keys that are
  // only asked for while harvesting are dependencies too.
  const DiscoveryAnalysis asking = [](const StoreRef& store, std::string_view file, const DeferredHarvest& harvest) {
    append_to_collect_slot(F("b.lua"));
    append_to_collect_slot(N("T"));
    return analyze_file_for_deferred(store, file, [&](const OnDemandAnalysis& done) {
      append_to_collect_slot(F("./b.lua"));
      // The callback that was handed in still has to run, since it takes the harvests that the
      // test later expects in the cache.
      harvest(done);
      append_to_collect_slot(N("S"));
      append_to_collect_slot(F("a.lua"));
    });
  };
  const DeferredState::KeyList keys = analyze_and_harvest_with(store_, path, asking);
  // Five requests leave four keys, because "./b.lua" and "b.lua" name the same file. Files sort
  // before names, and each kind is ordered by its text.
  const std::vector<DeferredKey> expected = {F("a.lua"), F("b.lua"), N("S"), N("T")};
  EXPECT_EQ(show(*keys), show(expected));
  EXPECT_EQ(state_->cached_file_keys(path), keys);
  EXPECT_TRUE(state_->cached_file_harvest(path));
  EXPECT_FALSE(deferred_context_active());
  // Outside a discovery analysis nothing is recorded.
  EXPECT_FALSE(append_to_collect_slot(N("T")));
}

TEST_F(AnalyzeAndHarvestTest, AFailureThatEscapesStoresNothingAndFreesSlotAndClaim) {
  const std::string path = write("w.lua", "W = 1\n");
  const DiscoveryAnalysis failing = [](const StoreRef&, std::string_view, const DeferredHarvest&)
      -> std::optional<OnDemandAnalysis> {
    // This request is made before the throw, to check that a half-filled list is neither stored
    // nor carried over into the next analysis.
    append_to_collect_slot(N("T"));
    throw std::runtime_error("harvest broke");
  };
  EXPECT_THROW(analyze_and_harvest_with(store_, path, failing), std::runtime_error);
  EXPECT_FALSE(deferred_context_active());
  // No list may be cached here. An empty or partial one would pass for a finished discovery, and
  // the file's real dependencies would be overlooked from then on.
  EXPECT_FALSE(state_->cached_file_keys(path));
  EXPECT_FALSE(state_->cached_file_harvest(path));
  EXPECT_TRUE(claim_is_free(*state_, path));

  // The next caller analyses the file afresh.
  const DeferredState::KeyList keys = analyze_and_harvest(store_, path);
  // The list is empty, so the T requested by the failed attempt has not leaked into this one.
  EXPECT_TRUE(keys->empty());
  EXPECT_TRUE(state_->cached_file_harvest(path));
}

TEST_F(AnalyzeAndHarvestTest, AFileInvalidatedDuringItsAnalysisGetsNothingStored) {
  const std::string path = write("w.lua", "W = 1\n");
  const DiscoveryAnalysis edited = [&](const StoreRef& store, std::string_view file, const DeferredHarvest& harvest) {
    append_to_collect_slot(N("T"));
    auto done = analyze_file_for_deferred(store, file, harvest);
    // The invalidation falls between the end of the analysis and the moment its results would be
    // stored. Storing them anyway would put facts about the old text back into the cache.
    state_->invalidate_file(path);  // the editor changed the file meanwhile
    return done;
  };
  const DeferredState::KeyList keys = analyze_and_harvest_with(store_, path, edited);
  // The caller still gets the keys that were collected; they are just not kept for anyone else.
  EXPECT_EQ(show(*keys), show(Keys{N("T")}));
  EXPECT_FALSE(state_->cached_file_keys(path));
  EXPECT_FALSE(state_->cached_file_harvest(path));
  analyze_and_harvest(store_, path);
  // One analysis for the invalidated run and one for the repeat, which had no cached list to use.
  EXPECT_EQ(state_->file_analysis_count(), 2u);
  EXPECT_TRUE(state_->cached_file_harvest(path));
}

TEST_F(AnalyzeAndHarvestTest, ASecondThreadWaitsForTheFirstAndUsesWhatItStoredElseAnalysesItself) {
  for (const bool invalidated : {false, true}) {
    SCOPED_TRACE(invalidated ? "the first analysis was invalidated" : "the first analysis stored its list");
    // Both rounds share store_ and state_, so each uses a file of its own. With a single name, the
    // list cached in the first round would answer the second one.
    const std::string path = write(invalidated ? "b.lua" : "a.lua", "W = 1\n");
    std::atomic<int> analyses{0};
    std::promise<void> entered;
    std::promise<void> go_on;
    // A shared future is needed because in the invalidated round both threads run the slow
    // analysis and wait on the same signal.
    std::shared_future<void> go_on_future = go_on.get_future().share();
    const DiscoveryAnalysis slow = [&](const StoreRef& store, std::string_view file, const DeferredHarvest& harvest) {
      append_to_collect_slot(N("T"));
      // A promise can be set once and throws on a second attempt, so just the first analysis to
      // arrive reports that it has entered.
      if (analyses.fetch_add(1) == 0) entered.set_value();
      go_on_future.wait();
      auto done = analyze_file_for_deferred(store, file, harvest);
      if (invalidated) state_->invalidate_file(path);
      return done;
    };
    auto first = std::async(std::launch::async, [&] { return analyze_and_harvest_with(store_, path, slow); });
    // The second thread may start only when the first is known to be inside its analysis. Started
    // earlier, it could take the claim itself and the roles would be swapped.
    ASSERT_EQ(entered.get_future().wait_for(10s), std::future_status::ready);
    std::atomic<bool> second_returned{false};
    auto second = std::async(std::launch::async, [&] {
      auto keys = analyze_and_harvest_with(store_, path, slow);
      second_returned = true;
      return keys;
    });
    // Gives the second thread time to return wrongly. If it is slow to start, the check still
    // passes, so a busy machine cannot make the test fail at this point.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(second_returned.load()) << "the second thread did not wait";
    // Releases the first analysis. In the invalidated round the signal is already set when the
    // second analysis reaches it, so that one does not block.
    go_on.set_value();
    ASSERT_EQ(first.wait_for(10s), std::future_status::ready);
    ASSERT_EQ(second.wait_for(10s), std::future_status::ready);
    const DeferredState::KeyList first_keys = first.get();
    const DeferredState::KeyList second_keys = second.get();
    EXPECT_EQ(show(*first_keys), show(Keys{N("T")}));
    if (invalidated) {
      // Nothing was stored: the waiter analyses the file itself rather than take an empty list
      // for its keys; its analysis is invalidated as well, so it stores nothing either.
      EXPECT_EQ(analyses.load(), 2);
      EXPECT_EQ(show(*second_keys), show(Keys{N("T")}));
      EXPECT_FALSE(state_->cached_file_keys(path));
    } else {
      EXPECT_EQ(analyses.load(), 1);
      // The waiter got the cached list object itself, and the count of 1 shows that it ran no
      // analysis of its own.
      EXPECT_EQ(second_keys, state_->cached_file_keys(path));
      EXPECT_EQ(show(*second_keys), show(Keys{N("T")}));
    }
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred
