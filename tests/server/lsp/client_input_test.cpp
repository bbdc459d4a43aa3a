// The server end to end against client input that must not be taken at face value:
// URIs that would name another file, edits and positions that do not read or do not fit.
#include <gtest/gtest.h>

#include "harness_client.hpp"

namespace orvane::server::lsp {
namespace {

using namespace harness;

bool saw_publish(const std::vector<Message>& messages) {
  return std::any_of(messages.begin(), messages.end(), [](const Message& m) {
    const auto* n = std::get_if<Notification>(&m);
    return n && n->method == "textDocument/publishDiagnostics";
  });
}

TEST(ClientInput, NulInAFileUriNamesNoFile) {
  TempDir root;
  root.write("outside.txt", "local x = = 1\n");
  root.write("inside.lua", "local x = = 1\n");
  Client client(Json::object(), root);
  auto pull = [&](const std::string& uri) {
    return client.request("textDocument/diagnostic", {{"textDocument", {{"uri", uri}}}})["items"];
  };
  EXPECT_FALSE(pull(root.uri("inside.lua")).empty());
  // The system would read "outside.txt" for this path.
  EXPECT_EQ(pull(root.uri("outside.txt") + "%00.lua"), Json::array());
  client.shutdown();
}

// A server with one Lua document open and its first diagnostics received.
struct OneDocument {
  TempDir root;
  Client client{Json::object(), root};
  const std::string uri = root.uri("a.lua");
  Json first_diagnostics;

  explicit OneDocument(const std::string& text) {
    client.notify("textDocument/didOpen", open_params(uri, text));
    first_diagnostics = client.wait_notification("textDocument/publishDiagnostics")["diagnostics"];
  }
};

TEST(ClientInput, EditsThatDoNotReadLeaveTheDocumentAsItWas) {
  OneDocument document("local a = 1\nlocal b = 2\nlocal c = 3\nreturn a, b, c\n");
  auto& client = document.client;
  const std::string& uri = document.uri;
  EXPECT_EQ(document.first_diagnostics, Json::array());

  auto at = [](Json line, Json character) { return Json{{"line", std::move(line)}, {"character", std::move(character)}}; };
  auto ranged = [&](Json range) { return Json{{"range", std::move(range)}, {"text", "x"}}; };
  const Json bad[] = {
      Json::array({ranged(nullptr)}),
      Json::array({ranged({{"start", at(1, 0)}})}),
      Json::array({ranged({{"start", at(1, 0)}, {"end", at(1, "2")}})}),
      Json::array({ranged({{"start", at(-1, 0)}, {"end", at(0, 0)}})}),
      Json::array({ranged({{"start", at(1, 0.5)}, {"end", at(1, 1)}})}),
      // Ranges that end before they start, across lines and on one line, after a good change.
      Json::array({ranged({{"start", at(1, 0)}, {"end", at(0, 3)}})}),
      Json::array({Json{{"text", "x"}}, ranged({{"start", at(1, 4)}, {"end", at(1, 2)}})}),
      Json::array({"x"}),
      // A change that reads does not make the list read.
      Json::array({Json{{"text", "x"}}, 7}),
      "x",
      nullptr,
  };
  for (const auto& changes : bad) {
    client.notify("textDocument/didChange",
                  {{"textDocument", {{"uri", uri}, {"version", 2}}}, {"contentChanges", changes}});
  }
  // Nothing was applied: no republish at once, no reanalysis after the quiet period.
  EXPECT_FALSE(saw_publish(client.drain_for(400ms)));

  // Both of the server's copies still hold the three lines: the selection thread's ...
  auto ranges = client.request("textDocument/selectionRange",
                               {{"textDocument", {{"uri", uri}}}, {"positions", Json::array({at(2, 6)})}});
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0]["range"]["start"], at(2, 6));
  EXPECT_EQ(ranges[0]["range"]["end"], at(2, 7));
  // ... and the loop's: an edit on the third line lands there.
  client.notify("textDocument/didChange", change_params(uri, 2, 6, 7, "= ="));
  client.wait_notification("textDocument/publishDiagnostics");  // at once, shifted
  auto analysed = client.wait_notification("textDocument/publishDiagnostics");
  ASSERT_FALSE(analysed["diagnostics"].empty());
  EXPECT_EQ(analysed["diagnostics"][0]["range"]["start"]["line"], 2);
  client.shutdown();
}

TEST(ClientInput, SelectionPositionsThatDoNotReadGetTheEmptyList) {
  OneDocument document("local alpha = 1\n");
  auto& client = document.client;
  const std::string& uri = document.uri;
  auto select = [&](Json positions) {
    return client.request("textDocument/selectionRange",
                          {{"textDocument", {{"uri", uri}}}, {"positions", std::move(positions)}});
  };
  const Json good = {{"line", 0}, {"character", 8}};
  ASSERT_EQ(select(Json::array({good})).size(), 1u);
  for (const Json& bad : {Json{{"line", 0}, {"character", "8"}}, Json{{"line", -1}, {"character", 8}},
                          Json{{"line", 0}}, Json{{"line", 0}, {"character", 1.5}}, Json(nullptr)}) {
    SCOPED_TRACE(bad.dump());
    EXPECT_EQ(select(Json::array({good, bad})), Json::array());
  }
  EXPECT_EQ(select(good), Json::array());
  client.shutdown();
}

}  // namespace
}  // namespace orvane::server::lsp
