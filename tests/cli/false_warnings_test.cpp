// `check --severity hint` through the real binary, against the game API stubs the build
// packs, on small add-ons whose code is correct (the expected output is empty, or only the
// true findings beside them): patterns once taken for mistakes, each beside a case that
// shows the same rule still reporting what it should.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_process.hpp"
#include "support/temp_dir.hpp"

namespace orvane::cli {
namespace {

namespace fs = std::filesystem;

const fs::path FIXTURES = fs::path(ORVANE_FIXTURES_DIR) / "false_warnings";
const fs::path PACKED_STUBS = ORVANE_PACKED_STUBS_DIR;

struct Row {
  const char* name;
  // A folder under tests/fixtures/false_warnings/, checked as the workspace.
  const char* folder;
  // Standard output, exactly.
  const char* expected;
};

const Row ROWS[] = {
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

// A copy of the binary beside a copy of the packed stubs, so no other stubs folder is found.
class FalseWarnings : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    box_ = new test::TempDir;
    binary_ = box_->path() / "bin" / "orvane_ls";
    fs::create_directories(binary_.parent_path());
    fs::copy_file(ORVANE_LS_BINARY, binary_);
    if (fs::exists(PACKED_STUBS / "precomputed.bin.zst"))
      fs::copy(PACKED_STUBS, binary_.parent_path() / "stubs", fs::copy_options::recursive);
  }
  static void TearDownTestSuite() {
    delete box_;
    box_ = nullptr;
  }

  static test::TempDir* box_;
  static fs::path binary_;
};

test::TempDir* FalseWarnings::box_ = nullptr;
fs::path FalseWarnings::binary_;

TEST_F(FalseWarnings, CheckReportsOnlyTheTrueFindings) {
  ASSERT_TRUE(fs::exists(binary_.parent_path() / "stubs" / "precomputed.bin.zst"))
      << "no packed stubs in " << PACKED_STUBS.string()
      << ": the build packs them from the game API annotation set at ../shared/data/annotations/";
  for (const Row& row : ROWS) {
    SCOPED_TRACE(row.name);
    // The add-on copied out of the sources, so the run sees nothing beside it.
    const test::TempDir addon;
    fs::copy(FIXTURES / row.folder, addon.path(), fs::copy_options::recursive);
    test::ProcessOptions options;
    options.env["ORVANE_LS_LOG"] = std::nullopt;
    options.env["ORVANE_LS_LOG_STYLE"] = "never";
    const test::ProcessResult r =
        test::run_process({binary_.string(), "check", "--severity", "hint", addon.path().string()}, options);
    EXPECT_EQ(r.out, row.expected) << row.folder << "\n" << r.err;
    EXPECT_EQ(r.status, row.expected[0] == '\0' ? 0 : 1) << row.folder << "\n" << r.err;
  }
}

}  // namespace
}  // namespace orvane::cli
