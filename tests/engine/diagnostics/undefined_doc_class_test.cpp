// The class-declaration rule: parents that name nothing or no table-like type, and
// inheritance cycles.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/diagnostics/undefined_doc_class.hpp"

namespace orvane::engine::diagnostics {
namespace {

using testing::analyse_fixture;
using testing::AnalysedFixture;

// Feeds annotation lines to the class-declaration rule and compares the reported lines for unknown
// parents, parents that cannot be inherited from, and circular inheritance. Most tests are tables
// run through class_problems, which analyses the source, calls the rule directly and renders three
// codes. The others need something that path does not give: the time the rule takes, the run
// through the shared runner, or findings about field and alias types.
std::vector<std::string> class_problems(const std::string& source) {
  const AnalysedFixture fixture = analyse_fixture(source);
  std::vector<Diagnostic> out;
  rule_undefined_doc_class().check_file(fixture.file, *fixture.tree, out);
  // Other findings of the rule are dropped here; the last test of the file renders its list
  // without a code filter.
  return testing::diagnostic_lines(fixture, out, {"undefined-doc-class", "invalid-class-parent", "circle-doc-class"});
}

struct DocClassCase {
  std::string source;
  std::vector<std::string> expected;
};

// The spelling of the parent decides first. Strings, `fun(...)`, unions and anything that reads as
// a number, including inf, NaN and -1e5, are non-class types, while `nan(1)` is treated as a name
// and is merely undefined. Generic arguments are ignored in the lookup, so `Base<number>` finds
// Base, but they stay in the message. An alias is judged by what it stands for: `table|string`
// passes because one member is a table, and an alias of string is refused with the resolved type
// added.
TEST(UndefinedDocClass, Parents) {
  const std::vector<DocClassCase> cases = {
      {"---@class A: table\n---@class B: any\n---@class C: unknown\n", {}},
      {"---@class A: string\n", {"1:1-1:20: [invalid-class-parent] cannot inherit from non-class type 'string'"}},
      {"---@class Base\n---@class A: Base\n", {}},
      {"---@class Base\n---@class A: Base<number>\n", {}},
      {"---@class A: Nowhere<number>\n",
       {"1:1-1:29: [undefined-doc-class] undefined class 'Nowhere<number>'"}},
      {"---@class A: Missing\n", {"1:1-1:21: [undefined-doc-class] undefined class 'Missing'"}},
      {"---@class A: \"lit\"\n", {"1:1-1:19: [invalid-class-parent] cannot inherit from non-class type '\"lit\"'"}},
      {"---@class A: fun(x)\n", {"1:1-1:20: [invalid-class-parent] cannot inherit from non-class type 'fun(x)'"}},
      {"---@class A: 12\n", {"1:1-1:16: [invalid-class-parent] cannot inherit from non-class type '12'"}},
      {"---@class A: inf\n", {"1:1-1:17: [invalid-class-parent] cannot inherit from non-class type 'inf'"}},
      {"---@class A: NaN\n", {"1:1-1:17: [invalid-class-parent] cannot inherit from non-class type 'NaN'"}},
      {"---@class A: -1e5\n", {"1:1-1:18: [invalid-class-parent] cannot inherit from non-class type '-1e5'"}},
      {"---@class A: nan(1)\n", {"1:1-1:20: [undefined-doc-class] undefined class 'nan(1)'"}},
      {"---@class A: X|Y\n", {"1:1-1:17: [invalid-class-parent] cannot inherit from non-class type 'X|Y'"}},
      {"---@alias TU table|string\n---@class A: TU\n", {}},
      {"---@alias Box<T> { value: T }\n---@class A: Box\n", {}},
      {"---@alias T table\n---@class A: T\n", {}},
      {"---@alias S string\n---@class A: S\n",
       {"2:1-2:15: [invalid-class-parent] cannot inherit from non-class type 'S' (resolves to `string`)"}},
  };
  for (const DocClassCase& c : cases) EXPECT_EQ(class_problems(c.source), c.expected) << c.source;
}

// Each class on a cycle gets one finding, on its own declaration, naming the parent that leads
// back: with `A: B, C` and only C returning to A, the message says "A -> C". Repeating `A: B` on a
// third line adds no second finding for A.
TEST(UndefinedDocClass, Cycles) {
  const std::vector<DocClassCase> cases = {
      {"---@class A: B\n---@class B: A\n",
       {"1:1-1:15: [circle-doc-class] circular inheritance: A -> B", "2:1-2:15: [circle-doc-class] circular inheritance: B -> A"}},
      {"---@class A: A\n", {"1:1-1:15: [circle-doc-class] circular inheritance: A -> "}},
      {"---@class A: B\n---@class B\n", {}},
      {"---@class A: B\n---@class B: A\n---@class A: B\n",
       {"1:1-1:15: [circle-doc-class] circular inheritance: A -> B", "2:1-2:15: [circle-doc-class] circular inheritance: B -> A"}},
      {"---@class A: B, C\n---@class B\n---@class C: A\n",
       {"1:1-1:18: [circle-doc-class] circular inheritance: A -> C", "3:1-3:15: [circle-doc-class] circular inheritance: C -> A"}},
  };
  for (const DocClassCase& c : cases) EXPECT_EQ(class_problems(c.source), c.expected) << c.source;
}

// A later declaration of a name walks from its own parents.
TEST(UndefinedDocClass, CycleThroughARedeclaredClass) {
  EXPECT_EQ(class_problems("---@class A\n---@class A: B\n---@class B: A\n"),
            (std::vector<std::string>{"2:1-2:15: [circle-doc-class] circular inheritance: A -> B"}));
  // With the bare declaration second, B reaches the A that has a parent, and both classes are on
  // the cycle.
  EXPECT_EQ(class_problems("---@class A: B\n---@class A\n---@class B: A\n"),
            (std::vector<std::string>{"1:1-1:15: [circle-doc-class] circular inheritance: A -> B",
                                      "3:1-3:15: [circle-doc-class] circular inheritance: B -> A"}));
}

// A long hierarchy leading into a cycle: only the classes on the cycle are reported, and the
// rule stays far from the seconds a walk per class with a search per step took.
TEST(UndefinedDocClass, LongHierarchyIntoACycle) {
  // C0 hangs below X, and each further class inherits from the one before it. Following the chain
  // anew from every class would take about 2000 * 1999 / 2, or two million, steps.
  constexpr int kClasses = 2000;
  std::string source = "---@class X: Y\n---@class Y: X\n---@class C0: X\n";
  // Starts at 1 because C0 is declared above with X as its parent.
  for (int i = 1; i < kClasses; ++i) {
    source += "---@class C" + std::to_string(i) + ": C" + std::to_string(i - 1) + "\n";
  }
  const AnalysedFixture fixture = analyse_fixture(source);
  std::vector<Diagnostic> out;
  // Taken after the analysis, so the limit below measures the rule alone. The steady clock is not
  // affected by changes of the system time.
  const auto start = std::chrono::steady_clock::now();
  rule_undefined_doc_class().check_file(fixture.file, *fixture.tree, out);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  // X and Y are the whole answer: the 2000 classes that lead into the cycle without being on it
  // must not appear.
  EXPECT_EQ(testing::diagnostic_lines(fixture, out, {"circle-doc-class"}),
            (std::vector<std::string>{"1:1-1:15: [circle-doc-class] circular inheritance: X -> Y",
                                      "2:1-2:15: [circle-doc-class] circular inheritance: Y -> X"}));
}

// A finding lands on the first `---@class` line in the file that begins with the class's
// name and holds the parent as a whole word.
TEST(UndefinedDocClass, WhereFindingsLand) {
  const std::vector<DocClassCase> cases = {
      {"---@class B: Missing\n---@class A: Missing\n",
       {"1:1-1:21: [undefined-doc-class] undefined class 'Missing'",
        "2:1-2:21: [undefined-doc-class] undefined class 'Missing'"}},
      {"--- @class A: Missing\n", {"1:1-1:22: [undefined-doc-class] undefined class 'Missing'"}},
      // The line is matched by its beginning, so a longer name declared first takes it.
      {"---@class AB: Missing\n---@class A: Missing\n",
       {"1:1-1:22: [undefined-doc-class] undefined class 'Missing'",
        "1:1-1:22: [undefined-doc-class] undefined class 'Missing'"}},
      {"---@class AB: Other\n---@class A: Missing\n",
       {"1:1-1:20: [undefined-doc-class] undefined class 'Other'",
        "2:1-2:21: [undefined-doc-class] undefined class 'Missing'"}},
      {"---@class A: MissingX\n---@class A: Missing\n",
       {"1:1-1:22: [undefined-doc-class] undefined class 'MissingX'",
        "2:1-2:21: [undefined-doc-class] undefined class 'Missing'"}},
  };
  for (const DocClassCase& c : cases) EXPECT_EQ(class_problems(c.source), c.expected) << c.source;
}

TEST(UndefinedDocClass, ThroughTheRunner) {
  // The other tests call the rule directly; this one reaches it through run_fixture.
  testing::HarnessOptions options;
  options.codes = {"undefined-doc-class", "invalid-class-parent", "circle-doc-class"};
  // Runs on annotation-only files too.
  EXPECT_EQ(testing::run_fixture("---@meta\n---@class A: Missing\n", options),
            (std::vector<std::string>{"2:1-2:21: [undefined-doc-class] undefined class 'Missing'"}));
  // The count is enough here, as the Cycles test pins the text of these two lines.
  EXPECT_EQ(testing::run_fixture("---@class A: B\n---@class B: A\n", options).size(), 2u);
}

// Besides parents, the rule reports unknown names used as the type of a field or an alias. Class A
// has no parent here, so both findings must come from those types.
TEST(UndefinedDocClass, FieldAndAliasTypesAreLowered) {
  const AnalysedFixture fixture =
      analyse_fixture("---@class A\n---@field f Nowhere\nlocal A = {}\n---@alias L Elsewhere\n");
  std::vector<Diagnostic> out;
  rule_undefined_doc_class().check_file(fixture.file, *fixture.tree, out);
  const std::vector<std::string> lines = testing::diagnostic_lines(fixture, out);
  // Fatal because both lines are indexed below; the list is printed so that a wrong count shows
  // what was reported.
  ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
  EXPECT_NE(lines[0].find("Nowhere"), std::string::npos);
  EXPECT_EQ(lines[0].substr(0, 2), "2:");
  EXPECT_NE(lines[1].find("Elsewhere"), std::string::npos);
  EXPECT_EQ(lines[1].substr(0, 2), "4:");
}

}  // namespace
}  // namespace orvane::engine::diagnostics
