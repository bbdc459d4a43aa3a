// TOC documents through the server: hover, completion, definition and pulled diagnostics of
// open and closed manifests, edits seen before the reanalysis, and bad requests.
#include <gtest/gtest.h>

#include <string>

#include "harness_client.hpp"

namespace orvane::server::lsp {
namespace {

using namespace harness;

// Sends document requests about TOC manifests to the in-process server and compares the JSON
// answers. A test opens a text under a URI, which need not exist on disk, and then asks by
// zero-based line and character; manifests that were never opened are read from the workspace
// folder. Three of the tests share this text and rely on its line numbers: 0 to 2 are headers, the
// last of them unknown, 3 is blank, 4 names a file that the first two tests create, and 5 names
// one that does not exist. Changing a line here shifts the positions and the expected diagnostics.
constexpr const char* kToc = "## Interface: 110002\n## Title: Ledger\n## Colour: red\n\nCore.lua\nGone.lua\n";

// The numbers are signed and go out unchecked, so a test can also send a line of -1.
Json at(const std::string& uri, int line, int character) {
  return {{"textDocument", {{"uri", uri}}}, {"position", {{"line", line}, {"character", character}}}};
}

// The document opens at version 1, so a later change has to carry a higher one, such as 2.
Json open_toc(const std::string& uri, const std::string& text) {
  return {{"textDocument", {{"uri", uri}, {"languageId", "toc"}, {"version", 1}, {"text", text}}}};
}

// "line:code" per item.
std::vector<std::string> line_codes(const Json& items) {
  std::vector<std::string> out;
  // Items must carry a code here, because it is read without a fallback. The item for the Lua file
  // has none and is checked on its own.
  for (const auto& d : items) out.push_back(std::to_string(d["range"]["start"]["line"].get<int>()) + ":" + d["code"].get<std::string>());
  return out;
}

TEST(TocDocuments, HoverCompletionAndDefinition) {
  TempDir root;
  root.write("Core.lua", "CoreValue = 1\n");
  root.write("Modules/Bags.lua", "");
  const std::string uri = root.uri("Addon.toc");
  Client client(Json::object(), root);
  client.notify("textDocument/didOpen", open_toc(uri, kToc));

  const Json hover = client.request("textDocument/hover", at(uri, 1, 4));
  EXPECT_EQ(hover["contents"]["kind"], "markdown");
  EXPECT_EQ(hover["contents"]["value"], "**## Title**\n\nThe display name of the addon shown in the addon list.");
  EXPECT_FALSE(hover.contains("range"));
  // Character 16 lies inside `110002`, which spans 14 to 19, so the hover explains the value and
  // not the header name.
  const Json version = client.request("textDocument/hover", at(uri, 0, 16));
  EXPECT_EQ(version["contents"]["value"], "`110002` \u2014 The War Within 11.0.x");
  // Character 12 is in `red`, the value of a header that is not known, and there is nothing to
  // show.
  EXPECT_TRUE(client.request("textDocument/hover", at(uri, 2, 12)).is_null());

  // On the blank line the folder's entries are offered. `Modules` comes as one item ending in a
  // backslash, and the file inside it is not listed.
  const Json paths = client.request("textDocument/completion", at(uri, 3, 0));
  EXPECT_EQ(paths["isIncomplete"], false);
  std::vector<std::string> labels;
  for (const auto& item : paths["items"]) {
    EXPECT_EQ(item["kind"], 10);
    EXPECT_EQ(item["textEdit"]["newText"], item["label"]);
    labels.push_back(item["label"]);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"Core.lua", "Modules\\"}));
  // Character 3 is just behind `## `, where header names are offered instead of paths; the
  // inserted text brings its own colon and space.
  const Json headers = client.request("textDocument/completion", at(uri, 2, 3));
  ASSERT_FALSE(headers["items"].empty());
  EXPECT_EQ(headers["items"][0]["insertText"], "Notes: ");

  // A file line leads to the very start of the file it names. A missing file and a header line
  // both give an empty array, not null.
  const Json found = client.request("textDocument/definition", at(uri, 4, 2));
  EXPECT_EQ(found["uri"], root.uri("Core.lua"));
  EXPECT_EQ(found["range"], Json({{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}}));
  EXPECT_EQ(client.request("textDocument/definition", at(uri, 5, 2)), Json::array());
  EXPECT_EQ(client.request("textDocument/definition", at(uri, 0, 2)), Json::array());
}

