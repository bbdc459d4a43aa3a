// The flavor map's masks survive the whole way into written and reloaded stub blobs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/pre_globals/blob/stub_loader.hpp"
#include "engine/pre_globals/blob/write_stub_blobs.hpp"
#include "stub_gen/finish_stub_bundle.hpp"
#include "stub_gen/override_scan.hpp"
#include "stub_gen/stub_pass.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

namespace fs = std::filesystem;
namespace blob = engine::pre_globals::blob;
using engine::analysis::model::SymbolName;

// The flavor bits of the stored function a global names, or -1 when it holds none.
int stored_function_flavors(const engine::analysis::model::PreResolvedGlobals& store, const std::string& name) {
  // Follows scope 0 name, symbol, first version and function in turn. Each step is tested before
  // the next one reads through it: versions must not be empty before versions[0] is touched, and
  // resolved must be set before function_index() is asked.
  const auto found = store.scope0_symbols.find(SymbolName::name(name));
  if (found == store.scope0_symbols.end()) return -1;
  const auto& versions = store.symbols.get(found->second.position()).versions;
  if (versions.empty() || !versions[0].resolved || !versions[0].resolved->function_index()) return -1;
  return store.functions.get(versions[0].resolved->function_index()->position()).flavors.bits();
}

// Goes through the whole chain: list the stub files, build the pass with the flavor map, finish
// the bundle, write it to disk and load it again.
TEST(FlavorMasksInBlobs, AClassicOnlyFunctionKeepsItsMaskThroughTheBlobs) {
  test::TempDir dir;
  const fs::path vendor = dir.path() / "vendor";
  dir.write("vendor/Annotations/Core/Api.lua",
            "---@return number\nfunction GetClassicPairInfo() end\n"
            "---@return number\nfunction GetTime() end\n"
            "C_Example = {}\n---@return number\nfunction C_Example.GetClassicInfo() end\n");
  PathSet override_paths;
  auto files = list_stub_files({vendor / "Annotations" / "Core"}, {}, dir.path() / "overrides", {}, override_paths);
  ASSERT_TRUE(files.ok());
  // A function inside a table is keyed by its dotted name. GetTime is left out on purpose, as the
  // unlisted case.
  const FlavorMap map = {{"GetClassicPairInfo", core::FlavorSet(6)}, {"C_Example.GetClassicInfo", core::FlavorSet(2)}};
  std::vector<std::string> failures;
  StubTimer timer;
  // The capture spans the pass, the finishing and the writing, so the log can be searched for the
  // bitmask line.
  testing::internal::CaptureStderr();
  StubPass pass = scan_and_build_stub_pass(files.value(), override_paths, map, 1, failures, timer);
  blob::PrecomputedStubs bundle = finish_stub_bundle(std::move(pass));
  blob::StubBlobStage stage;
  stage.roots.vendor = vendor;
  stage.stubs_dir = dir.path() / "stubs";
  const auto written = blob::write_stub_blobs(bundle, stage);
  // The capture is ended before the first assertion on the result, because a failing ASSERT leaves
  // the test at once and would otherwise leave stderr captured.
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(written.ok()) << written.failure().message;
  // Both map entries must have found their function. The text stops at the slash, so the total is
  // left open.
  EXPECT_NE(log.find("  Flavor bitmask applied to 2 / "), std::string::npos) << log;

  // Reads back from the folder just written, so the checks below see the stored form and not the
  // bundle in memory.
  auto loaded = blob::load_precomputed_stubs_from(stage.stubs_dir);
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  const auto& store = loaded.value().globals;
  EXPECT_EQ(stored_function_flavors(store, "GetClassicPairInfo"), 6);
  // An unlisted function must still be stored, hence not -1, and must not pick up its neighbour's
  // mask 6. Its exact mask is left open.
  const int unlisted = stored_function_flavors(store, "GetTime");
  EXPECT_NE(unlisted, -1);
  EXPECT_NE(unlisted, 6);
}

}  // namespace
}  // namespace orvane::stub_gen
