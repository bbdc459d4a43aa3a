// Resolving an item's detail from its data: names, members, and data that resolves nothing.
#include "engine/analysis/queries/completion/resolve_item.hpp"

#include <gtest/gtest.h>

#include "engine/analysis/queries/query_context.hpp"
#include "engine/analysis/queries/support/query_snippet.hpp"

namespace orvane::engine::analysis::queries {
namespace {

// Looks up the detail of a completion item from its label and data, as happens after a list has
// been shown. A row gives a text, a label and the data an item would carry; the test fills in the
// offset, marks the query record, resolves and checks both the detail and the mark. The scope and
// member flags select the kind of lookup, and the offset tells where in the text it applies. An
// unset expected detail means that nothing resolves.
struct ResolveCase {
  const char* name;
  const char* snippet;
  const char* label;
  CompletionData data;  // an offset of 0 is replaced by the marker's offset when marked
  std::optional<std::string> detail;
};

TEST(ResolveCompletionItem, DetailFromTheData) {
  const char* fixture =
      "local count = 1\ncount = nil_value\n"
      "local function make() return {alpha = 1} end\n"
      "---@class Box\n---@field size number\nlocal Box = {}\nfunction Box:open(a) return a end\n"
      "local b = Box\n<|>";
  // The second assignment to `count` comes from an undefined name and has no type, so the detail
  // falls back to the `number` of the first. The last row sets neither scope nor member, so the
  // same label finds nothing although `count` exists.
  const ResolveCase cases[] = {
      {"a local: the latest version with a type", fixture, "count", {.scope = true}, "number"},
      {"a keyword: no symbol", fixture, "end", {.scope = true}, std::nullopt},
      {"a function", fixture, "make", {.scope = true}, "fun(): {alpha: number}"},
      {"string value data", fixture, "count", {.replace_start = 1, .replace_end = 4}, std::nullopt},
  };
  for (const ResolveCase& c : cases) {
    const testing::QuerySnippet s = testing::analyze_snippet(c.snippet);
    CompletionData data = c.data;
    // Only an unset offset is filled in; a row that gives one, even 0, keeps it.
    if (!data.offset) data.offset = s.offset;
    // The mark shows whether resolving puts back the record it found, including in rows that
    // resolve nothing.
    QueryContext marked;
    marked.secrets_ruled_out = true;
    QueryContext::install(marked);
    EXPECT_EQ(resolve_completion_item(s.file, *s.tree, c.label, data), c.detail) << c.name;
    EXPECT_TRUE(QueryContext::current().secrets_ruled_out) << c.name;
    QueryContext::install(QueryContext{});
  }
}

TEST(ResolveCompletionItem, Members) {
  const testing::QuerySnippet s = testing::analyze_snippet(
      "local function make() return {alpha = 1} end\n"
      "---@class Box\n---@field size number\nlocal Box = {}\nfunction Box:open(a) return a end\n"
      "local v = make().<|>\nlocal w = Box.<|>\nlocal x = ('s').<|>\nlocal y = (Box).<|>\n");
  // Fatal on purpose: the checks below index up to the fourth mark and must not run on a shorter
  // list.
  ASSERT_EQ(s.marks.size(), 4u);
  // Sets offset and replace start to the position just after the dot, the same pair that member
  // completion puts on its items.
  const auto member = [&](TextSize at) { return CompletionData{.member = true, .offset = at, .replace_start = at}; };
  EXPECT_EQ(resolve_completion_item(s.file, *s.tree, "alpha", member(s.marks[0])), "number");
  EXPECT_EQ(resolve_completion_item(s.file, *s.tree, "size", member(s.marks[1])), "number");
  // A method declared with ":" shows its implicit `self` with the class as type. The parameter `a`
  // has no annotation, so it prints bare, and returning it gives "?".
  EXPECT_EQ(resolve_completion_item(s.file, *s.tree, "open", member(s.marks[1])), "fun(self: Box, a): ?");
  EXPECT_EQ(resolve_completion_item(s.file, *s.tree, "missing", member(s.marks[1])), std::nullopt);
  // A string literal or grouped receiver finds no owner here.
  EXPECT_EQ(resolve_completion_item(s.file, *s.tree, "upper", member(s.marks[2])), std::nullopt);
  // The same label resolves through plain `Box.` at the second mark, so the parentheses alone make
  // this lookup fail.
  EXPECT_EQ(resolve_completion_item(s.file, *s.tree, "size", member(s.marks[3])), std::nullopt);
}

TEST(ResolveCompletionItem, BadOffsetsChangeNothing) {
  const testing::QuerySnippet s = testing::analyze_snippet("local count = 1\nlocal t = {a = 1}\nlocal v = t.a");
  const auto size = static_cast<TextSize>(s.tree->source().size());
  // Offsets 0 and 1 are inside the text but no dot precedes them, so there is no receiver; the
  // other two lie past its end. The table does have a field `a`, so a lookup by label alone would
  // wrongly succeed.
  for (const TextSize offset : {TextSize(0), TextSize(1), TextSize(size + 1), TextSize(0xFFFFFFFFu)}) {
    EXPECT_EQ(resolve_completion_item(s.file, *s.tree, "a", CompletionData{.member = true, .offset = offset}),
              std::nullopt)
        << offset;
  }
  // Only positions past the end are tried here, because a scope item needs no dot before it and
  // may resolve near the start of the text.
  for (const TextSize offset : {TextSize(size + 1), TextSize(0xFFFFFFFFu)}) {
    EXPECT_EQ(resolve_completion_item(s.file, *s.tree, "count", CompletionData{.scope = true, .offset = offset}),
              std::nullopt)
        << offset;
  }
  // Offset 0: a scope item resolves at position 0.
  EXPECT_EQ(resolve_completion_item(s.file, *s.tree, "count", CompletionData{.scope = true, .offset = 0}), "number");
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
