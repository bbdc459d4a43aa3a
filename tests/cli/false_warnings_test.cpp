// Patterns of correct add-on code that drew false warnings, each beside a folder that shows a
// true finding of the same rule: `check --severity hint` through the real binary, against the
// game-API stubs the build packs, must print exactly the row's findings.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "support/run_process.hpp"
#include "support/temp_dir.hpp"

namespace orvane::cli {
namespace {

namespace fs = std::filesystem;

// Joined with a row's folder inside the test body. Both paths here come from macros that the build
// has to define as strings.
const fs::path FOLDERS = fs::path(ORVANE_FIXTURES_DIR) / "false_warnings";
// Used only to check that the stubs exist. The path isn't passed to the binary, so it must name
// the folder the binary reads by itself.
const fs::path kFixtureStubs = ORVANE_PACKED_STUBS_DIR;

struct Row {
  // Shown only when the output differs, to say in words which pattern broke.
  const char* name;
  // Also becomes the test's name, so two rows can't share a folder: GoogleTest refuses duplicate
  // parameter names in one suite.
  const char* folder;  // under tests/fixtures/false_warnings
  // Decides the expected exit status too: 0 for an empty string, 1 for anything else. It must not
  // be null, because the test reads its first character.
  const char* out;     // the findings, exactly; empty for none
};

// Each finding reads path:line:column: severity[code] message and ends with a newline.
// Neighbouring string literals join, so a long finding may span two literals and still be one
// line. Order counts as well: in class_table_parent_wrong_field the finding at 5:13 stands before
// the one at 5:11, so sorting a row by column would break it.
const Row ROWS[] = {
    {"one class declared in several files", "class_in_several_files", ""},
    {"a misspelt member of that class", "class_in_several_files_typo",
     "b.lua:3:33: warning[undefined-field] undefined field 'Helpr' on class 'MyPrivate'\n"},
    {"methods defined through a typed alias of a global", "typed_alias_of_global", ""},
    {"misspelt members of that global and of the alias's class", "typed_alias_of_global_typo",
     "use.lua:2:43: warning[undefined-field] undefined field 'GetCurrentCombt' on class 'MyMeter'\n"
     "use.lua:5:39: warning[undefined-field] undefined field 'GetSegments' on class 'mymeter'\n"},
    {"a table that is also a function", "table_that_is_a_function", ""},
    {"a call of a plain table", "calling_a_plain_table",
     "a.lua:2:1: warning[cannot-call] cannot call a value of type '{n: number}'\n"
     "a.lua:3:1: warning[cannot-call] cannot call a value of type '{... 3 fields}'\n"},
    {"a class whose parent is the built-in table", "class_table_parent", ""},
    {"a wrongly typed field of that class", "class_table_parent_wrong_field",
     "a.lua:5:13: warning[field-type-mismatch] expected `number` for field 'x', got `string`\n"
     "a.lua:5:11: warning[assign-type-mismatch] cannot assign '{x: string}' to 'p' (expected 'Point'); wrong type "
     "for field: 'x' (expected `number`, got `string`)\n"},
    {"the literal that defines a class, its fields assigned later", "class_literal_defines_fields", ""},
    {"an instance literal that lacks a field of its class", "class_instance_literal_missing_field",
     "a.lua:7:14: warning[missing-fields] missing required field 'Options' in class 'Bars'\n"
     "a.lua:7:14: warning[assign-type-mismatch] cannot assign '{numBars: number}' to 'copy' (expected 'Bars'); "
     "missing fields: Load, Options\n"},
    {"an undeclared field takes what is assigned", "field_takes_assigned_type", ""},
    {"a declared field given a value of another type", "declared_field_type_mismatch",
     "a.lua:8:17: warning[field-type-mismatch] expected `number` for field 'count', got `string`\n"},
    {"a local used only as a method-definition target", "method_target_local", ""},
    {"a local that nothing uses", "unused_local_still_reported",
     "a.lua:2:7: hint[unused-local] unused local 'spare'\n"},
    {"a parameter typed from its use accepts what its callers pass", "inferred_param_types", ""},
    {"an annotated parameter does not",
     "annotated_param_types",
     "pick.lua:4:20: warning[generic-constraint-mismatch] type `string` does not satisfy constraint `table` on generic "
     "`T`\n"
     "pick.lua:3:12: warning[type-mismatch] expected `table` for parameter 'icon', got `number`\n"},
    {"`any` and `T?` parameters may be left out", "any_optional_param", ""},
    {"a required parameter before them may not", "any_param_still_required",
     "bars.lua:5:1: warning[missing-parameter] missing argument for parameter 'timer'\n"},
    {"a block holding only `break` is not empty", "break_only_block", ""},
    {"a block holding nothing is", "empty_block_still_reported", "loop.lua:2:3: hint[empty-block] empty block\n"},
    {"a comment after a directive's codes", "diagnostic_comment", ""},
    {"an unknown code before such a comment",
     "diagnostic_code_typo",
     "use.lua:2:7: warning[undefined-global] undefined global 'SomeOtherAddonGlobal'\n"
     "use.lua:1:35: warning[unknown-diag-code] unknown diagnostic code 'undefined-globl'\n"},
    {"`select(n, ...)` fills any number of targets", "vararg_call_values", ""},
    {"a call of a known count does not",
     "fixed_call_values",
     "items.lua:3:1: warning[unbalanced-assignments] one() returns 1 value but assigned to 2 variables\n"
     "items.lua:4:1: warning[unbalanced-assignments] select() returns 1 value but assigned to 2 variables\n"},
    {"a global written through `_G` is explicit", "explicit_global_write", ""},
    {"a plain global write is implicit", "implicit_global_write",
     "frame.lua:1:1: warning[create-global] implicit global creation 'MyAddonFrameName'\n"},
    {"a narrowed version is no assignment", "narrowing_not_assignment", ""},
    {"a later assignment is",
     "declared_type_still_checked",
     "narrow.lua:4:5: warning[assign-type-mismatch] cannot assign 'nil' to 'x' (expected 'string')\n"},
    {"a field set twice in a row", "duplicate_set_field",
     "set.lua:4:1: warning[duplicate-set-field] field 'width' already set on 'Settings'\n"},
    {"a field read or another field set in between", "duplicate_set_field_read_between", ""},
    {"call arity through the function a receiver's type argument binds",
     "generic_param_arity",
     "builder.lua:10:1: warning[missing-parameter] missing argument for parameter 'a'\n"
     "builder.lua:12:16: warning[redundant-parameter] expected at most 3 argument(s) but got 4\n"},
    {"a possibly-nil call result indexed", "nil_call_result",
     "find.lua:7:9: warning[need-check-nil] field access on possibly-nil value of type 'Item?'\n"},
    {"the same result indexed once tested", "nil_call_result_guarded", ""},
};

// What a failing row prints for its parameter.
void PrintTo(const Row& row, std::ostream* os) { *os << row.folder; }

// Holds no state: a row gets its own folder and its own process, so rows can run alone or in any
// order.
class FalseWarnings : public ::testing::TestWithParam<Row> {};

// Copied to a fresh folder, so no configuration above the fixtures is found.
void copy_folder(const fs::path& from, const test::TempDir& to) {
  // Only regular files are copied, each under its path below the fixture, so an empty folder in a
  // fixture has no counterpart in the copy.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
    if (!entry.is_regular_file()) continue;
    // Binary mode keeps line endings and other bytes as they are in the fixture, since the
    // findings depend on exact lines and columns.
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    // Streaming an empty file sets the fail bit of text, but str() still returns "", so the copy
    // is an empty file too.
    text << in.rdbuf();
    // The relative path keeps files of subfolders in their place.
    to.write(fs::relative(entry.path(), from), text.str());
  }
}

// For unused_local_still_reported this copies the folder, runs the check on the copy and expects
// the single hint line with status 1. For method_target_local it expects no output and status 0.
TEST_P(FalseWarnings, PrintsExactlyTheRowsFindings) {
  const Row& row = GetParam();
  // The binary reads the stubs packed beside it.
  ASSERT_TRUE(fs::exists(kFixtureStubs / "precomputed.bin.zst"))
      << "no packed stubs in " << kFixtureStubs
      << ": the build packs them from the game API annotation set at ../shared/data/annotations/";
  const fs::path folder = FOLDERS / row.folder;
  // Stops a row with a misspelt folder here, with the path in the message; otherwise the directory
  // iterator in copy_folder would throw.
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  const test::TempDir dir;
  copy_folder(folder, dir);
  test::ProcessOptions options;
  options.env["ORVANE_LS_LOG"] = std::nullopt;
  options.env["ORVANE_LS_LOG_STYLE"] = "never";
  // Warning is the default level, so without this option the unused-local and empty-block rows
  // would print nothing. It also makes the empty rows stricter, since a stray hint fails them.
  const test::ProcessResult r = test::run_orvane_ls({"check", "--severity", "hint", dir.path().string()}, options);
  // Compares the whole output, so an extra, missing or reordered finding fails. Being an EXPECT,
  // it lets the status below be checked as well.
  EXPECT_EQ(r.out, row.out) << row.name;
  // The first character tells an empty row from one with findings. Standard error is printed on a
  // mismatch, as it may say why the run ended differently.
  EXPECT_EQ(r.status, *row.out ? 1 : 0) << r.err;
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name, so any other
// character becomes an underscore. A folder "a-b" would give a_b and then clash with a folder
// "a_b".
std::string row_test_name(const ::testing::TestParamInfo<Row>& info) {
  std::string name = info.param.folder;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// The name function makes a row selectable by its folder, as in
// Rows/FalseWarnings.PrintsExactlyTheRowsFindings/any_optional_param.
INSTANTIATE_TEST_SUITE_P(Rows, FalseWarnings, ::testing::ValuesIn(ROWS), row_test_name);

}  // namespace
}  // namespace orvane::cli