TEST(TocDocuments, PulledDiagnosticsOfOpenAndClosedManifests) {
  TempDir root;
  root.write("Core.lua", "");
  // This manifest is never opened, so its text comes from disk, and the upper-case extension must
  // still count as TOC.
  root.write("Closed.TOC", "## Title: x\nCore.lua\nMissing.lua\n");
  // The Lua here is incomplete on purpose: it yields a syntax item without a code, which tells it
  // apart from the TOC items.
  root.write(".toc", "local x = \n");
  Client client(Json::object(), root);
  const std::string uri = root.uri("Addon.toc");
  client.notify("textDocument/didOpen", open_toc(uri, kToc));
  const Json open = client.request("textDocument/diagnostic", {{"textDocument", {{"uri", uri}}}});
  EXPECT_EQ(open["kind"], "full");
  EXPECT_EQ(line_codes(open["items"]), (std::vector<std::string>{"2:toc-unknown-header", "5:toc-nonexistent-file"}));
  // In the protocol 4 is a hint and 2 a warning, so an unknown header weighs less than a missing
  // file.
  EXPECT_EQ(open["items"][0]["severity"], 4);
  EXPECT_EQ(open["items"][0]["source"], "orvane_ls");
  EXPECT_EQ(open["items"][1]["severity"], 2);

  const Json closed = client.request("textDocument/diagnostic", {{"textDocument", {{"uri", root.uri("Closed.TOC")}}}});
  EXPECT_EQ(line_codes(closed["items"]),
            (std::vector<std::string>{"0:toc-missing-interface", "2:toc-nonexistent-file"}));
  // A file named only ".toc" is Lua.
  const Json dot = client.request("textDocument/diagnostic", {{"textDocument", {{"uri", root.uri(".toc")}}}});
  ASSERT_FALSE(dot["items"].empty());
  EXPECT_FALSE(dot["items"][0].contains("code"));
  // A manifest that vanished answers empty.
  EXPECT_EQ(client.request("textDocument/diagnostic", {{"textDocument", {{"uri", root.uri("Gone.toc")}}}})["items"],
            Json::array());
}

TEST(TocDocuments, AnEditIsSeenBeforeTheReanalysis) {
  TempDir root;
  Client client(Json::object(), root);
  const std::string uri = root.uri("Addon.toc");
  client.notify("textDocument/didOpen", open_toc(uri, "## Title: x\n"));
  client.notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 2}}},
                                           {"contentChanges", {{{"text", "## Notes: y\n## Interface: 1\n"}}}}});
  const Json hover = client.request("textDocument/hover", at(uri, 0, 4));
  EXPECT_EQ(hover["contents"]["value"].get<std::string>().rfind("**## Notes**", 0), 0u);
  const Json pulled = client.request("textDocument/diagnostic", {{"textDocument", {{"uri", uri}}}});
  EXPECT_EQ(pulled["items"], Json::array());
}

TEST(TocDocuments, BadRequestsAnswerEmpty) {
  TempDir root;
  Client client(Json::object(), root);
  const std::string uri = root.uri("Addon.toc");
  client.notify("textDocument/didOpen", open_toc(uri, kToc));
  // This position decodes well and merely lies past the end, so the answer is null and not an
  // error.
  EXPECT_TRUE(client.request("textDocument/hover", at(uri, 900, 900)).is_null());
  // Params that do not decode are refused rather than answered.
  EXPECT_TRUE(client.request("textDocument/hover", {{"textDocument", {{"uri", uri}}}, {"position", "x"}}).contains("error"));
  // A negative line is refused while decoding, unlike the far too large one above.
  EXPECT_TRUE(client.request("textDocument/definition", at(uri, -1, 0)).contains("error"));
  EXPECT_TRUE(client.request("textDocument/completion", {{"textDocument", {{"uri", uri}}}}).contains("error"));
  EXPECT_TRUE(client.request("textDocument/hover", at(root.uri("NotOpen.toc"), 0, 0)).is_null());
  // A manifest under a URI that is no file path: completion runs without a folder.
  client.notify("textDocument/didOpen", open_toc("untitled:Addon.toc", "## \n"));
  // Character 3 asks for header names, and those need no folder to list.
  EXPECT_FALSE(client.request("textDocument/completion", at("untitled:Addon.toc", 0, 3))["items"].empty());
  EXPECT_EQ(client.request("textDocument/definition", at("untitled:Addon.toc", 0, 3)), Json::array());
  // The document itself is unchanged by all of it.
  EXPECT_EQ(client.request("textDocument/hover", at(uri, 1, 4))["contents"]["value"].get<std::string>().rfind("**## Title**", 0), 0u);
}

}  // namespace
}  // namespace orvane::server::lsp
