// The function an offset lies in, the member-owner query record, and bad input for every
// navigation query.
#include "engine/analysis/queries/nav.hpp"

#include <gtest/gtest.h>

#include "engine/analysis/queries/code_lens.hpp"
#include "engine/analysis/queries/definition.hpp"
#include "engine/analysis/queries/highlights.hpp"
#include "engine/analysis/queries/query_context.hpp"
#include "engine/analysis/queries/rename.hpp"
#include "engine/analysis/queries/support/query_snippet.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using testing::analyze_snippet;

// The narrowest function whose definition holds the n-th "function" keyword of the source.
std::optional<FunctionIndex> function_at_keyword(const testing::QuerySnippet& s, std::size_t nth) {
  // `nth` counts from zero, and the source must hold at least that many keywords plus one.
  std::size_t at = s.tree->source().find("function");
  while (nth-- > 0) at = s.tree->source().find("function", at + 1);
  std::optional<FunctionIndex> best;
  // Starts at the largest value, so the first function that holds the keyword is taken whatever
  // its width.
  TextSize width = ~TextSize{0};
  for (std::size_t i = 0; i < s.file.functions.size(); ++i) {
    const DefNode& def = s.file.functions[i].def_node;
    // The keyword of a nested function also lies inside the outer definition, so the narrower
    // range has to win. The range tests come first, which keeps the unsigned subtraction from
    // wrapping. The end is exclusive.
    if (def.start <= at && at < def.end && def.end - def.start < width) {
      best = FunctionIndex(i);
      width = def.end - def.start;
    }
  }
  return best;
}

TEST(EnclosingFunctionAt, InnermostFunctionOrNone) {
  struct Case {
    const char* lua;
    std::optional<std::size_t> function;  // the n-th "function" keyword, none at file level
  };
  // An offset right after the closing `end` is outside the function, as the fifth case shows. In
  // the third case the inner function is already closed, so the outer one is the answer.
  const Case cases[] = {
      {"local function outer()\n  local a<|> = 1\nend", 0},
      {"local function outer()\n  local function inner()\n    return 1<|>\n  end\nend", 1},
      {"local function outer()\n  local function inner() end\n  local b<|> = 2\nend", 0},
      {"local x<|> = 1\nlocal function f() end", std::nullopt},
      {"local function f() end<|>\n", std::nullopt},
      {"local y = 1<|>", std::nullopt},
      {"local t = { m = function() return 1<|> end }", 0},
  };
  for (const Case& c : cases) {
    const testing::QuerySnippet s = analyze_snippet(c.lua);
    const std::optional<FunctionIndex> expected = c.function ? function_at_keyword(s, *c.function) : std::nullopt;
    // Without this check, a helper that found nothing would yield an empty expectation, and an
    // equally empty answer from the query would pass.
    if (c.function) ASSERT_TRUE(expected) << c.lua;
    EXPECT_EQ(enclosing_function_at(s.file, s.offset), expected) << c.lua;
  }
  const testing::QuerySnippet s = analyze_snippet("local z = 1");
  EXPECT_EQ(enclosing_function_at(s.file, 1u << 30), std::nullopt) << "an offset past the end";
}

TEST(ForMemberOwners, WithoutASecretContextTheRecordStaysAsItWas) {
  const testing::QuerySnippet s = analyze_snippet("local t = { a = 1 }\nlocal v = t.a<|>");
  QueryContext outer;
  outer.secrets_ruled_out = false;
  // The swap installs `outer` and returns the record it replaced. The guard puts that one back
  // when the test ends, also after a failed check.
  const QueryContextGuard restore(QueryContext::swap(outer));
  const TableIndex owners[] = {TableIndex(0)};
  // This call installs a new record and returns the previous one, which the test must hand back
  // itself because no guard holds it. The marker follows `t.a`, so one less is the offset of the
  // `a`.
  QueryContext previous = QueryContext::for_member_owners(s.file, owners, true, s.offset - 1);
  EXPECT_EQ(QueryContext::current().secrets_ruled_out, false);
  EXPECT_EQ(QueryContext::current().secret_context, nullptr);
  EXPECT_EQ(QueryContext::current().call_site, std::nullopt);
  // Puts `outer` back before the second half begins.
  QueryContext::install(std::move(previous));
  // A raised flag is never lowered.
  QueryContext raised;
  raised.secrets_ruled_out = true;
  QueryContext before = QueryContext::swap(raised);
  QueryContext saved = QueryContext::for_member_owners(s.file, {}, false, s.offset - 1);
  EXPECT_TRUE(QueryContext::current().secrets_ruled_out);
  // The records go back in reverse order: first the raised one, then the one that was current
  // before it. The guard's record follows at the end of the test.
  QueryContext::install(std::move(saved));
  QueryContext::install(std::move(before));
}

// Broken Lua and offsets past the end give empty answers, never a failure.
TEST(NavigationQueries, BadInputGivesEmptyAnswers) {
  // These texts end in a keyword, in punctuation or in nothing, so no name touches the offset
  // `size` and empty answers are right there too.
  const char* sources[] = {
      "local function f(\n  if x then",
      "local t = { a = , }\nt:(",
      "---@class\n---@field\nlocal = =",
      "",
  };
  for (const char* lua : sources) {
    const testing::QuerySnippet s = analyze_snippet(lua);
    const TextSize size = static_cast<TextSize>(s.tree->source().size());
    // The largest offset would wrap to zero if a query added one to it, and could then wrongly
    // match the start of the text.
    for (const TextSize offset : {size, size + 1, size + 1000, ~TextSize{0}}) {
      EXPECT_TRUE(definition_at(s.file, *s.tree, offset).empty()) << lua << " @" << offset;
      EXPECT_TRUE(type_definition_at(s.file, *s.tree, offset).empty()) << lua << " @" << offset;
      EXPECT_FALSE(document_highlights_at(s.file, *s.tree, offset)) << lua << " @" << offset;
      EXPECT_FALSE(prepare_rename_at(s.file, *s.tree, offset)) << lua << " @" << offset;
      EXPECT_FALSE(linked_editing_ranges_at(s.file, *s.tree, offset)) << lua << " @" << offset;
      EXPECT_FALSE(enclosing_function_at(s.file, offset)) << lua << " @" << offset;
    }
    // Every offset inside the text answers without failing.
    for (TextSize offset = 0; offset < size; ++offset) {
      (void)definition_at(s.file, *s.tree, offset);
      (void)document_highlights_at(s.file, *s.tree, offset);
      (void)prepare_rename_at(s.file, *s.tree, offset);
      (void)linked_editing_ranges_at(s.file, *s.tree, offset);
    }
    (void)code_lens_targets(s.file, *s.tree);
    (void)code_lenses(s.file);
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
