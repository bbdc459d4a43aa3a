// The duplicate-set-field rule over consecutive writes of a class table's fields, and
// the read test that separates them.
#include <gtest/gtest.h>

#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/duplicate_set_field.hpp"
#include "diagnostic_harness.hpp"

namespace orvane::engine::diagnostics {
namespace {

using testing::AnalysedFixture;
using testing::analyse_fixture;
using testing::Expected;

// Returns the Diagnostic objects themselves, so that the tests can check the related ranges
// besides the lines.
std::vector<Diagnostic> run_duplicate_set_field(const AnalysedFixture& a) {
  std::vector<Diagnostic> out;
  rule_duplicate_set_field().check_file(a.file, *a.tree, out);
  return out;
}

// Tables 0 and 1 of the analysis are the classes `Frame` and `Other`.
const std::string kClasses = "---@class Frame\nlocal t = {}\n---@class Other\nlocal u = {}\n";

// A field-write record as the IR build leaves it: the target is the `nth` occurrence of
// receiver.field in the source.
struct Write {
  std::string receiver;
  std::string field;
  // Index of the written table: 0 is `Frame`, 1 is `Other`, and a table that the body declares
  // itself comes after them as 2.
  std::uint64_t table = 0;
  // Counts reads as well as writes, since it is a plain text search: in `t.a = 1`, `print(t.a)`,
  // `t.a = 2` the second write is occurrence 2.
  int nth = 0;
  // Position in the order of writes. A number left out stands for something else that happened
  // between two writes.
  std::uint32_t seq = 0;
  std::uint64_t scope = 0;
};

// Analyses the real source and then replaces the field-write records, so a test can pick order
// numbers and scopes freely while the tree still matches the text.
AnalysedFixture with_writes(const std::string& body, const std::vector<Write>& writes) {
  AnalysedFixture a = analyse_fixture(kClasses + body);
  // The given records name tables by index, so this checks first that index 0 is the class the
  // messages mention.
  EXPECT_EQ(a.file.table(analysis::TableIndex(0)).name, "Frame");
  // Only the given records: the build's own would pair with them.
  a.file.ir.field_writes.clear();
  for (const Write& w : writes) {
    const std::string target = w.receiver + "." + w.field;
    // The search covers the class lines put in front too. They contain no receiver.field text, so
    // the count starts with the body.
    const auto start = static_cast<syntax::TextSize>(a.at(target, w.nth));
    a.file.ir.field_writes.push_back(analysis::FieldWrite{
        w.receiver, w.field, analysis::TableIndex(w.table), analysis::ScopeIndex(w.scope), w.seq,
        syntax::TextRange{start, static_cast<syntax::TextSize>(start + target.size())}});
  }
  return a;
}

// Short form for writes of `t.a` on table 0 in scope 0, given as pairs of occurrence and order
// number.
std::vector<Write> writes_of_a(std::vector<std::pair<int, std::uint32_t>> nth_and_seq) {
  std::vector<Write> out;
  for (const auto& [nth, seq] : nth_and_seq) out.push_back(Write{"t", "a", 0, nth, seq});
  return out;
}

struct SetFieldCase {
  std::string name;
  std::string body;
  std::vector<Write> writes;
  std::vector<Expected> expected;
};

// Two writes pair when nothing lies between them in the numbering and the code between them cannot
// have read the field. The cases vary one of the two at a time.
TEST(DuplicateSetField, ConsecutiveWritesAndWhatSeparatesThem) {
  const std::string_view code = codes::DUPLICATE_SET_FIELD.code;
  const std::string message = "field 'a' already set on 'Frame'";
  // Both records carry number 2 and fill the gap between writes 1 and 3. The one on the same table
  // breaks the pair; the one on another table in the same scope does not.
  const Write t_b{"t", "b", 0, 0, 2};
  const Write u_b{"u", "b", 1, 0, 2};
  // Numbers 1 and 3 with nothing recorded as 2 mean another statement came between, so no pair.
  // Calls through the table or with it as an argument count as possible reads, a plain read of a
  // sibling member does not. A function body counts when the function is run at once, not when it
  // is just defined. In the case of different blocks both records have scope 0 and still do not
  // pair.
  const std::vector<SetFieldCase> cases = {
      {"directly after", "t.a = 1\nt.a = 2\n", writes_of_a({{0, 1}, {1, 2}}), {{code, message, "t.a", 1}}},
      {"three in a row", "t.a = 1\nt.a = 2\nt.a = 3\n", writes_of_a({{0, 1}, {1, 2}, {2, 3}}),
       {{code, message, "t.a", 1}, {code, message, "t.a", 2}}},
      {"another field between", "t.a = 1\nt.b = 2\nt.a = 3\n",
       {Write{"t", "a", 0, 0, 1}, t_b, Write{"t", "a", 0, 1, 3}}, {}},
      {"another table's field between", "t.a = 1\nu.b = 2\nt.a = 3\n",
       {Write{"t", "a", 0, 0, 1}, u_b, Write{"t", "a", 0, 1, 3}}, {{code, message, "t.a", 1}}},
      {"another table's field in another scope", "t.a = 1\nu.b = 2\nt.a = 3\n",
       {Write{"t", "a", 0, 0, 1}, Write{"u", "b", 1, 0, 2, 1}, Write{"t", "a", 0, 1, 3}}, {}},
      {"an assignment between", "t.a = 1\nx = 5\nt.a = 3\n", writes_of_a({{0, 1}, {1, 3}}), {}},
      {"numbered backwards", "t.a = 1\nt.a = 2\n", writes_of_a({{0, 2}, {1, 1}}), {}},
      {"read between", "t.a = 1\nprint(t.a)\nt.a = 2\n", writes_of_a({{0, 1}, {2, 2}}), {}},
      {"the second write reads it", "t.a = 1\nt.a = t.a + 1\n", writes_of_a({{0, 1}, {1, 2}}), {}},
      {"method call between", "t.a = 1\nt:update()\nt.a = 2\n", writes_of_a({{0, 1}, {1, 2}}), {}},
      {"table escapes as an argument", "t.a = 1\nprint(t)\nt.a = 2\n", writes_of_a({{0, 1}, {1, 2}}), {}},
      {"sibling member called", "t.a = 1\nt.helper.run()\nt.a = 2\n", writes_of_a({{0, 1}, {1, 2}}), {}},
      {"sibling member only read", "t.a = 1\nlocal h = t.helper\nt.a = 2\n", writes_of_a({{0, 1}, {1, 2}}),
       {{code, message, "t.a", 1}}},
      {"function only defined", "t.a = 1\nlocal function g() return t.a end\nt.a = 2\n",
       writes_of_a({{0, 1}, {2, 2}}), {{code, message, "t.a", 2}}},
      {"function run at once", "t.a = 1\npcall(function() return t.a end)\nt.a = 2\n",
       writes_of_a({{0, 1}, {2, 2}}), {}},
      {"different blocks", "t.a = 1\nif x then t.a = 2 end\n", writes_of_a({{0, 1}, {1, 2}}), {}},
      {"bracketed string key read between", "t.a = 1\nprint(t[\"a\"])\nt.a = 2\n",
       writes_of_a({{0, 1}, {1, 2}}), {}},
      {"unnamed table", "local v = {}\nv.a = 1\nv.a = 2\n",
       {Write{"v", "a", 2, 0, 1}, Write{"v", "a", 2, 1, 2}}, {}},
  };
  for (const SetFieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    const AnalysedFixture a = with_writes(c.body, c.writes);
    testing::expect_diagnostics(a, run_duplicate_set_field(a), c.expected);
  }
}

// The records the IR build itself keeps: one per write, numbered so that writes with
// nothing between them pair.
TEST(DuplicateSetField, OnTheBuildsOwnRecords) {
  const std::string_view code = codes::DUPLICATE_SET_FIELD.code;
  const std::string message = "field 'a' already set on 'Frame'";
  // Shapes from the test above, without hand-made numbers. `u.b = 2` has to be numbered between
  // the two writes for them to pair, and `local x = 5` has to leave a gap so that they do not.
  const std::vector<std::pair<std::string, std::vector<Expected>>> cases = {
      {"t.a = 1\nt.a = 2\n", {{code, message, "t.a", 1}}},
      {"t.a = 1\nu.b = 2\nt.a = 3\n", {{code, message, "t.a", 1}}},
      {"t.a = 1\nt.b = 2\nt.a = 3\n", {}},
      {"t.a = 1\nlocal x = 5\nt.a = 3\n", {}},
      {"t.a = 1\nprint(t.a)\nt.a = 2\n", {}},
      {"t.a = 1\nif x then t.a = 2 end\n", {}},
      {"local v = {}\nv.a = 1\nv.a = 2\n", {}},
  };
  for (const auto& [body, expected] : cases) {
    SCOPED_TRACE(body);
    const AnalysedFixture a = analyse_fixture(kClasses + body);
    testing::expect_diagnostics(a, run_duplicate_set_field(a), expected);
  }
}

// Unlike a repeated table key, a repeated write points at the write directly before it: the third
// write refers to the second, although the message speaks of the first occurrence.
TEST(DuplicateSetField, TheRepeatPointsAtTheWriteBefore) {
  const AnalysedFixture a = with_writes("t.a = 1\nt.a = 2\nt.a = 3\n", writes_of_a({{0, 1}, {1, 2}, {2, 3}}));
  const std::vector<Diagnostic> found = run_duplicate_set_field(a);
  ASSERT_EQ(found.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(found[i].related.size(), 1u);
    EXPECT_EQ(found[i].related[0].message, "First occurrence here");
    // Report i belongs to write i + 1, so its related item starts at occurrence i; the 3 added
    // below is the length of `t.a`.
    EXPECT_EQ(found[i].related[0].start, a.at("t.a", i));
    EXPECT_EQ(found[i].related[0].end, a.at("t.a", i) + 3);
  }
}

// Tests the read check alone, without write records, on one statement at a time.
TEST(DuplicateSetField, ReadTestOnSingleStatements) {
  struct ReadCase {
    std::string statement;
    bool reads;
  };
  // `function t.a.b()` has to fetch `t.a` to store into it, while `function t.c()` touches another
  // member. `t[k]` counts as a read because k may hold "a". A call through `t.b` counts too, since
  // the called code may reach the table.
  const std::vector<ReadCase> cases = {
      {"local function g() return t.a end", false},
      {"pcall(function() return t.a end)", true},
      {"(function() return t.a end)()", true},
      {"function t.a.b() end", true},
      {"function t.c() end", false},
      {"local x = t.b", false},
      {"local x = t.b.c()", true},
      {"local x = t[k]", true},
      {"local x = t['a']", true},
      {"local x = other.a", false},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.statement);
    const AnalysedFixture a = analyse_fixture(c.statement + "\n");
    // Offset 0 is the first byte of the text, where the single statement starts.
    const std::optional<syntax::SyntaxNode> statement = statement_at_offset(*a.tree, 0);
    ASSERT_TRUE(statement.has_value());
    // The range 1000 to 1003 lies far behind these short texts, so it overlaps none of their
    // tokens.
    EXPECT_EQ(may_read_field_path(*a.tree, *statement, {"t", "a"}, syntax::TextRange{1000, 1003}), c.reads);
  }
}

// Offset 6 is both the end of the newline and the start of `y`. The statement found has to be the
// second one, which the check of its start proves.
TEST(DuplicateSetField, StatementAtAnOffsetTakesTheRightTokenBetweenTwo) {
  const AnalysedFixture a = analyse_fixture("x = 1\ny = 2\n");
  const std::optional<syntax::SyntaxNode> at_newline_end = statement_at_offset(*a.tree, a.at("y"));
  ASSERT_TRUE(at_newline_end.has_value());
  EXPECT_EQ(at_newline_end->text_range()->start, a.at("y"));
  // An offset behind the 12 bytes of the text gives no statement instead of the last one.
  EXPECT_FALSE(statement_at_offset(*a.tree, 1000).has_value());
}

}  // namespace
}  // namespace orvane::engine::diagnostics
