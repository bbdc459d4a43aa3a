// The unknown-field-type rule: fields annotated at an assignment by their declared type,
// `---@field` lines and fields assigned from code by the type of their value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"

namespace orvane::engine::diagnostics {
namespace {

std::vector<std::string> field_type_lines(const std::string& source) { return testing::run_fixture(source, "unknown-field-type"); }

TEST(UnknownFieldType, DeclaredAndAssignedFields) {
  EXPECT_EQ(field_type_lines("---@class C\n"
                             "---@field a any\n"
                             "---@field b any|nil\n"
                             "---@field n number\n"
                             "---@field o number?\n"
                             "local C = {}\n"
                             "C.d = nil --[[@as any]]\n"
                             "C.e = 1\n"
                             "---@type any\n"
                             "C.f = 1\n"),
            (std::vector<std::string>{
                // `---@field` lines are judged by the value made for them.
                "2:1-2:16: [unknown-field-type] field 'a' on 'C' has type `any`",
                "3:1-3:20: [unknown-field-type] field 'b' on 'C' has type `any?`",
                "7:1-7:4: [unknown-field-type] field 'd' on 'C' has type `any`",
                "10:1-10:4: [unknown-field-type] field 'f' on 'C' is annotated `any`",
            }));
}

// A class table holds a copy of every ancestor's field; a copy is judged as its own class
// sees it (annotated there unless the class's own field lines name it), and only the first
// report at a place is kept, so a child declared before its parent names the child.
TEST(UnknownFieldType, InheritedCopiesAreJudgedAsTheirClassSeesThem) {
  EXPECT_EQ(field_type_lines("---@class Child : Base\n"
                             "---@field c number\n"
                             "local Child = {}\n"
                             "---@class Base\n"
                             "---@field a any\n"
                             "---@field n number\n"
                             "local Base = {}\n"
                             "---@type any\n"
                             "Base.f = 1\n"
                             "---@class Grand : Child\n"
                             "---@field a any\n"
                             "---@field n any\n"
                             "local Grand = {}\n"),
            (std::vector<std::string>{
                // Child's copy comes first: annotated there, as Child's lines do not name it.
                "5:1-5:16: [unknown-field-type] field 'a' on 'Child' is annotated `any`",
                "9:1-9:7: [unknown-field-type] field 'f' on 'Base' is annotated `any`",
                // Grand names `a` and `n` again: its own fields, judged by their values.
                "11:1-11:16: [unknown-field-type] field 'a' on 'Grand' has type `any`",
                "12:1-12:16: [unknown-field-type] field 'n' on 'Grand' has type `any`",
            }));
}

TEST(UnknownFieldType, TablesWithoutAClassNameAreNotChecked) {
  EXPECT_EQ(field_type_lines("local t = {}\nt.d = nil --[[@as any]]\n"), std::vector<std::string>{});
}

TEST(UnknownFieldType, AnnotationOnlyFilesAreNotChecked) {
  EXPECT_EQ(field_type_lines("---@meta\n---@class C\n---@field a any\nlocal C = {}\n"), std::vector<std::string>{});
}

}  // namespace
}  // namespace orvane::engine::diagnostics
