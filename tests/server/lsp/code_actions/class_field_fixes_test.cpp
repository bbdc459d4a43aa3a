// Declaring a class field that code assigns or reads: a `---@field` line below the class.
#include <gtest/gtest.h>

#include "action_fixture.hpp"

namespace orvane::server::lsp::code_actions::testing {
namespace {

// `value` is declared, the other three fields are not. `count` and `label` are assigned, in this
// order, and `missing` is just read, so the text yields both kinds of diagnostic. The same lines
// are repeated in `with_field_line`, and the two must be changed together.
const std::string kCounter =
    "---@class Counter\n---@field value number\nlocal Counter = {}\nfunction Counter:bump()\n"
    "  self.count = 0\n  self.label = \"x\"\n  return self.missing\nend\n";

// The new line belongs directly below `---@class`, ahead of the fields already declared, so it
// stays inside the annotation block of the class.
std::string with_field_line(const std::string& line) {
  return "---@class Counter\n" + line + "---@field value number\nlocal Counter = {}\nfunction Counter:bump()\n"
         "  self.count = 0\n  self.label = \"x\"\n  return self.missing\nend\n";
}

// The type comes from the assigned value: `0` gives `number` and `"x"` gives `string`. A field
// that is just read has no value to infer from and becomes `any`. The second row takes the
// diagnostic at index 1, since `count` is reported before `label`.
TEST(ClassFieldFixes, AssignedAndReadFieldsAreDeclared) {
  const FixCase cases[] = {
      {"assigned number", kCounter, "inject-field", {"Add `@field count` to `Counter`"},
       with_field_line("---@field count number\n")},
      {"assigned string", kCounter, "inject-field", {"Add `@field label` to `Counter`"},
       with_field_line("---@field label string\n"), 1},
      {"read field", kCounter, "undefined-field", {"Add `@field missing` to `Counter`"},
       with_field_line("---@field missing any\n")},
  };
  for (const auto& c : cases) expect_fix(c);
}

TEST(ClassFieldFixes, MessagesOfOtherClassesOrShapesGetNothing) {
  const auto f = analyse_for_actions(kCounter);
  // A real diagnostic supplies the range and source, so a refusal below can come from nothing but
  // the changed code or message.
  const Json d = f.first("inject-field");
  struct Case {
    const char* code;
    std::string message;
  };
  // The message must match from end to end: `on type` in place of `on class`, an empty field name
  // or one blank after the last quote is enough to get no fix. In the last row the field is `a`
  // and the rest, `b' on class 'Counter`, is taken as the class name.
  const Case cases[] = {
      {"inject-field", "injecting undefined field 'count' into class 'Elsewhere'"},
      {"undefined-field", "undefined field 'x' on class 'Elsewhere'"},
      {"undefined-field", "undefined field 'x' on type 'Counter'"},
      {"inject-field", "injecting undefined field '' into class 'Counter'"},
      {"inject-field", "injecting undefined field 'count' into class 'Counter' "},
      // The field is cut at the first separator: the class that remains is none of the file's.
      {"undefined-field", "undefined field 'a' on class 'b' on class 'Counter'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Json changed = d;
    changed["code"] = c.code;
    changed["message"] = c.message;
    EXPECT_EQ(fix_titles(f.actions(changed)), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace orvane::server::lsp::code_actions::testing
