// Find-references across the workspace through the running server: the order of the answer,
// the disk results kept between requests and dropped by the notifications that outdate them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/analysis/support/test_store_builder.hpp"
#include "server/lsp/handlers/references_cache.hpp"
#include "server/lsp/handlers/workspace_references.hpp"
#include "server/lsp/harness_client.hpp"
#include "syntax/parser.hpp"
#include "workspace/analysis/file_analysis.hpp"
#include "workspace/config/config_source.hpp"
#include "workspace/failure_isolation.hpp"

namespace orvane::server::lsp {
namespace {

using namespace harness;
namespace queries = engine::analysis::queries;

// No own watcher: files change on disk without the server hearing of it unless told.
Json registering_client() { return {{"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}}}; }

Json references_params(const std::string& uri, int line, int character, bool include_declaration = true) {
  return {{"textDocument", {{"uri", uri}}},
          {"position", {{"line", line}, {"character", character}}},
          {"context", {{"includeDeclaration", include_declaration}}}};
}

// The file name of each location, in answer order.
std::vector<std::string> files_of(const Json& answer) {
  std::vector<std::string> out;
  if (!answer.is_array()) return out;
  for (const auto& location : answer) {
    out.push_back(fs::path(*uri_to_file_path(location["uri"].get<std::string>())).filename().string());
  }
  return out;
}

void wait_published(Client& client, const std::string& uri) { (void)next_messages(client, uri); }

class WorkspaceReferencesSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    root.write("a.lua", "SharedCounter = 0\nfunction Bump() SharedCounter = SharedCounter + 1 end\n"
                        "local function show()\n  local hidden = 1\n  print(hidden)\nend\n");
    root.write("b.lua", "print(SharedCounter)\n");
    root.write("c.lua", "local n = SharedCounter\nhidden = 2\n");
    // Holds the name only inside a longer identifier.
    root.write("d.lua", "local SharedCounterTotal = 1\n");
    client.emplace(registering_client(), root);
    client->notify("textDocument/didOpen", open_params(root.uri("a.lua"), read("a.lua")));
    client->notify("textDocument/didOpen", open_params(root.uri("b.lua"), read("b.lua")));
    wait_published(*client, root.uri("a.lua"));
    wait_published(*client, root.uri("b.lua"));
  }
  void TearDown() override { client->shutdown(); }
  std::string read(const std::string& name) {
    std::ifstream in(root.path / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  Json shared_counter() { return client->request("textDocument/references", references_params(root.uri("a.lua"), 0, 3)); }

  TempDir root;
  std::optional<Client> client;
};

using Files = std::vector<std::string>;

TEST_F(WorkspaceReferencesSearch, RequestDocumentThenOpenDocumentsThenClosedFiles) {
  EXPECT_EQ(files_of(shared_counter()), (Files{"a.lua", "a.lua", "a.lua", "b.lua", "c.lua"}));
  // Without the declaration the assignments still count: only the declaration goes.
  Json without = client->request("textDocument/references", references_params(root.uri("a.lua"), 0, 3, false));
  EXPECT_LT(files_of(without).size(), 5u);
  EXPECT_EQ(files_of(without).back(), "c.lua");
}

TEST_F(WorkspaceReferencesSearch, LocalIsSearchedInItsDocumentOnly) {
  // c.lua assigns a global of the same name; the local's references stay in a.lua.
  EXPECT_EQ(files_of(client->request("textDocument/references", references_params(root.uri("a.lua"), 3, 9))),
            (Files{"a.lua", "a.lua"}));
}

TEST_F(WorkspaceReferencesSearch, SecondSearchTakesClosedFilesFromTheCache) {
  ASSERT_EQ(files_of(shared_counter()), (Files{"a.lua", "a.lua", "a.lua", "b.lua", "c.lua"}));
  // Removed behind the server's back: only a read of the disk would notice.
  fs::remove(root.path / "c.lua");
  EXPECT_EQ(files_of(shared_counter()), (Files{"a.lua", "a.lua", "a.lua", "b.lua", "c.lua"}));

  // Closing a Lua document outdates the disk results; the closed document is read from disk.
  client->notify("textDocument/didClose", {{"textDocument", {{"uri", root.uri("b.lua")}}}});
  EXPECT_EQ(files_of(shared_counter()), (Files{"a.lua", "a.lua", "a.lua", "b.lua"}));

  root.write("c.lua", "local n = SharedCounter\n");
  ASSERT_EQ(files_of(shared_counter()), (Files{"a.lua", "a.lua", "a.lua", "b.lua"}));
  // So does a watched change naming a closed Lua file, here one unrelated to the name.
  client->notify("workspace/didChangeWatchedFiles", watched_changes({root.uri("d.lua")}));
  EXPECT_EQ(files_of(shared_counter()), (Files{"a.lua", "a.lua", "a.lua", "b.lua", "c.lua"}));
}

TEST_F(WorkspaceReferencesSearch, AGenerationMoveDropsTheKeptResults) {
  ASSERT_EQ(files_of(shared_counter()), (Files{"a.lua", "a.lua", "a.lua", "b.lua", "c.lua"}));
  fs::remove(root.path / "c.lua");
  // The open b.lua declares a new global and is saved: the workspace globals are rebuilt and
  // the generation moves, with no notification about c.lua or any closed file.
  client->notify("textDocument/didChange", change_params(root.uri("b.lua"), 1, 0, 0, "AddedGlobal = 1\n"));
  root.write("b.lua", "print(SharedCounter)\nAddedGlobal = 1\n");
  client->notify("textDocument/didSave", {{"textDocument", {{"uri", root.uri("b.lua")}}}});
  wait_published(*client, root.uri("b.lua"));
  // The rebuilt globals are adopted when the background build ends.
  Files now;
  for (int attempt = 0; attempt < 500; ++attempt) {
    now = files_of(shared_counter());
    if (now.size() == 4) break;
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(now, (Files{"a.lua", "a.lua", "a.lua", "b.lua"}));
}

TEST_F(WorkspaceReferencesSearch, BadRequestsAnswerNull) {
  const struct {
    const char* label;
    Json params;
  } cases[] = {
      {"unknown document", references_params(root.uri("nowhere.lua"), 0, 3)},
      {"closed file", references_params(root.uri("c.lua"), 0, 12)},
      {"past the end", references_params(root.uri("a.lua"), 999, 999)},
      {"no position", {{"textDocument", {{"uri", root.uri("a.lua")}}}}},
      {"not an object", Json::array()},
  };
  for (const auto& c : cases) EXPECT_TRUE(client->request("textDocument/references", c.params).is_null()) << c.label;
  // Nothing of it disturbed the next real answer.
  EXPECT_EQ(files_of(shared_counter()).size(), 5u);
}

// The search called directly, over documents and a store made by hand: the cases the running
// server cannot be steered into.
class DirectReferencesSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)workspace::take_internal_errors();
    engine::analysis::testing::TestStoreBuilder b;
    b.global("SharedCounter");
    // A store record that points past the store's symbols: any analysis that reads the
    // global `Broken` stops.
    b.fields().scope0_symbols.emplace(engine::analysis::model::SymbolName::name("Broken"),
                                      engine::analysis::SymbolIndex::global(1u << 30));
    state.workspace_globals = b.build();
  }
  void TearDown() override { (void)workspace::take_internal_errors(); }

  void open(const std::string& name, const std::string& text) {
    root.write(name, text);
    auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
    auto analysis = std::make_shared<DocumentAnalysis>();
    analysis->tree = tree;
    analysis->file = std::make_shared<const engine::analysis::FileAnalysis>(workspace::run_file_analysis(
        root.path / name, state.workspace_globals, workspace::ConfigView::empty_config_set(), tree));
    OpenDocument document;
    document.text = text;
    document.analysis = std::move(analysis);
    documents[root.uri(name)] = std::move(document);
    index(name);
  }
  void closed(const std::string& name, const std::string& text) {
    root.write(name, text);
    index(name);
  }
  void index(const std::string& name) { state.globals_by_file[(root.path / name).string()] = {}; }
  std::string path(const std::string& name) const { return (root.path / name).string(); }
  std::optional<WorkspaceReferences> search(const std::string& name) {
    return find_references_across_workspace(root.uri(name), 0, 3, true, false, documents, state);
  }
  static std::vector<std::string> files(const std::vector<Location>& locations) {
    std::vector<std::string> out;
    for (const Location& l : locations) out.push_back(fs::path(*uri_to_file_path(l.uri)).filename().string());
    return out;
  }

  TempDir root;
  ServerState state;
  OpenDocuments documents;
};

TEST_F(DirectReferencesSearch, DocumentsWhoseEditOrAnalysisFailedAreUnsearched) {
  open("a.lua", "SharedCounter = 0\nprint(SharedCounter)\n");
  // Edit failed: no analysis, listed whatever its text holds; its disk copy is not read either.
  open("b.lua", "print(SharedCounter)\n");
  documents[root.uri("b.lua")].reset_after_failed_edit();
  documents[root.uri("b.lua")].text = "local unrelated = 1\n";
  // Analysis failed: listed only when its text holds the name.
  open("c.lua", "print(SharedCounter)\n");
  documents[root.uri("c.lua")].analysis.reset();
  documents[root.uri("c.lua")].analysis_failed = ANALYSIS_FAILED_SET;
  open("d.lua", "print(1)\n");
  documents[root.uri("d.lua")].analysis.reset();
  documents[root.uri("d.lua")].analysis_failed = ANALYSIS_FAILED_SET;
  closed("e.lua", "SharedCounter = SharedCounter + 1\n");

  const std::optional<WorkspaceReferences> found = search("a.lua");
  ASSERT_TRUE(found);
  EXPECT_EQ(files(found->locations), (Files{"a.lua", "a.lua", "e.lua", "e.lua"}));
  std::vector<std::string> unsearched = found->unsearched;
  std::sort(unsearched.begin(), unsearched.end());
  EXPECT_EQ(unsearched, (std::vector<std::string>{path("b.lua"), path("c.lua")}));
  // An edit-failed request document has nothing to answer from.
  EXPECT_FALSE(search("b.lua"));
  EXPECT_FALSE(answer_references(root.uri("b.lua"), 0, 3, true, false, documents, state));
}

TEST_F(DirectReferencesSearch, AClosedFileWhoseAnalysisFailsIsUnsearchedAndReportedOnce) {
  open("a.lua", "SharedCounter = 0\n");
  closed("broken.lua", "print(Broken, SharedCounter)\n");
  closed("fine.lua", "print(SharedCounter)\n");
  // Holds the name only inside longer words and a string: never analysed, so never failing.
  closed("word.lua", "print(Broken, SharedCounterTotal, MySharedCounter, 'x.SharedCounter2')\n");

  const std::optional<WorkspaceReferences> found = search("a.lua");
  ASSERT_TRUE(found);
  EXPECT_EQ(files(found->locations), (Files{"a.lua", "fine.lua"}));
  EXPECT_EQ(found->unsearched, (std::vector<std::string>{path("broken.lua")}));
  const std::vector<workspace::InternalErrorReport> reports = workspace::take_internal_errors();
  ASSERT_EQ(reports.size(), 1u) << "one report, for the failing file alone";
  EXPECT_EQ(reports.front().file, root.path / "broken.lua");
  EXPECT_EQ(reports.front().phase, workspace::IsolationPhase::analyzing());
  // The failure is kept with the disk results: the second answer reads nothing and reports nothing.
  fs::remove(root.path / "fine.lua");
  const std::optional<WorkspaceReferences> again = search("a.lua");
  ASSERT_TRUE(again);
  EXPECT_EQ(files(again->locations), (Files{"a.lua", "fine.lua"}));
  EXPECT_EQ(again->unsearched, found->unsearched);
  EXPECT_TRUE(workspace::take_internal_errors().empty());
  // A generation move drops them: the file gone from disk is no longer found.
  state.bump_generation();
  const std::optional<WorkspaceReferences> moved = search("a.lua");
  ASSERT_TRUE(moved);
  EXPECT_EQ(files(moved->locations), (Files{"a.lua"}));
}

TEST_F(DirectReferencesSearch, AFileLevelLocalIsSearchedInItsDocumentOnly) {
  open("l.lua", "local SharedCounter = 1\nprint(SharedCounter)\n");
  closed("e.lua", "SharedCounter = SharedCounter + 1\n");
  for (const bool for_rename : {false, true}) {
    const std::optional<WorkspaceReferences> found =
        find_references_across_workspace(root.uri("l.lua"), 0, 8, true, for_rename, documents, state);
    ASSERT_TRUE(found) << for_rename;
    EXPECT_EQ(files(found->locations), (Files{"l.lua", "l.lua"})) << "the global of e.lua is another symbol";
    EXPECT_TRUE(found->unsearched.empty());
  }
}

ReferenceKey global_key(std::uint64_t position, bool for_rename = false) {
  return {queries::ReferenceTarget::symbol(engine::analysis::SymbolIndex::global(position), "name"), false, for_rename};
}

TEST(ReferencesCache, KeepsEntriesWhileTheGenerationStaysAndBoundsItsSize) {
  ReferencesCache cache;
  KeyReferences one;
  one.unsearched = {"/w/x.lua"};
  cache.insert(global_key(1), one, 0);
  ASSERT_NE(cache.get(global_key(1), 0), nullptr);
  EXPECT_EQ(cache.get(global_key(1), 0)->unsearched, one.unsearched);
  // The flags are part of the key.
  EXPECT_EQ(cache.get(global_key(1, true), 0), nullptr);
  // A moved generation empties the map.
  EXPECT_EQ(cache.get(global_key(1), 1), nullptr);
  EXPECT_EQ(cache.size(), 0u);

  for (std::uint64_t i = 0; i < kMaxCachedReferenceKeys; ++i) cache.insert(global_key(i), {}, 1);
  EXPECT_EQ(cache.size(), kMaxCachedReferenceKeys);
  // A full map is emptied before the next insert.
  cache.insert(global_key(kMaxCachedReferenceKeys), {}, 1);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.get(global_key(0), 1), nullptr);
}

}  // namespace
}  // namespace orvane::server::lsp
