// The completion entry: which context answers where, the call-snippet permission, and the
// thread's query record on every way out.
#include "engine/analysis/queries/completion/completion_entry.hpp"

#include <gtest/gtest.h>

#include "engine/analysis/queries/completion/completion_cases.hpp"
#include "engine/analysis/queries/query_context.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using namespace completion_testing;

// Drives complete_at over small Lua texts to check which completion answers at a cursor, when a
// call snippet is written, and that the thread's query record survives. Table tests go through
// expect_completion_cases, which marks and checks the record; the tests for out-of-range offsets
// and for an exception install the mark by hand and reset it at the end. In the expected lines a
// scope item has o at the cursor and r at the start of the typed word, 19 and 17 for "-- ab" after
// a 14-byte line, whereas a member item has both just after the dot.
TEST(CompletionEntry, RoutesByWhatPrecedesTheCursor) {
  const CompletionCase cases[] = {
      {"offset 0", "<|>local abc = 1", kNoList},
      {"inside a string, letters before the cursor", "local abc = 1\nlocal s = \"ab<|>\"", kNoList},
      {"two-dash comment: names in scope", "local abc = 1\n-- ab<|>", ItemLines{{"abc 6 0abc {s o19 r17}"}}},
      {"doc comment with no tag answer goes on to names", "local abc = 1\n--- ab<|>",
       ItemLines{{"abc 6 0abc {s o20 r18}"}}},
      {"after a dot: members, empty prefix", "local t = {Bar = 1, bax = 2}\nlocal y = t.<|>",
       ItemLines{{"Bar 5 0Bar {m o41 r41}", "bax 5 0bax {m o41 r41}"}}},
      {"after a dot and Ba: lower-cased prefix", "local t = {Bar = 1, bax = 2, c = 3}\nlocal y = t.Ba<|>",
       ItemLines{{"Bar 5 0Bar {m o48 r48}", "bax 5 0bax {m o48 r48}"}}},
      {"a word right after '..' is a member word with no receiver", "local abc = 'x'\nlocal y = abc..ab<|>",
       kNoList},
      {"with a space after '..' names run", "local abc = 'x'\nlocal y = abc.. ab<|>",
       ItemLines{{"abc 6 0abc {s o34 r32}"}}},
      {"digits after a decimal point", "local y = 1.5<|>", kNoList},
      {"after an equals sign", "local abc = 1\nlocal y =<|>", ItemLines{{"abc 6 0abc {s o23 r23}", "_G 9 3_G {s o23 r23}"}}},
  };
  expect_completion_cases(cases, testing::empty_store());
}

// A doc comment the tag completion has nothing for goes on to the names in scope, also on the
// file's trailing lines, past its last statement, where no scope of the file reaches.
TEST(CompletionEntry, DocCommentsWithNothingToOfferFallToNames) {
  // Both flags are false in these rows, so snippets are permitted and the names still have to come
  // from scope rather than from a skeleton. The first line is 16 bytes long, which puts "val" at
  // 20 and the cursor at 23.
  const CompletionCase cases[] = {
      {"last line, no function below", "local value = 1\n--- val<|>", ItemLines{{"value 6 0value {s o23 r20}"}},
       {false, false}},
      {"trailing blank lines", "local value = 1\n--- val<|>\n\n\n", ItemLines{{"value 6 0value {s o23 r20}"}},
       {false, false}},
      {"two dashes on the last line", "local value = 1\n-- val<|>", ItemLines{{"value 6 0value {s o22 r19}"}},
       {false, false}},
      {"a function below with nothing to document", "local value = 1\n--- val<|>\nlocal function f() end\n",
       ItemLines{{"value 6 0value {s o23 r20}"}}, {false, false}},
      {"inside a function body", "local value = 1\nlocal function f()\n  --- val<|>\nend\n",
       ItemLines{{"value 6 0value {s o44 r41}"}}, {false, false}},
      {"no name matches either", "local other = 1\n--- val<|>", kNoList, {false, false}},
  };
  expect_completion_cases(cases, testing::empty_store());
  // A skeleton to offer is an answer: the names are not added to it.
  const testing::QuerySnippet s = testing::analyze_snippet("local value = 1\n---<|>\nlocal function f(a) end\n");
  // The local `value` is in scope at this comment, so the size of 1 checked below is what shows
  // that names were left out. The flags are both set, and the skeleton is offered all the same.
  const ItemLines skeleton = complete_lines(s, {true, true});
  ASSERT_TRUE(skeleton);
  ASSERT_EQ(skeleton->size(), 1u);
  EXPECT_TRUE(skeleton->front().starts_with("Annotate function ")) << skeleton->front();
}

