// Function annotation checks: class generics repeated on methods, misplaced
// projections, tuple-union mixes, class type parameters, keyof self and the
// lowering of annotated types at their lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/diagnostics/function_annotation_checks.hpp"

namespace orvane::engine::diagnostics {
namespace {

using testing::ExpectedReport;

// The codes are named once because the expected reports repeat them. The rule also emits
// `undefined-doc-name`, which the cases spell out where it occurs.
constexpr std::string_view G = "redundant-class-generic";
constexpr std::string_view MALFORMED = "malformed-annotation";

// A two-line prefix that declares a class with one type parameter, T. Its trailing newline lets
// the annotations of a case start on their own line and attach to the function after them.
const std::string BOX = "---@class Box<T>\nlocal Box = {}\n";

// Each expected report is a code, a message and the piece of source it covers. `expect_lines` gets
// the source as well, so the cases quote annotation text instead of counting columns.
struct AnnotationCheckCase {
  const char* name;
  std::string source;
  std::vector<ExpectedReport> expected;
};

// Runs this rule alone and compares the complete list of lines, so an extra report fails a case
// just as a missing one does.
void run_annotation_check_cases(const std::vector<AnnotationCheckCase>& cases) {
  for (const AnnotationCheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(testing::run_rule(rule_function_annotation_checks(), c.source),
              testing::expect_lines(c.source, c.expected));
  }
}

TEST(FunctionAnnotationChecks, ClassGenericsOnMethods) {
  // `@generic T` is redundant only where the class already supplies T, so the same annotation on
  // the plain function `put` gives nothing. The last case repeats an identical `@param self` line
  // and still expects a single report.
  run_annotation_check_cases({
      {"generic repeated on a method", BOX + "---@generic T\n---@param x T\nfunction Box:put(x) end\n",
       {{G, "`@generic T` is already a type parameter on the class \u2014 remove it and use class-level generics",
         "---@generic T"}}},
      {"same line on a plain function", "---@generic T\n---@param x T\nfunction put(x) end\n", {}},
      {"param self reported once", BOX + "---@param self Box<T>\n---@param self Box<T>\nfunction Box:get() end\n",
       {{G, "`@param self` is unnecessary \u2014 class-level type parameters are inherited by colon methods automatically",
         "---@param self Box<T>"}}},
  });
}

TEST(FunctionAnnotationChecks, ProjectionsAndTupleUnions) {
  // `params<F>` stands for several positions, so a named parameter and a return are both refused
  // while `...` accepts it. For the mixed tuple union, the expected range runs over both @return
  // lines, because the conflict lies between them. Cases joined by a `---|` continuation count as
  // one annotation and pass.
  run_annotation_check_cases({
      {"params projection on a named parameter", "---@generic F\n---@param x params<F>\nfunction call(x) end\n",
       {{MALFORMED, "params<F> projection is only allowed in the vararg slot (`@param ... params<F>`)", "---@param x params<F>"}}},
      {"params projection in the vararg slot", "---@generic F\n---@param ... params<F>\nfunction call(...) end\n", {}},
      {"params projection in a return", "---@generic F\n---@return params<F>\nfunction call() end\n",
       {{MALFORMED, "params<F> projection cannot appear in @return (it expands multiple positions, not one)",
         "---@return params<F>"}}},
      {"tuple union mixed with another return",
       "---@return (number, string) | (nil, string)\n---@return boolean\nfunction f() end\n",
       {{MALFORMED, "cannot mix tuple-union @return with other @return annotations \u2014 use a single tuple-union line with "
            "`---|` continuations to list additional cases",
         "---@return (number, string) | (nil, string)\n---@return boolean"}}},
      {"one tuple union with continuations", "---@return (number, string)\n---| (nil, string)\nfunction f() end\n", {}},
  });
}

TEST(FunctionAnnotationChecks, ClassTypeParameters) {
  // One line can earn two reports. `self<T, U>` on Box passes two arguments where the class has
  // one parameter, and U also names no type; T is known from the class and adds nothing. On Plain,
  // which has no parameters, even T is undefined. `keyof self` depends on a receiver, so it passes
  // on `Box:pick` and fails on the plain function `pick`.
  run_annotation_check_cases({
      {"self return on a class without parameters", "---@class Plain\nlocal Plain = {}\n---@return self<T>\nfunction Plain:m() end\n",
       {{MALFORMED, "@return self<...> requires the method's class to declare type parameters", "---@return self<T>"},
        {"undefined-doc-name", "undefined type 'T'", "---@return self<T>"}}},
      {"self return with too many arguments", BOX + "---@return self<T, U>\nfunction Box:m() end\n",
       {{MALFORMED, "@return self<...> expects 1 type argument(s) to match the class, found 2", "---@return self<T, U>"},
        {"undefined-doc-name", "undefined type 'U'", "---@return self<T, U>"}}},
      {"self return matching the class", BOX + "---@return self<string>\nfunction Box:m() end\n", {}},
      {"requires a name the class lacks", BOX + "---@requires U: string\nfunction Box:m() end\n",
       {{MALFORMED, "@requires references `U`, which is not a type parameter of the method's class", "---@requires U: string"}}},
      {"requires a class parameter lowers the constraint", BOX + "---@requires T: string\nfunction Box:m() end\n", {}},
      {"keyof self on a plain function", "---@generic K: keyof self\n---@param k K\nfunction pick(k) end\n",
       {{MALFORMED, "`@generic K: keyof self` requires the function to be a method on a class \u2014 `self` has no receiver here",
         "---@generic K: keyof self"}}},
      {"keyof self on a method", BOX + "---@generic K: keyof self\n---@param k K\nfunction Box:pick(k) end\n", {}},
  });
}

TEST(FunctionAnnotationChecks, LoweringReportsAtTheAnnotationLine) {
  // Only `Nowhere` is unknown; `number` in the @return line lowers without a report, which leaves
  // exactly one line to check.
  const std::string source = "---@param x Nowhere\n---@return number\nfunction f(x) return 1 end\n";
  const auto lines = testing::run_rule(rule_function_annotation_checks(), source);
  // This has to be an ASSERT, since the checks after it read `lines[0]`.
  ASSERT_EQ(lines.size(), 1u);
  // The whole annotation line, 19 bytes.
  EXPECT_EQ(lines[0].rfind("1:1-1:20: [undefined-doc-name] ", 0), 0u) << lines[0];
  // `rfind` with position 0 matches only at the start of the string, so the check before this one
  // fixes the range and the code. The rest of the message is held only to naming the missing type,
  // which leaves its wording free.
  EXPECT_NE(lines[0].find("Nowhere"), std::string::npos) << lines[0];
  EXPECT_TRUE(rule_function_annotation_checks().is_annotation_rule());
}

TEST(FunctionAnnotationChecks, OverloadTypesReportAtTheirOwnLine) {
  // The two overloads have the same shape and differ in the parameter type, so a report placed on
  // the first line would show that the overload's own line was lost. `---@overload fun(a:
  // Missing): string` is 36 bytes, hence the exclusive end column 37.
  const std::string source =
      "---@overload fun(a: number): string\n---@overload fun(a: Missing): string\nfunction f(a) end\n";
  const auto lines = testing::run_rule(rule_function_annotation_checks(), source);
  ASSERT_EQ(lines.size(), 1u);
  // The second overload's line, to its end.
  EXPECT_EQ(lines[0].rfind("2:1-2:37: ", 0), 0u) << lines[0];
}

}  // namespace
}  // namespace orvane::engine::diagnostics
