// The selection thread answers TOC documents from the TOC model of its current copy.
#include "harness_client.hpp"

namespace orvane::server::lsp {
namespace {

using harness::change_params;
using harness::Client;
using harness::open_params;
using harness::TempDir;

Json range(int sl, int sc, int el, int ec) {
  return {{"start", {{"line", sl}, {"character", sc}}}, {"end", {{"line", el}, {"character", ec}}}};
}

std::vector<Json> levels(const Json& answer) {
  std::vector<Json> out;
  for (const Json* at = &answer; at; at = at->contains("parent") ? &(*at)["parent"] : nullptr) {
    out.push_back((*at)["range"]);
  }
  return out;
}

TEST(TocSelectionThread, EditedTocDocumentGivesTheTocChain) {
  TempDir root;
  Client client(Json::object(), root);
  const std::string uri = root.uri("Addon.toc");
  client.notify("textDocument/didOpen", open_params(uri, "## Title: My Addon\nCore.lua\n", "toc"));
  // The new first line exists only in the edited copy: a model kept from the opened
  // text would put the old header there.
  client.notify("textDocument/didChange", change_params(uri, 0, 0, 0, "## Notes: Two words\n"));
  auto ranges = client.request("textDocument/selectionRange",
                               {{"textDocument", {{"uri", uri}}},
                                {"positions", {{{"line", 0}, {"character", 16}}, {{"line", 2}, {"character", 1}}}}});
  ASSERT_EQ(ranges.size(), 2u);
  // The word, the value, the line, the whole text.
  EXPECT_EQ(levels(ranges[0]),
            (std::vector<Json>{range(0, 14, 0, 19), range(0, 10, 0, 19), range(0, 0, 0, 19), range(0, 0, 3, 0)}));
  EXPECT_EQ(levels(ranges[1]), (std::vector<Json>{range(2, 0, 2, 4), range(2, 0, 2, 8), range(0, 0, 3, 0)}));

  // A closed document has no copy any more.
  client.notify("textDocument/didClose", {{"textDocument", {{"uri", uri}}}});
  EXPECT_EQ(client.request("textDocument/selectionRange",
                           {{"textDocument", {{"uri", uri}}}, {"positions", {{{"line", 0}, {"character", 0}}}}}),
            Json::array());
  client.shutdown();
}

}  // namespace
}  // namespace orvane::server::lsp
