// Edits through the running server on a small workspace: which edits rebuild the workspace
// globals, which only refresh their display texts, and which re-analyse a cross-file reader.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "server/lsp/harness_client.hpp"
#include "server/lsp/main_loop/state.hpp"

namespace orvane::server::lsp {
namespace {

using namespace harness;

// What the seams saw, written from the loop and the background threads alike.
struct Record {
  // Guards all the fields below. The tests read them through read() and analyses_of(), which take
  // the lock themselves, so neither may be called with it held.
  std::mutex mutex;
  // The key is the bare file name, so two files of the same name in different folders would share
  // one count.
  std::map<std::string, int> analyses;  // by file name
  std::map<std::string, std::shared_ptr<const DocumentAnalysis>> last_analysis;
  std::map<std::string, workspace::StoreRef> last_store;
  // Counts calls to build_workspace_globals on the watched upkeep. The tests compare it with an
  // earlier reading, since starting the server and opening documents may build too.
  int globals_builds = 0;
  int refresh_spawns = 0;
  int refresh_applies = 0;
  // After the last adopted refresh: the current layer and which open documents point at it.
  workspace::StoreRef layer_after_refresh;
  // Filled afresh at each adopted refresh, so it describes the documents open at that moment and
  // no earlier ones.
  std::map<std::string, bool> rebased;

  // Returns a copy made under the lock. Callers can therefore index a returned map with [] at
  // leisure: a missing name adds an empty entry to the copy and leaves the record as it is.
  template <class T>
  T read(T Record::*member) {
    std::lock_guard lock(mutex);
    return this->*member;
  }
  // A name that was never analysed gives 0, because operator[] creates the missing count.
  int analyses_of(const std::string& name) {
    std::lock_guard lock(mutex);
    return analyses[name];
  }
};

// Passes each analysis to the real analyzer and notes its result and the layer it was given. The
// result is handed on unchanged, so the server behaves as it would without the recording.
class RecordingAnalyzer final : public DocumentAnalyzer {
 public:
  RecordingAnalyzer(std::shared_ptr<const DocumentAnalyzer> inner, std::shared_ptr<Record> record)
      : inner_(std::move(inner)), record_(std::move(record)) {}
  std::shared_ptr<const DocumentAnalysis> analyze(const std::filesystem::path& path, const std::string& text,
                                                  const workspace::ConfigView* config, const workspace::StoreRef& store,
                                                  const AnalysisPlugins& plugins) const override {
    auto out = inner_->analyze(path, text, config, store, plugins);
    // Locked only once the analysis is done, so a long analysis holds up neither the tests'
    // readings nor another thread's recording.
    std::lock_guard lock(record_->mutex);
    const std::string name = path.filename().string();
    ++record_->analyses[name];
    record_->last_analysis[name] = out;
    record_->last_store[name] = store;
    return out;
  }

 private:
  std::shared_ptr<const DocumentAnalyzer> inner_;
  std::shared_ptr<Record> record_;
};

// Wraps the real upkeep. Adopted refreshes, started refreshes and builds of the globals are
// recorded; the other overrides pass straight through, and are there because the server now calls
// this object in place of the real one.
class RecordingUpkeep final : public WorkspaceUpkeep {
 public:
  RecordingUpkeep(std::shared_ptr<const WorkspaceUpkeep> inner, std::shared_ptr<Record> record)
      : inner_(std::move(inner)), record_(std::move(record)) {}

