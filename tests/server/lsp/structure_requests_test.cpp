// The document-structure requests through the in-process server: document symbols, folding
// ranges, semantic tokens (full and range) and on-type formatting over the document states
// (not open, pending edits, the auto-insert switch off) and bad input.
#include <gtest/gtest.h>

#include <string>

#include "harness_client.hpp"

namespace orvane::server::lsp {
namespace {

using namespace harness;

constexpr const char* kSource =
    "local M = {}\n"
    "function M.run(x)\n"
    "  if x then\n"
    "    return x\n"
    "  end\n"
    "end\n"
    "M.run(1)\n";

Json doc_params(const std::string& uri) { return {{"textDocument", {{"uri", uri}}}}; }

Json on_type_params(const std::string& uri, int line) {
  return {{"textDocument", {{"uri", uri}}},
          {"position", {{"line", line}, {"character", 0}}},
          {"ch", "\n"},
          {"options", {{"tabSize", 2}, {"insertSpaces", true}}}};
}

Json range_params(const std::string& uri, int from_line, int to_line) {
  return {{"textDocument", {{"uri", uri}}},
          {"range", {{"start", {{"line", from_line}, {"character", 0}}}, {"end", {{"line", to_line}, {"character", 0}}}}}};
}

struct OpenedSource {
  TempDir root;
  std::unique_ptr<Client> client;
  std::string uri;
  explicit OpenedSource(const std::string& text, Json capabilities = Json::object()) {
    root.write("a.lua", text);
    client = std::make_unique<Client>(std::move(capabilities), root);
    uri = root.uri("a.lua");
    client->notify("textDocument/didOpen", open_params(uri, text));
    (void)client->wait_notification("textDocument/publishDiagnostics");
  }
  ~OpenedSource() { client->shutdown(); }
};

TEST(StructureRequests, AnswerOnAnAnalysedDocument) {
  OpenedSource s(kSource);
  const Json symbols = s.client->request("textDocument/documentSymbol", doc_params(s.uri));
  ASSERT_TRUE(symbols.is_array());
  ASSERT_EQ(symbols.size(), 1u);
  EXPECT_EQ(symbols[0]["name"], "M");
  EXPECT_EQ(symbols[0]["kind"], 13);
  EXPECT_EQ(symbols[0]["children"][0]["name"], "run");
  EXPECT_EQ(symbols[0]["children"][0]["kind"], 12);
  EXPECT_EQ(symbols[0]["children"][0]["detail"], "function run(x)");
  EXPECT_EQ(symbols[0]["children"][0]["children"][0]["name"], "if x");

  const Json folds = s.client->request("textDocument/foldingRange", doc_params(s.uri));
  ASSERT_TRUE(folds.is_array());
  EXPECT_EQ(folds[0], (Json{{"startLine", 1}, {"endLine", 5}, {"endCharacter", 0}, {"kind", "region"}}));

  // `run` in the header; in the call it resolves as a member and gets none.
  const Json full = s.client->request("textDocument/semanticTokens/full", doc_params(s.uri));
  EXPECT_EQ(full["data"], (Json::array({1, 11, 3, 0, 0})));
  EXPECT_EQ(s.client->request("textDocument/semanticTokens/range", range_params(s.uri, 0, 2))["data"], full["data"]);
  EXPECT_EQ(s.client->request("textDocument/semanticTokens/range", range_params(s.uri, 2, 7))["data"], Json::array());

  // Enter after `then` on line 2 of an edited copy: the answer is an edit, the document is unchanged.
  s.client->notify("textDocument/didChange", change_params(s.uri, 4, 0, 5, ""));
  const Json edits = s.client->request("textDocument/onTypeFormatting", on_type_params(s.uri, 3));
  ASSERT_TRUE(edits.is_array()) << edits.dump();
  EXPECT_EQ(edits[0]["newText"], "  end\n");
}

TEST(StructureRequests, PendingEditsAndBadInput) {
  OpenedSource s(kSource);
  // A fresh edit waits for its quiet period: tokens answer null, folding follows the new text,
  // symbols answer from the last analysis.
  s.client->notify("textDocument/didChange", change_params(s.uri, 6, 0, 8, "do\n  x()\nend"));
  EXPECT_TRUE(s.client->request("textDocument/semanticTokens/full", doc_params(s.uri)).is_null());
  EXPECT_TRUE(s.client->request("textDocument/semanticTokens/range", range_params(s.uri, 0, 3)).is_null());
  const Json folds = s.client->request("textDocument/foldingRange", doc_params(s.uri));
  ASSERT_TRUE(folds.is_array());
  EXPECT_EQ(folds.back()["startLine"], 6);
  EXPECT_EQ(s.client->request("textDocument/documentSymbol", doc_params(s.uri)).size(), 1u);

  const std::string other = s.root.uri("closed.lua");
  for (const char* method : {"textDocument/documentSymbol", "textDocument/foldingRange", "textDocument/semanticTokens/full"}) {
    EXPECT_TRUE(s.client->request(method, doc_params(other)).is_null()) << method;
    // Params that do not decode are refused with an error, not answered with null.
    EXPECT_TRUE(s.client->request(method, Json::array({1})).contains("error")) << method;
  }
  EXPECT_TRUE(s.client->request("textDocument/onTypeFormatting", on_type_params(other, 1)).is_null());
  EXPECT_TRUE(s.client->request("textDocument/onTypeFormatting", on_type_params(s.uri, 0)).is_null());
  EXPECT_TRUE(s.client->request("textDocument/onTypeFormatting", on_type_params(s.uri, 500)).is_null());
  EXPECT_TRUE(s.client->request("textDocument/semanticTokens/range", doc_params(s.uri)).contains("error"));

  // Once analysed, a range past the end is clamped and a reversed one is empty.
  for (int tries = 0; tries < 200; ++tries) {
    if (!s.client->request("textDocument/semanticTokens/full", doc_params(s.uri)).is_null()) break;
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(s.client->request("textDocument/semanticTokens/range", range_params(s.uri, 0, 9000))["data"].size(), 5u);
  EXPECT_EQ(s.client->request("textDocument/semanticTokens/range", range_params(s.uri, 5, 1))["data"], Json::array());

  // A cancel right after a request: the answer still comes and the server keeps serving.
  s.client->notify_request(RequestId(900), "textDocument/documentSymbol", doc_params(s.uri));
  s.client->notify("$/cancelRequest", {{"id", 900}});
  EXPECT_TRUE(s.client->wait_response(RequestId(900)).is_array());
  EXPECT_TRUE(s.client->request("textDocument/foldingRange", doc_params(s.uri)).is_array());
}

TEST(StructureRequests, AutoInsertEndSwitchedOff) {
  TempDir root;
  root.write(".orvanerc.json", R"({"editor": {"autoInsertEnd": false}})");
  root.write("a.lua", "if x then\n\n");
  Client client(Json::object(), root);
  client.notify("textDocument/didOpen", open_params(root.uri("a.lua"), "if x then\n\n"));
  (void)client.wait_notification("textDocument/publishDiagnostics");
  EXPECT_TRUE(client.request("textDocument/onTypeFormatting", on_type_params(root.uri("a.lua"), 1)).is_null());
  client.shutdown();
}

}  // namespace
}  // namespace orvane::server::lsp