// What follows the cursor decides the insert text. An opening parenthesis, directly or after
// spaces and tabs, means the arguments are already there, so the item has no insert text; before
// another word or the end of the text it gets one numbered placeholder per parameter.
TEST(CompletionEntry, CallSnippetsOnlyWhereNoCallIsBeingWritten) {
  const char* lua = "local function fn(a, b) end\n";
  // Paired by index with the expected lines below, so both arrays must keep the same length and
  // order.
  const std::string followed[] = {"fn<|>(", "fn<|>  \t(", "fn<|> x", "fn<|>"};
  const ItemLines expected[] = {
      ItemLines{{"fn 3 0fn {s o30 r28}"}},
      ItemLines{{"fn 3 0fn {s o30 r28}"}},
      ItemLines{{"fn 3 0fn ins=fn(${1:a}, ${2:b}) fmt=2 {s o30 r28}"}},
      ItemLines{{"fn 3 0fn ins=fn(${1:a}, ${2:b}) fmt=2 {s o30 r28}"}},
  };
  for (std::size_t i = 0; i < std::size(followed); ++i) {
    // Must outlive the case table, which keeps only a pointer to these characters. The flags
    // {true, false} set no_snippets but leave call snippets on, so the call snippet does not
    // depend on the first flag.
    const std::string snippet = lua + followed[i];
    const CompletionCase cases[] = {{followed[i].c_str(), snippet.c_str(), expected[i], {true, false}}};
    expect_completion_cases(cases, testing::empty_store());
  }
  // The no-call-snippets flag wins everywhere.
  const std::string snippet = std::string(lua) + "fn<|> x";
  // Repeats the third text of the loop with the second flag set as well; that flag alone takes the
  // insert text away.
  const CompletionCase off[] = {{"flag set", snippet.c_str(), ItemLines{{"fn 3 0fn {s o30 r28}"}}, {true, true}}};
  expect_completion_cases(off, testing::empty_store());
}

TEST(CompletionEntry, OffsetsPastTheTextGiveNothingAndLeaveTheRecord) {
  const testing::QuerySnippet s = testing::analyze_snippet("local abc = 1\nab");
  QueryContext marked;
  marked.secrets_ruled_out = true;
  QueryContext::install(marked);
  // The text is 16 bytes long. Offset 16, the end of the text, is a valid cursor and must answer,
  // which shows that the empty results below come from the offsets and not from the snippet.
  const auto size = static_cast<TextSize>(s.tree->source().size());
  EXPECT_TRUE(complete_at(s.file, *s.tree, size, s.tree->source(), true, true));
  // The largest 32-bit value is included because adding one to it wraps to 0 in 32-bit unsigned
  // arithmetic, which could slip past a careless range check. Offset 0 lies inside the text but
  // has nothing before it to complete.
  for (const TextSize offset : {TextSize(size + 1), TextSize(size + 2), TextSize(0xFFFFFFFFu), TextSize(0)}) {
    EXPECT_EQ(complete_at(s.file, *s.tree, offset, s.tree->source(), true, true), std::nullopt) << offset;
    EXPECT_TRUE(QueryContext::current().secrets_ruled_out) << offset;
  }
  QueryContext::install(QueryContext{});
}

// A stop inside a context (here a scope entry naming no symbol) still puts the previous
// record back.
TEST(CompletionEntry, AStopRestoresTheQueryRecord) {
  testing::QuerySnippet s = testing::analyze_snippet("local abc = 1\nzz<|>");
  // The name begins with the typed "zz", so completion has to look at this entry, and the index is
  // far beyond the symbols of a two-line file. The snippet is not const because the scope is
  // altered here, after analysis.
  s.file.scopes[0].symbols.emplace(model::SymbolName::name(std::string("zzbad")), SymbolIndex(999999));
  QueryContext marked;
  marked.secrets_ruled_out = true;
  QueryContext::install(marked);
  // The exception reaches the caller, so the record has to be put back while the stack unwinds; a
  // restore placed only on the normal return path would fail the next check.
  EXPECT_ANY_THROW(complete_at(s.file, *s.tree, s.offset, s.tree->source(), true, true));
  EXPECT_TRUE(QueryContext::current().secrets_ruled_out);
  QueryContext::install(QueryContext{});
}

// Broken and empty files give an answer or none, never a failure.
TEST(CompletionEntry, BrokenInputAnswersQuietly) {
  const char* snippets[] = {"<|>", "local = = <|>", "t.<|>", ":<|>", "function (<|>", "local t = {<|>",
                            "x = [[<|>", "--[[ ab<|>", "if then <|> end end end"};
  for (const char* lua : snippets) {
    const testing::QuerySnippet s = testing::analyze_snippet(lua);
    // Ignores the marker and tries each byte offset, the end of the text and one past it; the
    // empty file is tried at 0 and 1. Answers are not compared, only the absence of an exception
    // counts.
    for (TextSize offset = 0; offset <= s.tree->source().size() + 1; ++offset)
      EXPECT_NO_THROW(complete_at(s.file, *s.tree, offset, s.tree->source(), false, false)) << lua << " @" << offset;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
