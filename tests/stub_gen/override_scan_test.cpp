// The stub scan list with overrides, the shadowing stop, and unreadable files as failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "stub_gen/override_scan.hpp"
#include "stub_gen/unreadable_files.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// vendor/Annotations/{Core,FrameXML}, generated/ and overrides/ under one folder.
struct Roots {
  // Must stay the first member: members are initialised in declaration order, and the paths below
  // are built from `dir.path()`.
  TempDir dir;
  std::vector<fs::path> vendor = {dir.path() / "vendor/Annotations/Core", dir.path() / "vendor/Annotations/FrameXML"};
  fs::path generated = dir.path() / "generated";
  fs::path overrides = dir.path() / "overrides";

  // The files are empty because the scan decides by path and name, not by content.
  void files(std::initializer_list<const char*> names) const {
    for (const char* name : names) dir.write(name, "");
  }
  std::vector<std::string> relative(const std::vector<fs::path>& paths) const {
    std::vector<std::string> out;
    for (const fs::path& path : paths) out.push_back(path.lexically_relative(dir.path()).string());
    return out;
  }
};

// An override drops the vendor file with the same stem, so the vendor `Foo.lua` gives way, and the
// fixed stems drop the vendor `Enum.lua` without any override. Generated files are not dropped
// this way: `generated/GlobalStrings.lua` stays and the override of that name is left out instead,
// as is `GlobalColors.lua` in a subfolder. The lower-case `globalstrings.lua` is a different name
// and stays.
TEST(OverrideScan, VendorThenGeneratedThenOverrides) {
  Roots roots;
  roots.files({"vendor/Annotations/Core/Foo.lua", "vendor/Annotations/Core/Enum.lua", "vendor/Annotations/FrameXML/Bar.lua",
               "generated/GlobalStrings.lua", "generated/Gen.lua", "overrides/Foo.lua", "overrides/GlobalStrings.lua",
               "overrides/sub/GlobalColors.lua", "overrides/globalstrings.lua"});
  PathSet override_paths;
  ::testing::internal::CaptureStderr();
  auto listed = list_stub_files(roots.vendor, roots.generated, roots.overrides, GENERATED_STUB_STEMS, override_paths);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[INFO  orvane_stub_gen::stub_gen::orchestrate] Scanning stubs...\n");
  ASSERT_TRUE(listed.ok()) << listed.failure().message;
  EXPECT_EQ(roots.relative(listed.value()),
            (std::vector<std::string>{"vendor/Annotations/FrameXML/Bar.lua", "generated/Gen.lua",
                                      "generated/GlobalStrings.lua", "overrides/Foo.lua",
                                      "overrides/globalstrings.lua"}));
  // The set records only overrides that made it into the list, so the two that were left out are
  // missing here too.
  EXPECT_EQ(override_paths, (PathSet{roots.overrides / "Foo.lua", roots.overrides / "globalstrings.lua"}));

  // No dominated stems: every vendor file is listed; a second call adds nothing new to the set.
  auto all = scan_paths_with_overrides(roots.vendor, roots.generated, roots.overrides, {}, override_paths);
  // Three vendor, two generated and two override files. `Foo.lua` now appears from both sides, and
  // the overrides of global files are still left out.
  EXPECT_EQ(all.size(), 7u);
  EXPECT_EQ(override_paths.size(), 2u);

  std::vector<fs::path> kept;
  // The whole file name is compared, in whatever folder it lies, so the `.bak` file is kept
  // although its name begins with that of a global file.
  drop_global_stub_files({"a/GlobalVariables.lua", "b/GlobalStrings.lua.bak", "GlobalColors.lua", "x.lua"}, kept);
  EXPECT_EQ(kept, (std::vector<fs::path>{"b/GlobalStrings.lua.bak", "x.lua"}));
}

// One override may replace one vendor file. `Alpha` is found twice under a single vendor root and
// `Zed` once under each, and both count as shadowing, while `One` has a single match and is not
// reported.
TEST(OverrideScan, AStemThatShadowsSeveralVendorFilesStops) {
  Roots roots;
  roots.files({"vendor/Annotations/Core/A/Zed.lua", "vendor/Annotations/FrameXML/Zed.lua",
               "vendor/Annotations/Core/A/Alpha.lua", "vendor/Annotations/Core/B/Alpha.lua",
               "vendor/Annotations/Core/One.lua", "overrides/Zed.lua", "overrides/Alpha.lua", "overrides/One.lua"});
  PathSet override_paths;
  ::testing::internal::CaptureStderr();
  auto listed = list_stub_files(roots.vendor, roots.generated, roots.overrides, GENERATED_STUB_STEMS, override_paths);
  // Fetched before the ASSERT, which returns from the test when it fails and would leave stderr
  // captured for later tests.
  const std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(listed.ok());
  EXPECT_TRUE(listed.failure().message.starts_with(
      "Stub regeneration aborted \u2014 2 override stem(s) shadow multiple vendor files. An override dominates"))
      << listed.failure().message;
  const fs::path core = roots.vendor[0];
  // Every offending stem is logged before the call fails, so one run shows them all. The stems
  // come in sorted order, not in the order the files were made, and the paths follow the order of
  // the vendor roots.
  EXPECT_EQ(log, "[INFO  orvane_stub_gen::stub_gen::orchestrate] Scanning stubs...\n"
                 "[ERROR orvane_stub_gen::stub_gen::util] Override stem `Alpha` shadows 2 vendor files: " +
                     (core / "A/Alpha.lua").string() + ", " + (core / "B/Alpha.lua").string() +
                     "\n[ERROR orvane_stub_gen::stub_gen::util] Override stem `Zed` shadows 2 vendor files: " +
                     (core / "A/Zed.lua").string() + ", " + (roots.vendor[1] / "Zed.lua").string() + "\n");
  // The check comes before overrides are recorded, so a failed call leaves the caller's set
  // untouched.
  EXPECT_TRUE(override_paths.empty());
  // The fixed stems are added only after the check: they may name several vendor files.
  EXPECT_TRUE(check_override_shadowing(roots.vendor, {"One"}).ok());
}

// Duplicates are judged by the finished text, path and reason together. The repeated `Permission
// denied` for `a.lua` is dropped, but the same path with a new reason is added. Earlier entries
// stay and new ones go to the end.
TEST(OverrideScan, UnreadableFilesAreRecordedOnce) {
  std::vector<std::string> failures = {"earlier"};
  // The byte `\xff` is not valid UTF-8 and comes out as the replacement character U+FFFD, the
  // bytes `ef bf bd` in the expected text. The zero in each entry has no effect on the text.
  const std::vector<syntax::UnreadableFile> first = {{"/s/a.lua", 0, "Permission denied (os error 13)"},
                                                     {"/s/b\xff.lua", 0, "Is a directory (os error 21)"}};
  record_unreadable_files(first, failures);
  const std::vector<syntax::UnreadableFile> second = {{"/s/a.lua", 0, "Permission denied (os error 13)"},
                                                      {"/s/a.lua", 0, "No such file or directory (os error 2)"}};
  record_unreadable_files(second, failures);
  EXPECT_EQ(failures, (std::vector<std::string>{"earlier", "/s/a.lua: unreadable (Permission denied (os error 13))",
                                                "/s/b\xef\xbf\xbd.lua: unreadable (Is a directory (os error 21))",
                                                "/s/a.lua: unreadable (No such file or directory (os error 2))"}));
}

}  // namespace
}  // namespace orvane::stub_gen
