// Find-references across the workspace through the running server: the order of the answer,
// the disk results kept between requests and dropped by the notifications that outdate them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "server/lsp/handlers/references_cache.hpp"
#include "server/lsp/harness_client.hpp"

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

TEST_F(WorkspaceReferencesSearch, BadRequestsAnswerNull) {
  const struct {
    const char* label;
    Json params;
  } cases[] = {
      {"unknown document", references_params(root.uri("nowhere.lua"), 0, 3)},
      {"closed file", references_params(root.uri("c.lua"), 0, 12)},
      {"past the end", references_params(root.uri("a.lua"), 999, 999)},
  };
  for (const auto& c : cases) EXPECT_TRUE(client->request("textDocument/references", c.params).is_null()) << c.label;
  // Params that are no `ReferenceParams` are refused as such.
  for (const Json& params : {Json{{"textDocument", {{"uri", root.uri("a.lua")}}}}, Json::array()}) {
    EXPECT_TRUE(client->request("textDocument/references", params).contains("error")) << params;
  }
  // Nothing of it disturbed the next real answer.
  EXPECT_EQ(files_of(shared_counter()).size(), 5u);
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
