// `textDocument/codeAction` through the server: the published diagnostics come back as
// fixes; documents whose text is not the analysed one answer null.
#include <gtest/gtest.h>

#include "server/lsp/harness_client.hpp"

namespace orvane::server::lsp {
namespace {

using namespace harness;

Json code_action_params(const std::string& uri, const Json& diagnostics, Json range = nullptr) {
  if (range.is_null()) range = {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}};
  return {{"textDocument", {{"uri", uri}}}, {"range", range}, {"context", {{"diagnostics", diagnostics}}}};
}

Json published_for(Client& client, const std::string& uri) {
  while (true) {
    Json p = client.wait_notification("textDocument/publishDiagnostics");
    if (p["uri"] == uri) return p["diagnostics"];
  }
}

std::vector<std::string> action_titles(const Json& actions) {
  std::vector<std::string> out;
  for (const auto& a : actions) out.push_back(a["title"]);
  return out;
}

TEST(CodeActionRequest, PublishedDiagnosticsComeBackAsFixes) {
  TempDir root;
  Client client(Json::object(), root);
  const std::string uri = root.uri("a.lua");
  client.notify("textDocument/didOpen", open_params(uri, "local count = 0\n"));
  const Json published = published_for(client, uri);
  ASSERT_EQ(published.size(), 1u);
  const Json actions = client.request("textDocument/codeAction", code_action_params(uri, published));
  EXPECT_EQ(action_titles(actions),
            (std::vector<std::string>{"Prefix with `_`", "Disable `unused-local` on this line",
                                      "Disable `unused-local` for this line (above)",
                                      "Disable `unused-local` for this file"}));
  EXPECT_EQ(actions[0]["edit"]["changes"][uri][0]["newText"], "_");
  // The `only` filter and the trigger kind change nothing.
  Json filtered = code_action_params(uri, published);
  filtered["context"]["only"] = Json::array({"refactor"});
  filtered["context"]["triggerKind"] = 2;
  EXPECT_EQ(client.request("textDocument/codeAction", filtered), actions);
  client.shutdown();
}

TEST(CodeActionRequest, NullWhenTheTextIsNotTheAnalysedOne) {
  TempDir root;
  Client client({{"general", {{"positionEncodings", {"utf-8"}}}}}, root);
  const std::string uri = root.uri("a.lua");
  client.notify("textDocument/didOpen", open_params(uri, "local alpha = \"\xC3\xA9\"\n"));
  const Json published = published_for(client, uri);

  // Not open at all, or no URI.
  EXPECT_TRUE(client.request("textDocument/codeAction", code_action_params(root.uri("b.lua"), published)).is_null());
  EXPECT_TRUE(client.request("textDocument/codeAction", Json{{"range", nullptr}}).contains("error"));

  // Edits not yet analysed: the actions would land in the wrong place of the newer text. A
  // cancel right after the request changes nothing: the answer still comes.
  client.notify("textDocument/didChange", change_params(uri, 0, 0, 0, "\n"));
  client.notify_request(RequestId(7), "textDocument/codeAction", code_action_params(uri, published));
  client.notify("$/cancelRequest", {{"id", 7}});
  EXPECT_TRUE(client.wait_response(RequestId(7)).is_null());
  // The diagnostics of the edited text: `alpha` moved down a line.
  while (published_for(client, uri)[0]["range"]["start"]["line"] != 1) {
  }
  const Json analysed = client.request("textDocument/codeAction", code_action_params(uri, published));
  EXPECT_TRUE(analysed.is_array()) << analysed.dump();

  // An edit inside the two bytes of "é" fails: the document no longer has a known text.
  client.notify("textDocument/didChange", change_params(uri, 1, 16, 16, "x"));
  (void)published_for(client, uri);
  EXPECT_TRUE(client.request("textDocument/codeAction", code_action_params(uri, published)).is_null());
  client.shutdown();
}

// The configuration fix edits the `.orvanerc.json` of the document's root: the open copy's
// text when the editor has it open, else the file's; none when there is no file.
TEST(CodeActionRequest, ConfigurationFixReadsTheRootsFile) {
  TempDir root;
  root.write(".orvanerc.json", "{}");
  Client client(Json::object(), root);
  const std::string uri = root.uri("a.lua");
  const std::string config_uri = root.uri(".orvanerc.json");
  client.notify("textDocument/didOpen", open_params(uri, "Foo()\n"));
  const Json published = published_for(client, uri);
  Json foo;
  for (const auto& d : published)
    if (d["message"] == "undefined global 'Foo'") foo = d;
  ASSERT_FALSE(foo.is_null()) << published.dump();
  const auto config_edits = [&] {
    const Json actions = client.request("textDocument/codeAction", code_action_params(uri, Json::array({foo})));
    for (const auto& a : actions)
      if (a["title"] == "Add `Foo` to allowed read globals in `.orvanerc.json`") return a["edit"]["changes"];
    return Json();
  };
  EXPECT_EQ(config_edits(),
            (Json{{config_uri, Json::array({{{"range", {{"start", {{"line", 0}, {"character", 1}}},
                                                        {"end", {{"line", 0}, {"character", 1}}}}},
                                             {"newText", "\"globals\": { \"read\": [\"Foo\"] }"}}})}}));
  // Open, the editor's copy decides: it already allows the name.
  client.notify("textDocument/didOpen",
                open_params(config_uri, "{ \"globals\": { \"read\": [\"Foo\"] } }", "json"));
  EXPECT_TRUE(config_edits().is_null());
  // The JSON document itself gets no Lua fixes or `---@diagnostic` comments.
  EXPECT_EQ(client.request("textDocument/codeAction", code_action_params(config_uri, Json::array({foo}))),
            Json::array());
  client.notify("textDocument/didClose", {{"textDocument", {{"uri", config_uri}}}});
  // Gone from disk: no configuration fix, the rest stays.
  std::filesystem::remove(root.path / ".orvanerc.json");
  EXPECT_TRUE(config_edits().is_null());
  client.shutdown();
}

}  // namespace
}  // namespace orvane::server::lsp
