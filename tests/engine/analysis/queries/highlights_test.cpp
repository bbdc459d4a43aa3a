// Document highlights, prepare-rename and linked editing through the real pipeline: the
// keyword groups as one table, occurrences of names, and what a rename may touch.
#include "engine/analysis/queries/highlights.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/queries/rename.hpp"
#include "engine/analysis/queries/support/query_snippet.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using testing::analyze_snippet;
using testing::QuerySnippet;

// Each highlight as its text, "!" marking Write.
std::string highlight_texts(const QuerySnippet& s, const std::optional<std::vector<DocumentHighlight>>& highlights) {
  // Keeps a missing result apart from an empty list, which would come out as an empty string.
  if (!highlights) return "none";
  std::string out;
  // Texts are joined in the order the query returns them, so the expected strings check that order
  // as well.
  for (const DocumentHighlight& h : *highlights) {
    if (!out.empty()) out += " ";
    out += std::string(s.tree->source().substr(h.range.start, h.range.end - h.range.start));
    if (h.kind == HighlightKind::Write) out += "!";
  }
  return out;
}

TEST(DocumentHighlightsAt, KeywordGroups) {
  struct Case {
    const char* name;
    const char* lua;
    const char* expected;
  };
  // A break belongs to its nearest loop: in the nested row the inner for keeps its own, leaving
  // one "break!" for the while. An if in between changes nothing. Returns likewise belong to the
  // nearest function, so the outer "return g" is not in the nested row, while both returns of the
  // last function are. Exits are marked Write, the other keywords are not.
  const Case cases[] = {
      {"end of an if chain", "local a\nif a then\nelseif a then\nelse\n<|>end", "if then elseif then else end"},
      {"then of an if chain", "local a\nif a <|>then\nend", "if then end"},
      {"while with a nested loop's break", "while true <|>do\n  for i = 1, 2 do break end\n  break\nend",
       "while do end break!"},
      {"while keyword", "<|>while true do\n  if true then break end\nend", "while do end break!"},
      {"repeat until", "repeat\n  break\n<|>until true", "repeat until break!"},
      {"for in loop end", "for k in pairs({}) do\n<|>end", "for do end"},
      {"a return in a nested function",
       "local function f()\n  local function g()\n    <|>return 1\n  end\n  return g\nend",
       "function end return!"},
      {"function keyword", "local f = <|>function()\n  if true then return 1 end\n  return 2\nend",
       "function end return! return!"},
      {"do block", "<|>do\n  local x = 1\nend", "do end"},
      {"break outside any loop", "<|>break", "none"},
  };
  for (const Case& c : cases) {
    const QuerySnippet s = analyze_snippet(c.lua);
    EXPECT_EQ(highlight_texts(s, document_highlights_at(s.file, *s.tree, s.offset)), c.expected) << c.name;
  }
}

TEST(DocumentHighlightsAt, OccurrencesOfNames) {
  struct Case {
    const char* lua;
    const char* expected;
  };
  // Name occurrences carry no "!", not even at the assignment x = 2. Names in doc comments count:
  // the @param line supplies the first of the three n, and the @field line the first v. A name
  // with no definition and the inside of a string give no result at all, not an empty list.
  const Case cases[] = {
      {"local <|>x = 1\nx = 2\nprint(x)", "x x x"},
      {"local t = { k = 1 }\nprint(t.<|>k)", "k k"},
      {"---@param <|>n number\nlocal function f(n) return n end", "n n n"},
      {"---@class P\n---@field <|>v number\nlocal P = {}\nprint(P.v)", "v v"},
      {"print(<|>undefined_name)", "none"},
      {"local s = 'te<|>xt'", "none"},
  };
  for (const Case& c : cases) {
    const QuerySnippet s = analyze_snippet(c.lua);
    EXPECT_EQ(highlight_texts(s, document_highlights_at(s.file, *s.tree, s.offset)), c.expected) << c.lua;
  }
}

TEST(PrepareRenameAt, NamesOfThisFileOnly) {
  testing::TestStoreBuilder b;
  // Defined only in the store. The row that calls it shows that a name the file merely uses cannot
  // be renamed from there.
  b.global("StubFunc", {core::ValueType::function()});
  const StoreRef store = b.build();
  struct Case {
    const char* lua;
    const char* expected;  // the range's text, or "none"
  };
  // The range covers just the name segment under the cursor: "method" and not "t:method", "key"
  // without its value. A name in a @param line can start a rename as well.
  const Case cases[] = {
      {"local <|>abc = 1", "abc"},
      {"local t = {}\nfunction t:me<|>thod() end", "method"},
      {"local t = { ke<|>y = 1 }", "key"},
      {"---@param co<|>unt number\nlocal function f(count) end", "count"},
      {"StubF<|>unc()", "none"},
      {"local x = 1 <|>+ 2", "none"},
      {"local s = 'str<|>ing'", "none"},
  };
  for (const Case& c : cases) {
    const QuerySnippet s = analyze_snippet(c.lua, store);
    const std::optional<RenameRange> r = prepare_rename_at(s.file, *s.tree, s.offset);
    const std::string got =
        r ? std::string(s.tree->source().substr(r->range.start, r->range.end - r->range.start)) : "none";
    EXPECT_EQ(got, c.expected) << c.lua;
    // The placeholder has to equal the source text of the range, so the name offered for editing
    // is the one that is replaced.
    if (r) EXPECT_EQ(r->placeholder, got) << c.lua;
  }
}

TEST(LinkedEditingRangesAt, LocalsAndParametersOnly) {
  struct Case {
    const char* lua;
    const char* expected;
  };
  // Only names bound in a local scope are linked. The parameter row yields three ranges because
  // its @param line is edited along with the declaration and the read. The global G, a field read
  // and a table key give none, although G occurs twice.
  const Case cases[] = {
      {"local <|>v = 1\nprint(v, v)", "v v v"},
      {"---@param p number\nlocal function f(<|>p)\n  return p\nend", "p p p"},
      {"<|>G = 1\nprint(G)", "none"},
      {"local t = {}\nprint(t.<|>x)", "none"},
      {"local t = { <|>k = 1 }", "none"},
  };
  for (const Case& c : cases) {
    const QuerySnippet s = analyze_snippet(c.lua);
    const std::optional<std::vector<TextRange>> ranges = linked_editing_ranges_at(s.file, *s.tree, s.offset);
    // An existing but empty list leaves this empty, so it cannot pass for "none".
    std::string got = ranges ? "" : "none";
    if (ranges) {
      for (const TextRange& r : *ranges) {
        if (!got.empty()) got += " ";
        got += std::string(s.tree->source().substr(r.start, r.end - r.start));
      }
    }
    EXPECT_EQ(got, c.expected) << c.lua;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
