// The finishing of completion lists (text edits, document tags, insert texts, the cap and
// the incompleteness rule) and the snippet switches from the client and the file settings.
#include <gtest/gtest.h>

#include "server/lsp/handlers/completion_answer.hpp"
#include "server/lsp/harness_client.hpp"

namespace orvane::server::lsp::completion_answer_test {

using harness::TempDir;

// Feeds hand-built proposals to finish_completion_list and small settings files to
// completion_switches, without starting a server. The two helpers build the JSON proposals. Each
// finishing test passes them on with the document's key, a pointer to its text (null when it is
// not open), the request position and a flag for the column encoding. The finished list is then
// read back through "items" and "isIncomplete".
Json proposal(const std::string& label, Json extra = Json::object()) {
  Json item = {{"label", label}};
  // Extras are assigned after the label, so an extra named "label" would replace it.
  for (auto& [key, value] : extra.items()) item[key] = value;
  return item;
}

// Labels and sort texts both count from 0: a count of 101 gives p0 to p100, and with prefix "1"
// every sort text starts with 1.
Json many_proposals(std::size_t count, const std::string& sort_prefix) {
  Json items = Json::array();
  for (std::size_t i = 0; i < count; ++i) {
    items.push_back(proposal("p" + std::to_string(i), {{"sortText", sort_prefix + std::to_string(i)}}));
  }
  return items;
}

const std::string kKey = "file:///w/a.lua";

// A list is incomplete for either of two reasons: it was cut at 100, or some sort text starts with
// 2 or 3. Exactly 100 proposals under 1 are neither, so that list is complete.
TEST(CompletionFinishing, TheCapAndTheIncompleteRuleLookAtTheWholeList) {
  const std::string text = "x";
  const struct {
    const char* name;
    Json items;
    std::size_t kept;
    bool incomplete;
  } cases[] = {
      {"101 proposals", many_proposals(101, "1"), 100, true},
      {"100 proposals sorted under 1", many_proposals(100, "1"), 100, false},
      {"one of five sorted under 2", [] {
         // The proposal under 2 comes last, behind four under 1, so a rule that looked only at the
         // first proposal would miss it.
         Json items = many_proposals(4, "1");
         items.push_back(proposal("late", {{"sortText", "2late"}}));
         return items;
       }(), 5, true},
      {"a sort text under 3", Json::array({proposal("a", {{"sortText", "3a"}})}), 1, true},
      {"an empty sort text", Json::array({proposal("a", {{"sortText", ""}})}), 1, false},
      {"no proposals", Json::array(), 0, false},
  };
  for (const auto& c : cases) {
    const Json list = finish_completion_list(c.items, kKey, &text, Position{0, 1}, false);
    EXPECT_EQ(list["items"].size(), c.kept) << c.name;
    EXPECT_EQ(list["isIncomplete"], c.incomplete) << c.name;
  }
  // The first hundred are kept, in order.
  const Json cut = finish_completion_list(many_proposals(101, "1"), kKey, &text, Position{0, 1}, false);
  // 101 proposals end at p100; dropping that one leaves p99 last.
  EXPECT_EQ(cut["items"].back()["label"], "p99");
}

TEST(CompletionFinishing, ReplacementOffsetsBecomeTextEditsAndEveryDataObjectNamesTheDocument) {
  // Byte offsets here: "foo" is 0 to 2, the dot is 3, "ba" is 4 and 5, the newline is 6. The
  // request position is therefore offset 6, right behind the typed word.
  const std::string text = "foo.ba\n";
  const Position request{0, 6};
  Json items = Json::array({
      proposal("bar", {{"data", {{"replace_start", 4}}}}),
      proposal("baz", {{"insertText", "baz()"}, {"data", {{"replace_start", 4}, {"replace_end", 5}}}}),
      proposal("kept", {{"textEdit", {{"newText", "mine"}}}}),
      proposal("negative", {{"data", {{"replace_start", -1}, {"uri", "file:///other.lua"}}}}),
      proposal("fraction", {{"data", {{"replace_start", 1.5}}}}),
      proposal("text", {{"data", {{"replace_start", "4"}}}}),
      proposal("past", {{"data", {{"replace_start", 400}}}}),
  });
  const Json list = finish_completion_list(std::move(items), kKey, &text, request, false);
  const Json& out = list["items"];

  // Only a start was given, so the edit runs from 4 to the request position, and its new text
  // comes from the label.
  EXPECT_EQ(out[0]["textEdit"], Json({{"range", Range{{0, 4}, {0, 6}}}, {"newText", "bar"}}));
  EXPECT_EQ(out[0]["data"]["uri"], kKey);
  // An explicit replace_end wins over the request position, and the proposal's insert text wins
  // over its label.
  EXPECT_EQ(out[1]["textEdit"], Json({{"range", Range{{0, 4}, {0, 5}}}, {"newText", "baz()"}}));
  // No data: the proposal's own edit stays and nothing is tagged.
  EXPECT_EQ(out[2]["textEdit"], Json({{"newText", "mine"}}));
  EXPECT_FALSE(out[2].contains("data"));
  // A negative, a fractional and a textual offset each yield no edit, but their data is still
  // tagged. Proposal 3 brought a foreign uri, which is overwritten with the key.
  for (const int i : {3, 4, 5}) {
    EXPECT_FALSE(out[i].contains("textEdit")) << out[i];
    EXPECT_EQ(out[i]["data"]["uri"], kKey) << out[i];
  }
  // Past the text: clamped to its end, never a crash.
  EXPECT_EQ(out[6]["textEdit"]["range"]["start"], Json(Position{1, 0}));
  // Every proposal ends with an insert text; a given one is not replaced.
  EXPECT_EQ(out[0]["insertText"], "bar");
  EXPECT_EQ(out[1]["insertText"], "baz()");
}

TEST(CompletionFinishing, EditRangesCountInTheNegotiatedEncoding) {
  // "é" is two bytes and one UTF-16 unit.
  const std::string text = "s = \"\xc3\xa9\" .. x";
  // Byte 12 is the "x" at the end. In UTF-16 the two bytes of "é" count as one unit, so its column
  // is 11.
  Json items = Json::array({proposal("x", {{"data", {{"replace_start", 12}}}})});
  EXPECT_EQ(finish_completion_list(items, kKey, &text, Position{0, 12}, false)["items"][0]["textEdit"]["range"]["start"],
            Json(Position{0, 11}));
  // With the flag set, columns are bytes: the start stays at 12 and the request position at the
  // end of the text is 13 instead of 12.
  EXPECT_EQ(finish_completion_list(items, kKey, &text, Position{0, 13}, true)["items"][0]["textEdit"]["range"]["start"],
            Json(Position{0, 12}));
}

TEST(CompletionFinishing, ADocumentThatIsNotOpenGetsNoEditsAndNoTags) {
  Json items = Json::array({proposal("bar", {{"data", {{"replace_start", 4}}}})});
  // The null text marks the document as not open. Offsets cannot be turned into positions without
  // a text, yet the insert text is still filled in from the label.
  const Json list = finish_completion_list(std::move(items), kKey, nullptr, Position{0, 6}, false);
  EXPECT_FALSE(list["items"][0].contains("textEdit"));
  EXPECT_FALSE(list["items"][0]["data"].contains("uri"));
  EXPECT_EQ(list["items"][0]["insertText"], "bar");
}

// Client support is needed for both switches, and turning "snippets" off turns call snippets off
// too, even where the file asks for them. "callSnippets" set to false leaves plain snippets on.
TEST(CompletionSwitchesTest, ClientSupportAndTheFileSettingsDecide) {
  const struct {
    const char* config;
    bool snippet_support;
    bool snippets;
    bool call_snippets;
  } cases[] = {
      {nullptr, true, true, true},
      {nullptr, false, false, false},
      {R"({"completion": {"snippets": true, "callSnippets": true}})", false, false, false},
      {R"({"completion": {"callSnippets": false}})", true, true, false},
      {R"({"completion": {"snippets": false, "callSnippets": true}})", true, false, false},
  };
  for (const auto& c : cases) {
    TempDir root;
    // A null config writes no settings file, so those cases show the defaults.
    if (c.config) root.write(".orvanerc.json", c.config);
    engine::config::ConfigSet config;
    (void)config.load(root.path);
    const auto switches = completion_switches(config, root.path / "a.lua", c.snippet_support);
    EXPECT_EQ(switches.snippets, c.snippets) << (c.config ? c.config : "no settings") << " " << c.snippet_support;
    EXPECT_EQ(switches.call_snippets, c.call_snippets) << (c.config ? c.config : "no settings") << " " << c.snippet_support;
  }
  // The empty path of a URI without one: no root holds it, every default.
  TempDir root;
  // This root turns snippets off, so the true expected below can only come from the defaults and
  // not from this file.
  root.write(".orvanerc.json", R"({"completion": {"snippets": false}})");
  engine::config::ConfigSet config;
  (void)config.load(root.path);
  EXPECT_TRUE(completion_switches(config, std::filesystem::path(), true).snippets);
}

}  // namespace orvane::server::lsp::completion_answer_test