  void apply_display_refresh(DisplayRefreshResult result, OpenDocuments& documents, ServerState& state,
                             const ClientFlags& flags) const override {
    inner_->apply_display_refresh(std::move(result), documents, state, flags);
    // Recorded after the inner call, when the state already holds the adopted layer and the
    // documents have been moved to it. Before the call both would still show the old layer.
    std::lock_guard lock(record_->mutex);
    ++record_->refresh_applies;
    record_->layer_after_refresh = state.workspace_globals;
    record_->rebased.clear();
    for (const auto& [uri, document] : documents) {
      // The optional is dereferenced unchecked, so documents opened in these scenarios must have
      // file URIs.
      const std::string name = std::filesystem::path(*uri_to_file_path(uri)).filename().string();
      // True only for a document that has an analysis whose file record holds the state's current
      // layer. One left on the earlier layer, or not analysed yet, gives false.
      record_->rebased[name] = document.analysis && document.analysis->file->shared == state.workspace_globals;
    }
  }
  void spawn_display_refresh(ServerState& state, platform::Sender<DisplayRefreshResult> results,
                             platform::Sender<std::monostate> wake) const override {
    {
      // Counted before the work is handed on, so a test that sees a refresh applied also sees it
      // started. The inner block frees the lock before the real spawn runs.
      std::lock_guard lock(record_->mutex);
      ++record_->refresh_spawns;
    }
    inner_->spawn_display_refresh(state, std::move(results), std::move(wake));
  }
  void collect_open_document_references(const OpenDocuments& documents, ServerState& state) const override {
    inner_->collect_open_document_references(documents, state);
  }
  void spawn_crossfile_check(ServerState& state, platform::Sender<CrossFileResult> results,
                             platform::Sender<std::monostate> wake) const override {
    inner_->spawn_crossfile_check(state, std::move(results), std::move(wake));
  }
  bool apply_crossfile_result(ServerState& state, CrossFileResult result) const override {
    return inner_->apply_crossfile_result(state, std::move(result));
  }
  void apply_warm_crossfile(ServerState& state, std::any data) const override {
    inner_->apply_warm_crossfile(state, std::move(data));
  }
  std::set<std::string> affected_names(const ServerState& state, std::set<std::string> changed) const override {
    return inner_->affected_names(state, std::move(changed));
  }
  std::shared_ptr<const workspace::PreResolvedGlobals> build_workspace_globals(const ServerState& state) const override {
    {
      // The lock covers the count alone and is gone before the build starts, so the build does not
      // block other recordings.
      std::lock_guard lock(record_->mutex);
      ++record_->globals_builds;
    }
    return inner_->build_workspace_globals(state);
  }
  IndexUpdate update_open_file(ServerState& state, const std::filesystem::path& path,
                               const DocumentAnalysis& analysis) const override {
    return inner_->update_open_file(state, path, analysis);
  }

 private:
  std::shared_ptr<const WorkspaceUpkeep> inner_;
  std::shared_ptr<Record> record_;
};

// Runs the real warm-up with another analyzer put into its snapshot. Without this, background
// analyses would raise the counts at unpredictable moments and the exact comparisons in the tests
// would not hold.
class UnwatchedWarmRunner final : public WarmRunner {
 public:
  UnwatchedWarmRunner(std::shared_ptr<const WarmRunner> inner, std::shared_ptr<const DocumentAnalyzer> analyzer)
      : inner_(std::move(inner)), analyzer_(std::move(analyzer)) {}
  WarmResult run(const WarmSnapshot& snapshot) const override {
    // Warm analyses go through the unwatched analyzer: only the loop's own ones are counted.
    WarmSnapshot unwatched = snapshot;
    // The snapshot arrives const, so the analyzer is swapped in a copy; the other settings go
    // along as they were.
    unwatched.analyzer = analyzer_;
    return inner_->run(unwatched);
  }

