// The duplicate-index rule over small table constructors: which keys collide, and
// where the report and its related item point.
#include <gtest/gtest.h>

#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/duplicate_index.hpp"
#include "diagnostic_harness.hpp"

namespace orvane::engine::diagnostics {
namespace {

using testing::AnalysedFixture;
using testing::analyse_fixture;
using testing::Expected;

// Calls the rule directly and keeps the Diagnostic objects, because the text lines carry neither
// the related items nor the severity that the tests below look at.
std::vector<Diagnostic> run_duplicate_index(const AnalysedFixture& a) {
  std::vector<Diagnostic> out;
  rule_duplicate_index().check_file(a.file, *a.tree, out);
  return out;
}

struct DuplicateIndexCase {
  std::string name;
  std::string source;
  std::vector<Expected> expected;
};

// Keys collide by their written text: a name equals a quoted string of the same letters in either
// quote style, but escapes are not decoded and long brackets stay part of the text. Positional
// values, number keys and keys given by a variable have no such text and are not compared.
TEST(DuplicateIndex, KeysThatCollideAndKeysThatDoNot) {
  const std::string_view code = codes::DUPLICATE_INDEX.code;
  // The first field is not reported, just its repeats, and the range covers the whole field with
  // its value. The values differ so that a text like `a = 2` picks out one field.
  const std::vector<DuplicateIndexCase> cases = {
      {"three names", "local t = { a = 1, a = 2, a = 3 }\n",
       {{code, "duplicate field 'a'", "a = 2"}, {code, "duplicate field 'a'", "a = 3"}}},
      {"name and bracketed string", "local t = { a = 1, [\"a\"] = 2 }\n",
       {{code, "duplicate field 'a'", "[\"a\"] = 2"}}},
      {"both quote styles", "local t = { [\"x\"] = 1, ['x'] = 2 }\n", {{code, "duplicate field 'x'", "['x'] = 2"}}},
      {"long bracket keeps its brackets", "local t = { [ [[x]] ] = 1, x = 2 }\n", {}},
      {"escapes stay undecoded", "local t = { [\"\\97\"] = 1, a = 2 }\n", {}},
      {"nested constructor has its own keys", "local t = { a = 1, { a = 2 } }\n", {}},
      {"nested duplicates are found", "local t = { { b = 1, b = 2 } }\n", {{code, "duplicate field 'b'", "b = 2"}}},
      {"positional values", "local t = { 1, 1, a, a }\n", {}},
      {"number keys have no text", "local t = { [1] = 1, [1] = 2 }\n", {}},
      {"name keys are not values", "local a = 'k'\nlocal t = { [a] = 1, [a] = 2 }\n", {}},
  };
  for (const DuplicateIndexCase& c : cases) {
    SCOPED_TRACE(c.name);
    const AnalysedFixture a = analyse_fixture(c.source);
    testing::expect_diagnostics(a, run_duplicate_index(a), c.expected);
  }
}

// With three equal keys the third still points at the first and not at the second.
TEST(DuplicateIndex, EveryRepeatPointsAtTheFirstOccurrence) {
  const AnalysedFixture a = analyse_fixture("local t = { a = 1, a = 2, a = 3 }\n");
  const std::vector<Diagnostic> found = run_duplicate_index(a);
  // An ASSERT ends the test here, so a missing report cannot let the loop pass without checking
  // anything.
  ASSERT_EQ(found.size(), 2u);
  for (const Diagnostic& d : found) {
    ASSERT_EQ(d.related.size(), 1u);
    EXPECT_EQ(d.related[0].message, "First occurrence here");
    EXPECT_FALSE(d.related[0].file.has_value());
    EXPECT_EQ(d.related[0].start, a.at("a = 1"));
    // `a = 1` is 5 bytes long, so the related range covers key and value like the report itself.
    EXPECT_EQ(d.related[0].end, a.at("a = 1") + 5);
    EXPECT_EQ(d.severity, SEVERITY_WARNING);
  }
}

// Past a few keys the first occurrences move to a map: a key met before the move and one
// met after are both found, and the next constructor starts empty again.
TEST(DuplicateIndex, WideConstructors) {
  std::string source = "local t = { ";
  // The trailing comma leaves the constructor open for the two repeats added below.
  for (int i = 1; i <= 40; ++i) source += "k" + std::to_string(i) + " = 1, ";
  // k1 repeats an early key and k30 a late one. The second table uses both names once, so keys
  // carried over from the first table would add reports.
  source += "k1 = 2, k30 = 2 }\nlocal u = { k1 = 1, k30 = 1 }\n";
  const AnalysedFixture a = analyse_fixture(source);
  const std::vector<Diagnostic> found = run_duplicate_index(a);
  const std::string_view code = codes::DUPLICATE_INDEX.code;
  testing::expect_diagnostics(a, found,
                              {{code, "duplicate field 'k1'", "k1 = 2"}, {code, "duplicate field 'k30'", "k30 = 2"}});
  ASSERT_EQ(found.size(), 2u);
  ASSERT_EQ(found[0].related.size(), 1u);
  // The text with ` = 1` cannot match inside k10 to k19, and the first match lies in the first
  // table, not in the second.
  EXPECT_EQ(found[0].related[0].start, a.at("k1 = 1"));
  ASSERT_EQ(found[1].related.size(), 1u);
  EXPECT_EQ(found[1].related[0].start, a.at("k30 = 1"));
}

// The escaped bytes are U+FFFD in UTF-8. Both keys are equal, so they would collide if the rule
// did not skip them.
TEST(DuplicateIndex, KeysHoldingAReplacementCharacterAreSkipped) {
  const AnalysedFixture a = analyse_fixture("local t = { [\"\xEF\xBF\xBD\"] = 1, [\"\xEF\xBF\xBD\"] = 2 }\n");
  EXPECT_TRUE(run_duplicate_index(a).empty());
}

}  // namespace
}  // namespace orvane::engine::diagnostics
