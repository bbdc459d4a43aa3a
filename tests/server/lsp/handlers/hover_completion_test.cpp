// Hover, type hover, completion and resolve through the running server: the Markdown block
// and its links, the document choices, and the finished completion items.
#include <gtest/gtest.h>

#include "server/lsp/harness_client.hpp"

namespace orvane::server::lsp::hover_completion_test {

using namespace harness;

constexpr const char* kPurseText =
    "---@class Wallet\n"                       // 0
    "Wallet = {}\n"                            // 1
    "---@class Purse\n"                        // 2
    "Purse = {}\n"                             // 3
    "--- Opens a purse.\n"                     // 4
    "---@param w Wallet\n"                     // 5
    "---@return Purse\n"                       // 6
    "function OpenPurse(w) return Purse end\n" // 7
    "local total = 1\n"                        // 8
    "local tally = total\n"                    // 9
    "print(ta)\n"                              // 10
    "local opened = OpenP\n";                  // 11

Json at_position(const std::string& uri, int line, int character) {
  return {{"textDocument", {{"uri", uri}}}, {"position", {{"line", line}, {"character", character}}}};
}

std::string hover_value(const Json& hover) {
  EXPECT_TRUE(hover.is_object()) << hover;
  if (!hover.is_object()) return "";
  EXPECT_FALSE(hover.contains("range"));
  EXPECT_EQ(hover["contents"]["kind"], "markdown");
  return hover["contents"]["value"].get<std::string>();
}

class HoverAndCompletion : public ::testing::Test {
 protected:
  void start(Json capabilities = Json::object(), const std::string& name = "purse.lua", StartOptions options = {}) {
    root.write(name, kPurseText);
    root.write("closed.lua", "local closed = 1\n");
    client.emplace(std::move(capabilities), root, "test-client", std::move(options));
    main = root.uri(name);
    client->notify("textDocument/didOpen", open_params(main, kPurseText));
    (void)next_messages(*client, main);
  }
  void TearDown() override {
    if (client) client->shutdown();
  }
  Json request(const std::string& method, Json params) { return client->request(method, std::move(params)); }

