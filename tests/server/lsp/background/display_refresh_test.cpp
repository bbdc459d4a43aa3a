// The display refresh: adoption by base and shape, re-based analyses, and its one message.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "engine/analysis/deferred/deferred_state.hpp"
#include "server/lsp/background/display_refresh.hpp"
#include "server/lsp/main_loop/state.hpp"
#include "workspace/background/store_shape.hpp"

namespace orvane::server::lsp {
namespace display_refresh_tests {

using engine::analysis::deferred::DeferredState;

// Drives both ends of a display refresh. Spawning takes the waiting paths out of ServerState, runs
// a build and sends back an outcome with the new index, the index it was based on and the changed
// paths. Applying adopts that index if its base is still the current one and the shapes agree;
// otherwise the outcome is dropped, replaced by a rebuild, or its paths are kept for another try.
// Stores from fresh_store are empty and alike but distinct objects, so comparing pointers shows
// which one is in use.
std::shared_ptr<workspace::PreResolvedGlobals> fresh_store() {
  return std::make_shared<workspace::PreResolvedGlobals>(workspace::PreResolvedGlobals::empty());
}

// An open document analysed against `store`, reading the other files `files_read`.
OpenDocument analysed_document(const workspace::StoreRef& store, std::vector<std::string> files_read = {}) {
  static const auto analyzer = make_pipeline_analyzer();
  // The analyzer returns a pointer to a const record, so it is copied to get one whose files_read
  // can still be set.
  auto analysis = std::make_shared<DocumentAnalysis>(
      *analyzer->analyze("/ws/open.lua", "local x = 1\nreturn x\n", nullptr, store, AnalysisPlugins{}));
  analysis->files_read = std::move(files_read);
  OpenDocument document;
  document.analysis = std::move(analysis);
  return document;
}

// The main loop's state at the moment a refresh is due to report back: one current store, its
// cache already filled in, and the running flag set.
struct Fixture {
  ServerState state;
  OpenDocuments documents;
  ClientFlags flags;
  std::shared_ptr<workspace::PreResolvedGlobals> current = fresh_store();
  std::shared_ptr<DeferredState> cache;

  Fixture() {
    state.services.upkeep = make_inert_workspace_upkeep();
    // Creating the cache up front lets a test tell a cache that was carried over to the new store
    // from one made later.
    cache = current->deferred_state.get_or_create([] { return std::make_shared<DeferredState>(); });
    state.workspace_globals = current;
    state.display_refresh_running = true;
  }

