// The commands' workspace over a stub store: the stubs folder given to the set-up, a missing or
// broken blob, the creator names of the stub index reaching the scan, and the add-on roots.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/apply_addon_roots.hpp"
#include "cli/check_file.hpp"
#include "cli/workspace_setup.hpp"
#include "engine/diagnostics/unused_workspace_functions.hpp"
#include "engine/pre_globals/blob/blob_files.hpp"
#include "engine/pre_globals/blob/stub_loader.hpp"
#include "engine/pre_globals/scanned_stubs.hpp"
#include "support/temp_dir.hpp"

namespace orvane::cli {
namespace {

namespace fs = std::filesystem;
namespace blob = engine::pre_globals::blob;
using engine::config::ConfigSet;
using Lines = std::vector<std::string>;

// A small game API: a typed function and a creator of named globals.
constexpr std::string_view kStubText =
    "---@param msg string\n"
    "function StubPrint(msg) end\n"
    "---@creates-global 2\n"
    "function MakeNamed(kind, name) end\n";

// Writes the main blob of `kStubText` into `folder`, as the packing tool would.
void write_stub_blob(const test::TempDir& folder) {
  engine::pre_globals::testing::ScannedStubs scanned;
  engine::pre_globals::testing::scan_stub_text(scanned, "Annotations/Core/Stub.lua", kStubText);
  blob::PrecomputedStubs stubs{engine::pre_globals::testing::build_scanned(scanned), {}};
  stubs.scan_index.annotated = scanned.globals;
  const auto bytes = blob::testing::main_blob(stubs);
  folder.write(std::string(blob::STUB_BLOB_FILE_NAME), std::string(bytes.begin(), bytes.end()));
}

// Every file's lines through `check_file` against the workspace of `dir`, in path order.
Lines check_lines(const test::TempDir& dir, const std::optional<fs::path>& stubs_dir) {
  ConfigSet config;
  const CliWorkspace ws = build_workspace({dir.path()}, config, true, false, true, stubs_dir);
  std::vector<fs::path> files;
  discover_lua_files(dir.path(), files, config, true);
  const auto definitions = engine::diagnostics::collect_function_definitions(ws.scan.globals);
  Lines lines;
  for (const fs::path& file : files) {
    for (std::string& line : check_file(file, dir.path(), ws.store, definitions, config, false).lines) {
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

TEST(BuildWorkspaceStubs, TheWorkspaceIsAnalysedAgainstTheGivenStubs) {
  test::TempDir stubs;
  write_stub_blob(stubs);
  test::TempDir dir;
  dir.write("a.lua", "StubPrint(\"x\")\nMakeNamed(\"Frame\", \"MyNamed\")\n");
  dir.write("b.lua", "local f = MyNamed\nStubPrint(f, 2)\n");

  // The stub function is known and checked; the creator call made MyNamed a workspace global.
  EXPECT_EQ(check_lines(dir, stubs.path()),
            (Lines{"b.lua:2:14: warning[redundant-parameter] expected at most 1 argument(s) but got 2"}));

  // Without the stubs the same files know none of it.
  testing::internal::CaptureStderr();
  const Lines without = check_lines(dir, std::nullopt);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("precomputed stubs not found: no `stubs/` directory next to the executable"), std::string::npos)
      << log;
  for (const char* name : {"'StubPrint'", "'MakeNamed'", "'MyNamed'"}) {
    bool undefined = false;
    for (const std::string& line : without) {
      undefined |= line.find("undefined global " + std::string(name)) != std::string::npos;
    }
    EXPECT_TRUE(undefined) << name;
  }
}

TEST(BuildWorkspaceStubs, AWorkspaceWithNothingToLayerRunsOnTheStubStoreItself) {
  test::TempDir stubs;
  write_stub_blob(stubs);
  test::TempDir dir;
  dir.write("a.lua", "local x = 1\nreturn x\n");
  const auto loaded = blob::load_stubs_or_empty(stubs.path());
  ASSERT_TRUE(loaded.ok());
  const std::size_t stub_symbols = loaded.value().globals->symbols.len();

  struct Case {
    const char* name;
    bool with_stubs;
    std::vector<fs::path> roots;
    std::size_t symbols;
  } cases[] = {
      {"with stubs", true, {dir.path()}, stub_symbols},
      {"with stubs and no root", true, {}, stub_symbols},
      {"without stubs", false, {dir.path()}, engine::analysis::PreResolvedGlobals::empty().symbols.len()},
  };
  for (const Case& c : cases) {
    ConfigSet config;
    const CliWorkspace ws = build_workspace(c.roots, config, c.with_stubs, false, true, stubs.path());
    ASSERT_NE(ws.store, nullptr) << c.name;
    EXPECT_EQ(ws.store->symbols.len(), c.symbols) << c.name;
    EXPECT_EQ(ws.store->config, nullptr) << c.name;
  }

  // A global of the workspace makes a layer over the stubs, which keeps the configuration.
  dir.write("b.lua", "Counter = 0\n");
  ConfigSet config;
  const CliWorkspace ws = build_workspace({dir.path()}, config, true, false, true, stubs.path());
  EXPECT_GT(ws.store->symbols.len(), stub_symbols);
  EXPECT_NE(ws.store->config, nullptr);
  ConfigSet detached;
  EXPECT_EQ(build_workspace({dir.path()}, detached, true, false, false, stubs.path()).store->config, nullptr);
}

TEST(BuildWorkspaceStubsDeathTest, AnUnusableBlobEndsTheCommand) {
  test::TempDir stubs;
  stubs.write(std::string(blob::STUB_BLOB_FILE_NAME), "not a blob at all");
  test::TempDir dir;
  EXPECT_EXIT(
      {
        ConfigSet config;
        build_workspace({dir.path()}, config, true, false, true, stubs.path());
      },
      ::testing::ExitedWithCode(1), "Fatal: precomputed stubs blob");
  // Commands that run without stubs never look at the blob.
  ConfigSet config;
  EXPECT_NE(build_workspace({dir.path()}, config, false, false, true, stubs.path()).store, nullptr);
}

// Two add-ons with their namespace from `...`: A declares Helper, B declares Other and calls both.
void write_two_addons(const test::TempDir& dir, bool addon_roots) {
  const std::string config = addon_roots ? R"({"addonRoot": true})" : "{}";
  dir.write("A/.orvanerc.json", config);
  dir.write("B/.orvanerc.json", config);
  dir.write("A/a.lua", "local _, ns = ...\n---@param x number\nfunction ns.Helper(x) end\n");
  dir.write("A/b.lua", "local _, ns = ...\nns.Helper(\"s\")\n");
  dir.write("B/c.lua", "local _, ns = ...\nfunction ns.Other() end\nns.Helper(\"s\")\nns.Other(1)\n");
}

TEST(ApplyAddonRoots, MapsEachDeclaringFileToItsAddonRoot) {
  test::TempDir dir;
  write_two_addons(dir, true);
  dir.write("loose.lua", "Loose = 1\n");
  ConfigSet config;
  const CliWorkspace ws = build_workspace({dir.path()}, config, false, false, true, std::nullopt);
  workspace::WorkspaceGlobalsInputs inputs;
  apply_addon_roots(inputs, ws.scan, config);
  ASSERT_TRUE(inputs.addon_maps.has_value());
  // A file outside every add-on root is not mapped.
  const fs::path a = dir.path() / "A";
  const fs::path b = dir.path() / "B";
  const engine::pre_globals::FileAddonRoots expected{{(a / "a.lua").string(), a.string()},
                                                     {(b / "c.lua").string(), b.string()}};
  EXPECT_EQ(inputs.addon_maps->file_roots, expected);
  EXPECT_EQ(ws.store->addon_tables_by_root.size(), 2u);

  // Without a root marked as an add-on root nothing is split.
  test::TempDir plain;
  write_two_addons(plain, false);
  ConfigSet plain_config;
  const CliWorkspace plain_ws = build_workspace({plain.path()}, plain_config, false, false, true, std::nullopt);
  workspace::WorkspaceGlobalsInputs untouched;
  apply_addon_roots(untouched, plain_ws.scan, plain_config);
  EXPECT_FALSE(untouched.addon_maps.has_value());
  EXPECT_TRUE(plain_ws.store->addon_tables_by_root.empty());
}

TEST(ApplyAddonRoots, EachAddonSeesOnlyItsOwnNamespace) {
  const std::string a_mismatch =
      "A/b.lua:2:11: warning[type-mismatch] expected `number` for parameter 'x', got `string`";
  const std::string b_redundant = "B/c.lua:4:10: warning[redundant-parameter] expected at most 0 argument(s) but got 1";
  struct Case {
    const char* name;
    bool addon_roots;
    Lines lines;
  } cases[] = {
      // Each file's analysis gets its own root's namespace table: B never sees A's Helper.
      {"split per add-on root", true, {a_mismatch, b_redundant}},
      {"one shared namespace", false,
       {a_mismatch, b_redundant,
        "B/c.lua:3:11: warning[type-mismatch] expected `number` for parameter 'x', got `string`"}},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    write_two_addons(dir, c.addon_roots);
    EXPECT_EQ(check_lines(dir, std::nullopt), c.lines) << c.name;
  }
}

}  // namespace
}  // namespace orvane::cli
