// The undefined-field rule over fixtures through the real pipeline: which receivers are
// examined, the names conditions excuse, and the messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/diagnostics/field_guards.hpp"
#include "engine/diagnostics/undefined_field.hpp"

namespace orvane::engine::diagnostics {
namespace {

using testing::analyse_fixture;
using testing::AnalysedFixture;
using testing::diagnostic_lines;

std::vector<std::string> undefined_fields(const std::string& source) {
  const AnalysedFixture fixture = analyse_fixture(source);
  std::vector<Diagnostic> out;
  rule_undefined_field().check_file(fixture.file, *fixture.tree, out);
  return diagnostic_lines(fixture, out);
}

struct Case {
  const char* name;
  std::string source;
  std::vector<std::string> expected;
};

void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(undefined_fields(c.source), c.expected) << c.source;
  }
}

const std::string kFoo = "---@class Foo\n---@field a number\nlocal Foo = {}\n---@type Foo\nlocal obj = Foo\n";

TEST(UndefinedField, ClassReceivers) {
  run_cases({
      {"missing field of a class", kFoo + "print(obj.b)\n", {"6:11-6:12: [undefined-field] undefined field 'b' on class 'Foo'"}},
      {"declared field", kFoo + "print(obj.a)\n", {}},
  });
}

}  // namespace
}  // namespace orvane::engine::diagnostics