  // Without an explicit base the outcome names the index now in the state, which is the case that
  // allows adoption. A null index stands for a build that failed.
  DisplayRefreshResult result(workspace::StoreRef index, std::set<std::string> changed, workspace::StoreRef base = nullptr) {
    return {DisplayRefreshOutcome{std::move(index), base ? base : state.workspace_globals, std::move(changed)}};
  }
  void apply(DisplayRefreshResult result) { apply_display_refresh(std::move(result), documents, state, flags); }
};

TEST(DisplayRefresh, AdoptedIndexKeepsTheCacheRebasesAnalysesAndMarksReaders) {
  Fixture f;
  f.documents["file:///ws/reader.lua"] = analysed_document(f.current, {"/ws/changed.lua"});
  f.documents["file:///ws/other.lua"] = analysed_document(f.current, {"/ws/unrelated.lua"});
  // Holding the old record keeps it alive after the document drops it, so the test can see that it
  // was replaced and not edited in place.
  const auto old_reader = f.documents["file:///ws/reader.lua"].analysis;
  const auto before = f.cache->invalidation_count("/ws/changed.lua");
  auto refreshed = fresh_store();

  f.apply(f.result(refreshed, {"/ws/changed.lua"}));

  EXPECT_FALSE(f.state.display_refresh_running);
  EXPECT_EQ(f.state.workspace_globals, refreshed);
  // Cached cross-file facts survive; the changed file's are dropped.
  EXPECT_EQ(refreshed->deferred_state.get(), f.cache);
  EXPECT_EQ(f.cache->invalidation_count("/ws/changed.lua"), before + 1);
  // Both analyses now refer to the new index through new records; the old record is untouched.
  for (const auto& [uri, document] : f.documents) EXPECT_EQ(document.analysis->file->shared, refreshed) << uri;
  EXPECT_NE(f.documents["file:///ws/reader.lua"].analysis, old_reader);
  EXPECT_EQ(old_reader->file->shared, f.current);
  // Only the document that read the changed file goes again, under a new generation.
  EXPECT_TRUE(f.documents["file:///ws/reader.lua"].dirty);
  EXPECT_FALSE(f.documents["file:///ws/other.lua"].dirty);
  // The plain counter and the atomic cell have to move together, here from 0 to 1. Other threads
  // can read only the atomic one without a race.
  EXPECT_EQ(f.state.generation, 1u);
  EXPECT_EQ(f.state.generation_cell->load(), 1u);
  EXPECT_TRUE(f.state.crossfile_wanted);
}

TEST(DisplayRefresh, AdoptionWithoutChangedPathsKeepsTheGeneration) {
  Fixture f;
  f.documents["file:///ws/a.lua"] = analysed_document(f.current, {"/ws/b.lua"});
  auto refreshed = fresh_store();
  f.apply(f.result(refreshed, {}));
  EXPECT_EQ(f.state.workspace_globals, refreshed);
  // a.lua did read another file, but with no changed paths there is nothing to match against its
  // files_read, so it stays clean.
  EXPECT_FALSE(f.documents["file:///ws/a.lua"].dirty);
  EXPECT_EQ(f.state.generation, 0u);
  EXPECT_TRUE(f.state.crossfile_wanted);
}

TEST(DisplayRefresh, ResultBasedOnAReplacedIndexIsDiscarded) {
  Fixture f;
  f.documents["file:///ws/a.lua"] = analysed_document(f.current, {"/ws/changed.lua"});
  const auto analysis = f.documents["file:///ws/a.lua"].analysis;
  // This store is as empty as the current one, so the discard below shows that the base is
  // compared by identity, not by content.
  auto stale_base = fresh_store();
  f.apply(f.result(fresh_store(), {"/ws/changed.lua"}, stale_base));

  EXPECT_FALSE(f.state.display_refresh_running);
  EXPECT_EQ(f.state.workspace_globals, f.current);
  EXPECT_EQ(f.documents["file:///ws/a.lua"].analysis, analysis);
  EXPECT_FALSE(f.documents["file:///ws/a.lua"].dirty);
  EXPECT_TRUE(f.state.display_refresh_paths.empty());  // the rebuild covered them
  EXPECT_FALSE(f.state.crossfile_wanted);
  EXPECT_EQ(f.state.generation, 0u);

  // A base that is gone altogether counts as replaced too.
  std::weak_ptr<const workspace::PreResolvedGlobals> gone;
  {
    // The outcome refers to its base weakly. This store's only owner ends with the block, so the
    // reference can no longer be locked.
    auto dropped = fresh_store();
    gone = dropped;
  }
  // The first apply cleared the flag; it is set again so that the check at the end proves
  // something.
  f.state.display_refresh_running = true;
  f.apply({DisplayRefreshOutcome{fresh_store(), gone, {}}});
  EXPECT_EQ(f.state.workspace_globals, f.current);
  EXPECT_FALSE(f.state.display_refresh_running);
}

TEST(DisplayRefresh, ShapeMismatchRebuildsAndMarksEveryAnalysedDocument) {
  Fixture f;
  f.flags.diagnostic_refresh = true;
  f.documents["file:///ws/a.lua"] = analysed_document(f.current);
  f.documents["file:///ws/b.lua"] = analysed_document(f.current);
  f.documents["file:///ws/notes.toc"] = OpenDocument{};  // no Lua analysis: left alone
  auto larger = fresh_store();
  larger->symbols.push(larger->symbols.get(0));
  // One extra symbol is enough to change the shape. If it were not, the store would simply be
  // adopted and the test would miss the rebuild.
  ASSERT_NE(workspace::store_shape(*larger), workspace::store_shape(*f.current));

  f.apply(f.result(larger, {"/ws/changed.lua"}));

  // The result is a third store: the offered index does not fit and the old one is out of date.
  EXPECT_NE(f.state.workspace_globals, larger);
  EXPECT_NE(f.state.workspace_globals, f.current);  // rebuilt on the main loop
  EXPECT_TRUE(f.documents["file:///ws/a.lua"].dirty);
  EXPECT_TRUE(f.documents["file:///ws/b.lua"].dirty);
  EXPECT_FALSE(f.documents["file:///ws/notes.toc"].dirty);
  EXPECT_TRUE(f.state.deferred_full_warm);
  // Two documents were marked, but the generation moves once for the whole rebuild.
  EXPECT_EQ(f.state.generation, 1u);
}

TEST(DisplayRefresh, FailedBuildKeepsItsPathsForTheNextRefresh) {
  Fixture f;
  f.state.display_refresh_paths = {"/ws/added_meanwhile.lua"};
  // The paths of the failed build are merged with the one that arrived while it ran. Overwriting
  // either set would lose changes that no index covers yet.
  f.apply(f.result(nullptr, {"/ws/a.lua", "/ws/b.lua"}));
  EXPECT_FALSE(f.state.display_refresh_running);
  EXPECT_EQ(f.state.display_refresh_paths,
            (std::set<std::string>{"/ws/a.lua", "/ws/added_meanwhile.lua", "/ws/b.lua"}));
  EXPECT_EQ(f.state.workspace_globals, f.current);
}

// Receives the one result and the one wake message of a spawned refresh.
struct Channels {
  platform::Sender<DisplayRefreshResult> results;
  platform::Receiver<DisplayRefreshResult> result_receiver;
  platform::Sender<std::monostate> wake;
  platform::Receiver<std::monostate> wake_receiver;
  Channels() {
    std::tie(results, result_receiver) = platform::channel<DisplayRefreshResult>();
    std::tie(wake, wake_receiver) = platform::channel<std::monostate>();
  }
  DisplayRefreshOutcome receive() {
    // The result is sent before the wake, so once the wake is here the result can be fetched
    // without waiting. The time limit makes a lost message fail the test instead of hanging it.
    EXPECT_TRUE(wake_receiver.recv_for(std::chrono::seconds(10)));
    auto got = result_receiver.try_recv();
    EXPECT_TRUE(got);
    // Both channels must now be empty, which proves there was one message on each and leaves them
    // ready for the next spawn.
    EXPECT_FALSE(result_receiver.try_recv());
    EXPECT_FALSE(wake_receiver.try_recv());
    return std::any_cast<DisplayRefreshOutcome>(std::move(got->payload));
  }
};

TEST(DisplayRefresh, SpawnTakesThePathsAndSendsOneResultThenOneWake) {
  ServerState state;
  auto current = fresh_store();
  auto built = fresh_store();
  state.workspace_globals = current;
  state.display_refresh_wanted = true;
  state.display_refresh_paths = {"/ws/a.lua"};
  Channels channels;
  // The outer callable sees the state and returns the job. The job then carries what it needs and
  // does not have to touch ServerState while the main loop changes it.
  spawn_display_refresh(
      state, [&](const ServerState&) -> GlobalsBuild { return [built] { return workspace::StoreRef(built); }; },
      channels.results, channels.wake);
  // Checked before anything is received: spawning itself updates the state, not the arrival of the
  // result.
  EXPECT_FALSE(state.display_refresh_wanted);
  EXPECT_TRUE(state.display_refresh_running);
  EXPECT_TRUE(state.display_refresh_paths.empty());
  auto outcome = channels.receive();
  EXPECT_EQ(outcome.index, built);
  // The weak base can be locked here because the test still owns the current store.
  EXPECT_EQ(outcome.base.lock(), current);
  EXPECT_EQ(outcome.changed_paths, std::set<std::string>{"/ws/a.lua"});

  // A build that stops still answers, without an index.
  spawn_display_refresh(
      state, [](const ServerState&) -> GlobalsBuild { return []() -> workspace::StoreRef { throw std::runtime_error("broken"); }; },
      channels.results, channels.wake);
  // The exception turns into a null index, the form that apply treats as a failed build.
  EXPECT_FALSE(channels.receive().index);
}

}  // namespace display_refresh_tests
}  // namespace orvane::server::lsp