 private:
  std::shared_ptr<const WarmRunner> inner_;
  std::shared_ptr<const DocumentAnalyzer> analyzer_;
};

// The real services, watched; warm-ups analyse unwatched, so every counted analysis is one the
// loop asked for.
StartOptions recording_services(const std::shared_ptr<Record>& record) {
  // The recording analyzer and the warm runner share one real analyzer: the first wraps it, the
  // second receives it bare.
  StartOptions options;
  auto services = default_services();
  options.services.analyzer = std::make_shared<RecordingAnalyzer>(services.analyzer, record);
  options.services.upkeep = std::make_shared<RecordingUpkeep>(services.upkeep, record);
  options.services.warm_runner =
      std::make_shared<UnwatchedWarmRunner>(services.warm_runner, services.analyzer);
  return options;
}

// Polls until done() holds and returns false after about 20 seconds, so a refresh that never comes
// fails the test instead of hanging it. The condition is tried before the deadline is looked at,
// so one already true returns at once.
template <class Done>
bool wait_until(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// URIs other than `edited` published within a short window after the loop caught up.
std::vector<std::string> others_published_soon(Client& client, const std::string& edited) {
  // Lets the loop finish the edit before the window opens. An empty result means nothing else was
  // published up to the end of that window, so a much later publish would go unseen.
  client.wait_for_loop();
  std::vector<std::string> out;
  for (auto& m : client.drain_for(400ms)) {
    if (auto* n = std::get_if<Notification>(&m);
        n && n->method == "textDocument/publishDiagnostics" && n->params["uri"] != edited) {
      out.push_back(n->params["uri"].get<std::string>());
    }
  }
  return out;
}

TEST(WorkspaceIndexScenarios, BodyEditRebuildsNothingWhileADeclarationEditDoes) {
  TempDir root;
  // The edits below address this text by column, end exclusive: "Greet" is 9 to 14 and the "1" is
  // 24 to 25. Changing the text means changing those numbers.
  const std::string lib_text = "function Greet() return 1 end\n";
  root.write("lib.lua", lib_text);
  root.write("user.lua", "Greet()\n");
  root.write("other.lua", "local x = 1\nreturn x\n");
  auto record = std::make_shared<Record>();
  Client client(Json::object(), root, "test-client", recording_services(record));
  const std::string lib = root.uri("lib.lua");
  const std::string user = root.uri("user.lua");
  client.notify("textDocument/didOpen", open_params(lib, lib_text));
  EXPECT_EQ(next_messages(client, lib), std::vector<std::string>{"implicit global creation 'Greet'"});
  client.notify("textDocument/didOpen", open_params(user, "Greet()\n"));
  EXPECT_TRUE(next_messages(client, user).empty());
  client.wait_for_loop();

  // Readings taken after both documents have settled. The checks below compare with these instead
  // of fixed numbers, which would depend on how the server started.
  const int builds = record->read(&Record::globals_builds);
  const int user_analyses = record->analyses_of("user.lua");
  // The layer lib.lua was last analysed with; keeping it here allows the later checks to tell
  // reuse from replacement.
  const workspace::StoreRef layer = record->read(&Record::last_store)["lib.lua"];
  ASSERT_TRUE(layer);

  // `return 1` becomes `return 2`: the edited document alone is analysed again, on the same layer.
  client.notify("textDocument/didChange", change_params(lib, 0, 24, 25, "2"));
  EXPECT_TRUE(next_messages(client, lib).empty());
  EXPECT_EQ(others_published_soon(client, lib), std::vector<std::string>{});
  EXPECT_EQ(record->read(&Record::globals_builds), builds);
  EXPECT_EQ(record->analyses_of("user.lua"), user_analyses);
  // other.lua is never opened, so the loop has no reason to analyse it, and a warm-up's analysis
  // would not be counted.
  EXPECT_EQ(record->analyses_of("other.lua"), 0);
  EXPECT_EQ(record->read(&Record::last_store)["lib.lua"], layer);

  // The same document renames its function: the layer is rebuilt and the caller learns of it.
  client.notify("textDocument/didChange", change_params(lib, 0, 9, 14, "Hello"));
  // The edit was made in lib.lua, yet the message arrives for user.lua, which still calls the old
  // name.
  EXPECT_EQ(next_messages(client, user), std::vector<std::string>{"undefined global 'Greet'"});
  // Asks for more builds, not for exactly one, so the test does not depend on how many the rename
  // takes.
  EXPECT_GT(record->read(&Record::globals_builds), builds);
  EXPECT_NE(record->read(&Record::last_store)["user.lua"], layer);
  client.shutdown();
}

// The description of class `Point` in a layer, if the layer knows the class.
std::optional<std::string> point_description(const workspace::StoreRef& layer) {
  // A missing layer and a layer without the class both give nullopt, so a test comparing with a
  // text fails cleanly in either case.
  if (!layer) return std::nullopt;
  auto found = layer->classes.find("Point");
  if (found == layer->classes.end()) return std::nullopt;
  // The class entry does not hold the description itself: it gives a position, which is looked up
  // in the same layer's tables.
  return layer->tables.get(found->second.position()).description;
}

TEST(WorkspaceIndexScenarios, DescriptionEditRefreshesTheLayerWithoutReanalysingReaders) {
  TempDir root;
  // In the first line "point" takes columns 5 to 10, after the three dashes, the "A" and a space.
  // The edit below relies on that, and leaves the class name "Point" alone.
  const std::string lib_text = "---A point.\n---@class Point\nlocal Point = {}\nreturn Point\n";
  const std::string user_text = "---@type Point\nlocal p = nil\nreturn p\n";
  root.write("lib.lua", lib_text);
  root.write("user.lua", user_text);
  root.write("other.lua", "local x = 1\nreturn x\n");
  auto record = std::make_shared<Record>();
  Client client(Json::object(), root, "test-client", recording_services(record));
  const std::string lib = root.uri("lib.lua");
  const std::string user = root.uri("user.lua");
  client.notify("textDocument/didOpen", open_params(lib, lib_text));
  (void)next_messages(client, lib);
  client.notify("textDocument/didOpen", open_params(user, user_text));
  (void)next_messages(client, user);
  client.wait_for_loop();
  // user.lua names the class in its annotation, so the layer it was analysed with must know Point.
  // It serves as the old layer in the comparison below.
  const workspace::StoreRef layer = record->read(&Record::last_store)["user.lua"];
  ASSERT_TRUE(layer);
  EXPECT_EQ(point_description(layer), "A point.");
  const int user_analyses = record->analyses_of("user.lua");
  const int builds = record->read(&Record::globals_builds);

  // "point" becomes "place" in the doc comment only.
  client.notify("textDocument/didChange", change_params(lib, 0, 5, 10, "place"));
  (void)next_messages(client, lib);
  // The refresh is worked out in the background and adopted in a later turn of the loop, so the
  // publish for lib.lua does not show that it has happened.
  ASSERT_TRUE(wait_until([&] { return record->read(&Record::refresh_applies) >= 1; }));
  // The count rises while the loop is still inside the adopting turn; this lets that turn end
  // before the record is read.
  client.wait_for_loop();

  EXPECT_EQ(record->read(&Record::refresh_spawns), 1);
  const workspace::StoreRef refreshed = record->read(&Record::layer_after_refresh);
  // The refresh puts a new layer in place, and the one taken before the edit is still held here
  // for comparison.
  EXPECT_NE(refreshed, layer);
  EXPECT_EQ(point_description(refreshed), "A place.");
  // The reader now points at the refreshed layer through a re-based record, not a new analysis.
  EXPECT_TRUE(record->read(&Record::rebased)["user.lua"]);
  // An equal count is what separates re-basing from analysing again, since both would leave the
  // reader on the new layer.
  EXPECT_EQ(record->analyses_of("user.lua"), user_analyses);
  // The main loop built nothing itself; the refresh thread did.
  EXPECT_EQ(record->read(&Record::globals_builds), builds);
  client.shutdown();
}

TEST(WorkspaceIndexScenarios, ReaderOfAClosedFilesFieldFollowsItsChangesOnDisk) {
  TempDir root;
  root.write("defs.lua", "Shared = {}\n");
  root.write("writer.lua", "Shared.count = 5\n");
  // Calling n turns the field's type into something a test can see: a number gives an error, a
  // function gives none.
  const std::string reader_text = "local n = Shared.count\nn()\n";
  const std::string other_text = "local x = 1\nreturn x\n";
  root.write("reader.lua", reader_text);
  root.write("other.lua", other_text);
  auto record = std::make_shared<Record>();
  Client client(Json::object(), root, "test-client", recording_services(record));
  const std::string reader = root.uri("reader.lua");
  const std::string other = root.uri("other.lua");
  // Opened so that the loop does analyse it once; its count must then stand still while the writer
  // changes.
  client.notify("textDocument/didOpen", open_params(other, other_text));
  EXPECT_TRUE(next_messages(client, other).empty());
  client.notify("textDocument/didOpen", open_params(reader, reader_text));
  const std::vector<std::string> number_call{"cannot call a value of type 'number'"};
  EXPECT_EQ(next_messages(client, reader), number_call);
  client.wait_for_loop();
  {
    auto analysis = record->read(&Record::last_analysis)["reader.lua"];
    ASSERT_TRUE(analysis);
    // The list names the file that sets the field and not defs.lua, which creates the table. This
    // dependency is what leads from a change of writer.lua to its reader.
    EXPECT_EQ(analysis->files_read, std::vector<std::string>{(root.path / "writer.lua").string()});
  }
  const int other_analyses = record->analyses_of("other.lua");
  const int reader_analyses = record->analyses_of("reader.lua");
  const int builds = record->read(&Record::globals_builds);

  // A body change of the writer: its facts are dropped and only its reader goes again.
  root.write("writer.lua", "Shared.count = 5\nlocal note = 1\n");
  // The new text is on disk before the event goes out, because writer.lua is not open and the
  // server has to read it from there.
  client.notify("workspace/didChangeWatchedFiles", watched_changes({root.uri("writer.lua")}));
  // The message is the same as before, as the field is still 5. Its arrival shows that reader.lua
  // was published again.
  EXPECT_EQ(next_messages(client, reader), number_call);
  client.wait_for_loop();
  // Exactly one more: a second analysis for the same event would be wasted work and fails here.
  EXPECT_EQ(record->analyses_of("reader.lua"), reader_analyses + 1);
  EXPECT_EQ(record->analyses_of("other.lua"), other_analyses);
  // The added local is no part of what the file offers to others, so the layer can stay.
  EXPECT_EQ(record->read(&Record::globals_builds), builds);

  // The field becomes a function: the layer is rebuilt and the reader sees the new type.
  root.write("writer.lua", "Shared.count = function() end\n");
  client.notify("workspace/didChangeWatchedFiles", watched_changes({root.uri("writer.lua")}));
  // A publish with an empty list: calling a function is fine, so the earlier error is withdrawn.
  EXPECT_EQ(next_messages(client, reader), std::vector<std::string>{});
  EXPECT_GT(record->read(&Record::globals_builds), builds);
  client.shutdown();
}

}  // namespace
}  // namespace orvane::server::lsp
