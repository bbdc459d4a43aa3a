// Return statements as tuples against return-only alternatives: fitting and failing
// tuples, nil-only alternatives, values from one call, union members, the exemption of a
// returned call, and the bound on member combinations.
#include "engine/diagnostics/grouped_return_mismatch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"

namespace orvane::engine::diagnostics {
namespace {

// One row; an empty `lines` means that the return statement is accepted or exempt.
struct GroupedReturnCase {
  const char* name;
  std::string source;
  std::vector<std::string> lines;
};

std::vector<std::string> grouped_lines(const std::string& source) {
  return testing::run_fixture(source, {.codes = {"grouped-return-mismatch"}});
}

const std::string kFlagged = "---@return (true, string) | (false, nil)\nlocal function f(s)\n";

TEST(GroupedReturnMismatch, TuplesAgainstTheAlternatives) {
  // A tuple has to fit one alternative as a whole; positions are not mixed between alternatives.
  // That is why `false, 'a'` fails although each value occurs somewhere in the annotation. In the
  // union case, x as a number gives (number, string), which fits, but x as a string gives (string,
  // string), which fits neither. Separate @return lines form no alternatives, so the rule says
  // nothing about them.
  const std::vector<GroupedReturnCase> cases = {
      {"true with a string", kFlagged + "  return true, 'a'\nend\n", {}},
      {"false with nil", kFlagged + "  return false, nil\nend\n", {}},
      {"false with a string",
       kFlagged + "  return false, 'a'\nend\n",
       {"3:3-3:20: [grouped-return-mismatch] returned (false, string) but expected (true, string) | (false, nil)"}},
      {"too many values",
       kFlagged + "  return true, 'a', 3\nend\n",
       {"3:3-3:22: [grouped-return-mismatch] returned (true, string, number) but expected (true, string) | "
        "(false, nil)"}},
      {"untyped values fit anything", kFlagged + "  return s, s\nend\n", {}},
      {"a nil-only alternative takes nils",
       "---@return (string, number) | (nil)\nlocal function f(s)\n  return nil, s\nend\n",
       {}},
      {"a nil-only alternative rejects other values",
       "---@return (string, number) | (nil)\nlocal function f(s)\n  return 1, 'a'\nend\n",
       {"3:3-3:16: [grouped-return-mismatch] returned (number, string) but expected (string, number) | (nil)"}},
      {"one member of a union fits nothing",
       "---@param x number|string\n---@return (number, string) | (string, number)\nlocal function f(x)\n"
       "  return x, 'a'\nend\n",
       {"4:3-4:16: [grouped-return-mismatch] returned (number | string, string) but expected (number, string) | "
        "(string, number)"}},
      {"a returned call of a function with alternatives",
       kFlagged + "  return true, 'a'\nend\n---@return (true, string) | (false, nil)\nlocal function g(s)\n"
                  "  return f(s)\nend\n",
       {}},
      {"no alternatives", "---@return boolean\n---@return string\nlocal function f()\n  return false, 'a'\nend\n", {}},
  };
  for (const GroupedReturnCase& c : cases) EXPECT_EQ(grouped_lines(c.source), c.lines) << c.name;
}

TEST(GroupedReturnMismatch, ValuesFromOneCallMayBeNarrowerThanTheirTypes) {
  // `ok` and `value` come from the same call and so belong together. Taken separately, their types
  // would also allow pairs such as true with nil, which neither alternative accepts. The rule must
  // not report combinations that arise only from viewing them apart.
  const std::string source = kFlagged + "  return true, 'a'\nend\n" +
                             "---@return (true, string) | (false, nil)\nlocal function g(s)\n"
                             "  local ok, value = f(s)\n  return ok, value\nend\n";
  EXPECT_EQ(grouped_lines(source), std::vector<std::string>{});
}

TEST(GroupedReturnMismatch, AUnionPassesWhenEveryMemberFitsSomeAlternative) {
  // The analysis merges alternatives that differ in one position; set them apart here.
  const auto lines_with_alternatives = [](const std::string& returned) {
    // The fixture is not const because its functions are changed before the rule runs. The
    // annotations only give `x` its union type; the alternatives that matter are put in below.
    testing::AnalysedFixture fixture = testing::analyse_fixture(
        "---@param x number|string\n---@return number|string\n---@return number\nlocal function f(x)\n  return " +
        returned + "\nend\n");
    for (std::size_t i = 0; i < fixture.file.functions.size(); ++i) {
      analysis::Function& f = fixture.file.functions[i];
      // Functions without a node of their own in the file are skipped, so the replacement touches
      // only those defined in the fixture.
      if (!f.def_node.node_id) continue;
      f.overloads.clear();
      // Leaves the function with two return-only alternatives, (number, number) and (string,
      // number), which differ only in the first position.
      for (const core::ValueType& first : {core::ValueType::number(), core::ValueType::string()}) {
        core::ResolvedOverload alternative;
        alternative.is_return_only = true;
        alternative.returns = {first, core::ValueType::number()};
        f.overloads.push_back(alternative);
      }
    }
    std::vector<Diagnostic> out;
    // The rule has to run after the overloads are replaced, since it reads them from the changed
    // file.
    rule_grouped_return_mismatch().check_file(fixture.file, *fixture.tree, out);
    return testing::diagnostic_lines(fixture, out);
  };
  // For `x, 1` each member of the union finds a home: a number fits the first alternative and a
  // string fits the second.
  EXPECT_EQ(lines_with_alternatives("x, 1"), std::vector<std::string>{});
  // For `x, x` the two positions are expanded independently, so the pair (number, string) is also
  // tried. No alternative ends in a string, and the statement is reported.
  EXPECT_EQ(
      lines_with_alternatives("x, x"),
      std::vector<std::string>{"5:3-5:14: [grouped-return-mismatch] returned (number | string, number | string) but "
                               "expected (number, number) | (string, number)"});
}

TEST(GroupedReturnMismatch, TooManyCombinationsGetNoReport) {
  std::string members;
  // Joins 64 distinct string literals, 'v0' to 'v63', into one union, so each parameter of this
  // type multiplies the number of combinations by 64.
  for (int i = 0; i < 64; ++i) members += (i ? "|" : "") + std::string("'v") + std::to_string(i) + "'";
  // Writes a function with the given number of Wide parameters that returns them all. The
  // annotation offers as many numbers, or nil alone. No string literal fits either one, so silence
  // can only come from the bound and not from a match.
  const auto source_with = [&](int unions) {
    std::string params;
    std::string names;
    std::string numbers;
    for (int i = 0; i < unions; ++i) {
      const std::string name = "p" + std::to_string(i);
      params += "---@param " + name + " Wide\n";
      names += (i ? ", " : "") + name;
      numbers += i ? ", number" : "number";
    }
    return "---@alias Wide " + members + "\n" + params + "---@return (" + numbers + ") | (nil)\nlocal function f(" +
           names + ")\n  return " + names + "\nend\n";
  };
  // 64 * 64 combinations: at the cap, still tried and reported.
  EXPECT_EQ(grouped_lines(source_with(2)).size(), 1u);
  // Four unions of 64 members give 2^24 combinations: beyond the cap nothing is proved.
  EXPECT_EQ(grouped_lines(source_with(4)), std::vector<std::string>{});
}

}  // namespace
}  // namespace orvane::engine::diagnostics
