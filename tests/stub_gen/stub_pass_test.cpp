// One scan-and-build pass over stub folders, and the finished bundle: which files feed the
// store, which declarations win, unreadable files, and the strip and event lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "stub_gen/finish_stub_bundle.hpp"
#include "stub_gen/override_scan.hpp"
#include "stub_gen/stub_pass.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

namespace fs = std::filesystem;
using engine::analysis::model::SymbolName;
using test::TempDir;

// Runs the stub file listing, one scan-and-build pass and the finishing step over small Lua trees
// written to a temporary folder. The folder tests write their files first and list them through
// StubFolders, which also collects the override paths; list and set then go together into
// scan_and_build_stub_pass. Results are read from the scanned globals, from symbol_file, which
// leads from a name to the file that won, and from the failure list and timer laps. Finishing
// takes the pass by move, so anything compared with it later has to be read beforehand.
struct StubFolders {
  // Declared first because the initializers of vendor and overrides call dir.path(), and members
  // are initialized in declaration order.
  TempDir dir;
  std::vector<fs::path> vendor = {dir.path() / "vendor/Annotations/Core", dir.path() / "vendor/Annotations/FrameXML"};
  fs::path overrides = dir.path() / "overrides";

  // Fills override_paths as well as returning the files, so the same set must be handed on to the
  // pass. A failed listing is recorded as a test failure and yields an empty list, which lets the
  // caller carry on without touching a missing value.
  std::vector<fs::path> list(PathSet& override_paths) const {
    auto listed = list_stub_files(vendor, {}, overrides, {}, override_paths);
    EXPECT_TRUE(listed.ok());
    return listed.ok() ? listed.value() : std::vector<fs::path>{};
  }
};

std::string symbol_file(const StubPass& pass, const std::string& name) {
  const auto found = pass.store.scope0_symbols.find(SymbolName::name(name));
  if (found == pass.store.scope0_symbols.end()) return "(none)";
  const core::ExternalLocation* at = pass.store.symbol_locations.get(found->second);
  return at != nullptr ? fs::path(at->path.str()).filename().string() : "(no location)";
}

TEST(StubPass, OverridesReplaceVendorFilesAndWinOverVendorDeclarations) {
  StubFolders f;
  f.dir.write("vendor/Annotations/Core/Api.lua", "---@return number\nfunction GetThing() end\n");
  // GetOther is declared again in Late.lua and More.lua, while VendorOnly has no rival and shows
  // that the rest of a partly overridden file still counts.
  f.dir.write("vendor/Annotations/Core/Other.lua", "---@return number\nfunction GetOther() end\n"
                                                   "---@return number\nfunction VendorOnly() end\n");
  f.dir.write("vendor/Annotations/FrameXML/Late.lua", "---@return number\nfunction GetOther() end\n");
  f.dir.write("overrides/Api.lua", "---@return string\nfunction GetThing() end\n");
  // No vendor file is called More.lua, so nothing is replaced by name; its GetOther can win only
  // through the override mark.
  f.dir.write("overrides/Fixes/More.lua", "---@return string\nfunction GetOther() end\n");
  f.dir.write("overrides/GlobalStrings.lua", "OVERRIDE_ONLY_STRING = \"x\"\n");

  PathSet override_paths;
  const std::vector<fs::path> files = f.list(override_paths);
  std::vector<std::string> failures;
  StubTimer timer;
  StubPass pass = scan_and_build_stub_pass(files, override_paths, FlavorMap{}, 1, failures, timer);
  EXPECT_TRUE(failures.empty());

  // The vendor Api.lua is never read; the override carries the mark that lets it win over
  // a vendor declaration listed later; the global-data file is not taken from the overrides.
  std::vector<std::string> sources;
  for (const auto& g : pass.globals) {
    // The star stands for may_redefine, so one string shows name, file and mark, and the vector
    // comparison checks the scan order too.
    sources.push_back(g.name + "@" + g.source_path->filename().string() + (g.may_redefine ? "*" : ""));
  }
  EXPECT_EQ(sources, (std::vector<std::string>{"GetOther@Other.lua", "VendorOnly@Other.lua", "GetOther@Late.lua",
                                               "GetThing@Api.lua*", "GetOther@More.lua*"}));
  // Index 3 is GetThing. Both candidate files are named Api.lua, so the parent folder is what
  // proves that the override was read.
  EXPECT_EQ(fs::path(pass.globals[3].source_path.value()).parent_path(), f.overrides);
  EXPECT_EQ(symbol_file(pass, "GetOther"), "More.lua");
  EXPECT_EQ(symbol_file(pass, "GetThing"), "Api.lua");
  EXPECT_EQ(symbol_file(pass, "VendorOnly"), "Other.lua");
  EXPECT_EQ(symbol_file(pass, "OVERRIDE_ONLY_STRING"), "(none)");
  // A fatal check, because the next lines index into the laps.
  ASSERT_EQ(timer.laps().size(), 2u);
  EXPECT_EQ(timer.laps()[0].first, "scan_paths_with_overrides (pass 1)");
  EXPECT_EQ(timer.laps()[1].first, "PreResolvedGlobals::build (pass 1)");
}

