// The two scan-and-build passes: which files each pass reads, which carry the override
// mark, the fixed stems, and the inferred files that only the retail checkout brings.
#include "stub_gen/orchestrate/two_passes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

namespace fs = std::filesystem;

// Runs the two passes over a small checkout, an overrides folder and a generated folder, and
// checks which paths were read and which globals remain. PassFixture writes the tree and fills the
// RegenerationRun, and its retail flag decides how far the run goes. Without retail the first pass
// is the result; with it, two inferred files are written to the generated folder and read by a
// second pass together with the first list, and that scan ends up in passes.pass.
struct PassFixture {
  test::TempDir dir;
  RegenerationRun run;

  explicit PassFixture(bool retail) {
    dir.write("checkout/Annotations/Core/Frame.lua", "---@class Frame\nfunction VendorFrame() end\n");
    // No override shares the stem Event, yet both tests expect this file to be left out: it is one
    // of the fixed stems. Frame.lua is left out because an override has its stem.
    dir.write("checkout/Annotations/Core/Data/Event.lua", "function VendorEvent() end\n");
    dir.write("checkout/Annotations/Core/Kept.lua", "function Kept() end\n");
    dir.write("checkout/Annotations/FrameXML/Ui.lua", "function Ui() end\n");
    dir.write("overrides/Frame.lua", "function OverrideFrame() end\n");
    // Two overrides with the same stem are both read, since a stem displaces vendor files and not
    // other overrides.
    dir.write("overrides/a/Twice.lua", "function TwiceA() end\n");
    dir.write("overrides/b/Twice.lua", "function TwiceB() end\n");
    // Generated files are read alongside the vendor ones but carry no override mark.
    dir.write("work/generated/ClassicGlobals.lua", "function Classic() end\n");
    fs::create_directories(dir.path() / "ui");
    run.annotations_checkout = dir.path() / "checkout";
    run.overrides_dir = dir.path() / "overrides";
    run.generated_dir = dir.path() / "work" / "generated";
    run.combined_dir = dir.path() / "work" / "combined";
    // The ui folder exists either way, so this flag alone makes the difference between the two
    // tests.
    run.retail_cloned = retail;
    run.retail_checkout = dir.path() / "ui";
  }

  fs::path generated(const char* name) const { return run.generated_dir / name; }
};

// Takes its argument by value, so the caller's list keeps its order. Comparing sorted copies
// leaves the reading order unchecked but still catches a path listed twice.
std::vector<fs::path> sorted(std::vector<fs::path> paths) {
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(BothPasses, OverridesReplaceVendorFilesByStemAndCarryTheMark) {
  PassFixture f(false);
  StubTimer timer;
  const BothPasses passes = scan_and_build_both_passes(f.run, timer);
  const fs::path core = f.run.annotations_checkout / "Annotations" / "Core";
  EXPECT_EQ(sorted(passes.first_files),
            sorted({core / "Kept.lua", f.run.annotations_checkout / "Annotations" / "FrameXML" / "Ui.lua",
                    f.generated("ClassicGlobals.lua"), f.run.overrides_dir / "Frame.lua",
                    f.run.overrides_dir / "a" / "Twice.lua", f.run.overrides_dir / "b" / "Twice.lua"}));
  // An exact comparison, so a mark on ClassicGlobals.lua or on a vendor file would fail here.
  EXPECT_EQ(passes.override_paths, (PathSet{f.run.overrides_dir / "Frame.lua", f.run.overrides_dir / "a" / "Twice.lua",
                                            f.run.overrides_dir / "b" / "Twice.lua"}));
  // Without the retail checkout pass 1 stands and neither inferred file is written.
  EXPECT_TRUE(passes.second_files.empty());
  // The folder itself exists because ClassicGlobals.lua lies in it, so a missing file means that
  // nothing was inferred.
  EXPECT_FALSE(fs::exists(f.generated("InferredReturns.lua")));
  EXPECT_FALSE(fs::exists(f.generated("InferredFields.lua")));
  EXPECT_TRUE(f.run.source_failures.empty());
}

TEST(BothPasses, PassTwoReadsTheTwoInferredFilesAndMarksOnlyTheReturns) {
  PassFixture f(true);
  StubTimer timer;
  const BothPasses passes = scan_and_build_both_passes(f.run, timer);
  // Pass 2 reads the whole first list again plus the two new files; it does not add to the first
  // scan.
  std::vector<fs::path> expected = passes.first_files;
  expected.push_back(f.generated("InferredReturns.lua"));
  expected.push_back(f.generated("InferredFields.lua"));
  EXPECT_EQ(sorted(passes.second_files), sorted(expected));
  // Both files are written even though the ui folder is empty, so pass 2 can count on their being
  // there.
  EXPECT_TRUE(fs::is_regular_file(f.generated("InferredReturns.lua")));
  EXPECT_TRUE(fs::is_regular_file(f.generated("InferredFields.lua")));
  // The mark lets a declaration win over a vendor one: inferred returns get that right, inferred
  // fields do not.
  EXPECT_TRUE(passes.override_paths.contains(f.generated("InferredReturns.lua")));
  EXPECT_FALSE(passes.override_paths.contains(f.generated("InferredFields.lua")));
  // Pass 2's scan is the store that goes on.
  const auto declares = [&](std::string_view name) {
    return std::any_of(passes.pass.globals.begin(), passes.pass.globals.end(),
                       [&](const auto& global) { return std::string_view(global.name) == name; });
  };
  EXPECT_TRUE(declares("Kept"));
  EXPECT_TRUE(declares("TwiceA"));
  EXPECT_TRUE(declares("TwiceB"));
  // The files left out of pass 1 must not come back through pass 2.
  EXPECT_FALSE(declares("VendorFrame"));
  EXPECT_FALSE(declares("VendorEvent"));
}

}  // namespace
}  // namespace orvane::stub_gen