  TempDir root;
  std::optional<Client> client;
  std::string main;
};

TEST_F(HoverAndCompletion, HoverIsAFencedBlockWithDocsAndLinksToTheNamedTypes) {
  // A client that takes plain text only still gets Markdown.
  start({{"textDocument", {{"hover", {{"contentFormat", Json::array({"plaintext"})}}}}}});
  EXPECT_EQ(hover_value(request("textDocument/hover", at_position(main, 7, 12))),
            "```orvane-hover\n(global) function OpenPurse(w: Wallet)\n  -> Purse\n```"
            "\n---\nOpens a purse."
            "\n\n---\n\nGo to: [`Wallet`](" + main + "#L2) \u00b7 [`Purse`](" + main + "#L4)");
  // No docs and no type worth a link: the block alone.
  EXPECT_EQ(hover_value(request("textDocument/hover", at_position(main, 8, 7))),
            "```orvane-hover\n(local) total: number = 1\n```");
  // Past the last line, and past every text: nothing to say.
  EXPECT_TRUE(request("textDocument/hover", at_position(main, 400, 0)).is_null());
  EXPECT_TRUE(request("textDocument/hover", at_position(main, 2000000000, 2000000000)).is_null());
}

TEST_F(HoverAndCompletion, HoverLinksEscapeParenthesesAndTheFirstLineIsLineOne) {
  start(Json::object(), "odd (x)/purse.lua");
  const std::string value = hover_value(request("textDocument/hover", at_position(main, 7, 12)));
  EXPECT_NE(value.find("%28x%29/purse.lua#L2)"), std::string::npos) << value;
  EXPECT_EQ(value.find("(x)"), std::string::npos) << value;
  // A class declared on the first line of the hovered file links to line 1.
  const std::string top = root.uri("top.lua");
  const std::string top_text = "---@class Top\n---@type Top\nlocal t = {}\nprint(t)\n";
  client->notify("textDocument/didOpen", open_params(top, top_text));
  (void)next_messages(*client, top);
  const std::string t = hover_value(request("textDocument/hover", at_position(top, 3, 6)));
  EXPECT_NE(t.find("[`Top`](" + top + "#L1)"), std::string::npos) << t;
}

TEST_F(HoverAndCompletion, HoverAnswersNullWithoutAnAnalysedLuaDocument) {
  start();
  const std::string toc = root.uri("Addon.toc");
  client->notify("textDocument/didOpen", open_params(toc, "## Title: X\n", "toc"));
  for (const std::string& uri : {root.uri("closed.lua"), std::string("untitled:Untitled-1"), root.uri("missing.lua")}) {
    EXPECT_TRUE(request("textDocument/hover", at_position(uri, 0, 7)).is_null()) << uri;
  }
  // The TOC road answers its own Markdown.
  const Json toc_hover = request("textDocument/hover", at_position(toc, 0, 4));
  ASSERT_TRUE(toc_hover.is_object()) << toc_hover;
  EXPECT_EQ(toc_hover["contents"]["value"].get<std::string>().rfind("```orvane-hover", 0), std::string::npos);
  // Nothing under a comment of an analysed document.
  EXPECT_TRUE(request("textDocument/hover", at_position(main, 4, 6)).is_null());
}

// Hover answers from the last analysis while an edit waits; completion has the edited text
// analysed first, so its edits land on the lines the editor shows.
TEST_F(HoverAndCompletion, AWaitingEditHoversTheAnalysedTextAndCompletesTheNewOne) {
  StartOptions options;
  options.loop.debounce = 30s;  // no reanalysis by the quiet period during the test
  start(Json::object(), "purse.lua", options);
  const Json hover = request("textDocument/hover", at_position(main, 8, 7));
  client->notify("textDocument/didChange", change_params(main, 0, 0, 0, "-- moved\n-- down\n"));
  EXPECT_EQ(request("textDocument/hover", at_position(main, 8, 7)), hover);
  const Json list = request("textDocument/completion", at_position(main, 12, 8));
  ASSERT_EQ(list["items"].size(), 1u) << list;
  EXPECT_EQ(list["items"][0]["textEdit"]["range"], Json(Range{{12, 6}, {12, 8}}));
  EXPECT_EQ(request("textDocument/hover", at_position(main, 10, 7)), hover);
}

TEST_F(HoverAndCompletion, TypeHoverFallsBackToAnotherAnalysedDocument) {
  start();
  const auto type_hover = [&](const std::string& uri, const std::string& name) {
    return request("orvane/typeHover", {{"textDocument", {{"uri", uri}}}, {"name", name}});
  };
  EXPECT_EQ(hover_value(type_hover(main, "Purse")), "```orvane-hover\n(class) Purse\n```");
  // Named document not open: answered against the open one.
  EXPECT_EQ(type_hover(root.uri("closed.lua"), "Purse"), type_hover(main, "Purse"));
  EXPECT_EQ(type_hover("untitled:Untitled-1", "Wallet"), type_hover(main, "Wallet"));
  EXPECT_TRUE(type_hover(main, "NoSuchType").is_null());
  EXPECT_TRUE(type_hover(main, "").is_null());

  // With no open document at all there is nothing to answer from.
  client->notify("textDocument/didClose", {{"textDocument", {{"uri", main}}}});
  client->wait_for_loop();
  EXPECT_TRUE(type_hover(main, "Purse").is_null());
}

TEST_F(HoverAndCompletion, CompletionItemsReplaceTheWordAndResolveTheirDetail) {
  start();
  const Json list = request("textDocument/completion", at_position(main, 10, 8));
  ASSERT_EQ(list["items"].size(), 1u) << list;
  const Json& tally = list["items"][0];
  EXPECT_EQ(tally["label"], "tally");
  EXPECT_EQ(tally["data"]["uri"], main);
  EXPECT_EQ(tally["insertText"], "tally");
  EXPECT_EQ(tally["textEdit"], Json({{"range", Range{{10, 6}, {10, 8}}}, {"newText", "tally"}}));
  EXPECT_FALSE(tally.contains("detail"));

  Json sent = tally;
  sent["sortText"] = "client's own";
  const Json resolved = request("completionItem/resolve", sent);
  ASSERT_TRUE(resolved.contains("detail")) << resolved;
  EXPECT_EQ(resolved["detail"], "number");
  Json without_detail = resolved;
  without_detail.erase("detail");
  EXPECT_EQ(without_detail, sent);

  // A document that is not open, or no data at all: the item comes back as sent.
  Json elsewhere = tally;
  elsewhere["data"]["uri"] = root.uri("closed.lua");
  EXPECT_EQ(request("completionItem/resolve", elsewhere), elsewhere);
  Json bare = tally;
  bare.erase("data");
  EXPECT_EQ(request("completionItem/resolve", bare), bare);
  Json odd = tally;
  odd["data"] = "text";
  EXPECT_EQ(request("completionItem/resolve", odd), odd);

  // Documents the Lua road cannot complete answer an empty list.
  for (const std::string& uri : {root.uri("closed.lua"), std::string("untitled:Untitled-1")}) {
    EXPECT_EQ(request("textDocument/completion", at_position(uri, 0, 3)), Json({{"isIncomplete", false}, {"items", Json::array()}}))
        << uri;
  }
}

TEST_F(HoverAndCompletion, CallSnippetsNeedClientSupportAndTheFileSetting) {
  const Json snippet_client = {{"textDocument", {{"completion", {{"completionItem", {{"snippetSupport", true}}}}}}}};
  const auto first_item = [&] {
    const Json list = request("textDocument/completion", at_position(main, 11, 20));
    EXPECT_EQ(list["items"].size(), 1u) << list;
    return list["items"].empty() ? Json() : list["items"][0];
  };
  start(snippet_client);
  const Json call = first_item();
  EXPECT_EQ(call["insertText"], "OpenPurse(${1:w})");
  EXPECT_EQ(call["insertTextFormat"], 2);
  EXPECT_EQ(call["textEdit"]["newText"], "OpenPurse(${1:w})");
  client->shutdown();
  client.reset();

  // No snippet support: the plain name, whatever the settings say.
  root.write(".orvanerc.json", R"({"completion": {"snippets": true, "callSnippets": true}})");
  start();
  const Json plain = first_item();
  EXPECT_EQ(plain["insertText"], "OpenPurse");
  EXPECT_FALSE(plain.contains("insertTextFormat")) << plain;
  client->shutdown();
  client.reset();

  root.write(".orvanerc.json", R"({"completion": {"callSnippets": false}})");
  start(snippet_client);
  EXPECT_EQ(first_item()["insertText"], "OpenPurse");
}

}  // namespace orvane::server::lsp::hover_completion_test