TEST(StubPass, UnreadableAndVanishedFilesNeverStopThePass) {
  StubFolders f;
  f.dir.write("vendor/Annotations/Core/Good.lua", "---@return number\nfunction Good() end\n");
  // The length 6 is given because the literal holds zero bytes; without it the string would end at
  // the first one, after three bytes. FF FE is the UTF-16 little-endian byte order mark.
  const fs::path wide = f.dir.write("vendor/Annotations/Core/Wide.lua", std::string("\xff\xfe-\0-\0", 6));
  const fs::path gone = f.dir.write("vendor/Annotations/Core/Gone.lua", "function Gone() end\n");
  PathSet override_paths;
  const std::vector<fs::path> files = f.list(override_paths);
  // Removed after the listing, so the path is still in files and the pass meets a file that has
  // vanished. Removed earlier, it would simply not be listed.
  fs::remove(gone);

  // The entry already present shows that the pass appends to the list instead of clearing it.
  std::vector<std::string> failures = {"earlier"};
  StubTimer timer;
  const StubPass first = scan_and_build_stub_pass(files, override_paths, FlavorMap{}, 1, failures, timer);
  // Wide.lua is reported with its reason, while the vanished Gone.lua leaves no entry.
  EXPECT_EQ(failures, (std::vector<std::string>{
                          "earlier", wide.string() + ": unreadable (it is saved as UTF-16; save it as UTF-8)"}));
  EXPECT_EQ(symbol_file(first, "Good"), "Good.lua");
  // A second pass that meets the same file alike adds nothing.
  const StubPass second = scan_and_build_stub_pass(files, override_paths, FlavorMap{}, 2, failures, timer);
  EXPECT_EQ(failures.size(), 2u);
  // Both passes share one timer, so the laps pile up and the last one belongs to pass 2.
  EXPECT_EQ(timer.laps().back().first, "PreResolvedGlobals::build (pass 2)");
}

TEST(StubPass, FinishingStripsShadowingFieldsCountsEventsAndIndexesTheScan) {
  StubFolders f;
  // Square repeats size as any although its ancestor types it as number, which makes it the one
  // field to strip.
  f.dir.write("vendor/Annotations/Core/Shapes.lua",
              "---@class ShapeBase\n---@field size number\nShapeBase = {}\n"
              "---@class Square : ShapeBase\n---@field size any\nSquare = {}\n");
  // Three UnitEvent lines and five BagEvent lines give the 2 types and 8 events of the log line.
  f.dir.write("vendor/Annotations/Core/Events.lua",
              "---@event UnitEvent \"UNIT_A\"\n---@event UnitEvent \"UNIT_B\"\n---@event UnitEvent \"UNIT_C\"\n"
              "---@event BagEvent \"BAG_1\"\n---@event BagEvent \"BAG_2\"\n---@event BagEvent \"BAG_3\"\n"
              "---@event BagEvent \"BAG_4\"\n---@event BagEvent \"BAG_5\"\nlocal x = 1\n");
  PathSet override_paths;
  std::vector<std::string> failures;
  StubTimer timer;
  StubPass pass = scan_and_build_stub_pass(f.list(override_paths), override_paths, FlavorMap{}, 1, failures, timer);
  // Read now because the pass is moved away below.
  const std::size_t classes = pass.classes.size();

  ::testing::internal::CaptureStderr();
  // The capture starts after the scan, so the log holds just what finishing writes, and it can be
  // compared as a whole.
  const auto bundle = finish_stub_bundle(std::move(pass));
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log,
            "[INFO  orvane_stub_gen::stub_gen::orchestrate]   Stripped 1 untyped field(s) shadowing typed ancestors\n"
            "[INFO  orvane_stub_gen::stub_gen::orchestrate]   Event types: 2 types, 8 total events\n");
  // Stripping removes a field, not its class, so the count matches the one taken before.
  EXPECT_EQ(bundle.scan_index.classes.size(), classes);
  EXPECT_FALSE(bundle.globals.declared_class_fields.empty());
}

TEST(StubPass, AnEmptyStoreLogsZeroEventsAndNoStripLine) {
  ::testing::internal::CaptureStderr();
  // With nothing to strip the strip line is left out, but the event line is written even when both
  // counts are zero.
  const auto bundle = finish_stub_bundle(StubPass{});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[INFO  orvane_stub_gen::stub_gen::orchestrate]   Event types: 0 types, 0 total events\n");
  EXPECT_TRUE(bundle.scan_index.classes.empty());
}

}  // namespace
}  // namespace orvane::stub_gen
