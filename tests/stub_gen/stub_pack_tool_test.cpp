// The stub_pack program: the shared annotation set packed into the same bytes the build
// packed, small folders given relative, wrong command lines, and stops that leave the old
// blobs alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/pre_globals/blob/stub_loader.hpp"
#include "support/run_process.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

namespace fs = std::filesystem;
using test::ProcessOptions;
using test::ProcessResult;
using test::TempDir;

// Runs the stub_pack program as a separate process and judges it by exit status, its two output
// streams and the files in its output folder. Successful runs are also loaded with the engine's
// own blob loader, which ties the printed counts and stored paths to what a reader of the blobs
// gets. The shared set and the blobs packed by the build must both be present for the byte
// comparison; the other cases write their own small folders.
const fs::path kSourceDir = ORVANE_SOURCE_DIR;
const fs::path kSharedSet = kSourceDir / "../shared/data/annotations";
const fs::path kPackedDir = ORVANE_PACKED_STUBS_DIR;

// Puts the program in front of the arguments and runs it in cwd. The arguments are taken by value,
// so the insertion does not touch the caller's list.
ProcessResult run_pack(std::vector<std::string> args, const fs::path& cwd = {}) {
  args.insert(args.begin(), STUB_PACK_BINARY);
  ProcessOptions options;
  options.cwd = cwd.string();
  // Sanitized builds run the pack several times slower.
  options.timeout_seconds = 300;
  return test::run_process(args, options);
}

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string and no error, so presence has to be checked separately.
std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Sorted, because a directory iterator promises no order.
std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Drops the first line, which names the output paths and so differs between runs. Without a
// newline, npos + 1 wraps to 0 and the whole text is returned.
std::string counts_of(const std::string& out) { return out.substr(out.find('\n') + 1); }

TEST(StubPackTool, PacksTheSharedSetIntoTheBytesTheBuildPackedAndTheBlobsLoad) {
  // Stops here with a hint on the setup, since without the set the later failures would be hard to
  // read.
  ASSERT_TRUE(fs::is_directory(kSharedSet / "Annotations/Core"))
      << "the shared annotation set is missing: expected ../shared/data/annotations/ beside the project root ("
      << kSharedSet.lexically_normal().string() << ")";
  ASSERT_TRUE(fs::exists(kPackedDir / "precomputed.bin.zst"))
      << "the build packed no stub blobs into " << kPackedDir.string()
      << "; was ../shared/data/annotations/ present when the build was configured?";

  const TempDir dir;
  const ProcessResult r = run_pack({"--vendor", kSharedSet.string(), "--overrides", (kSourceDir / "stubs/overrides").string(),
                                    "--out", (dir.path() / "out").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err.empty()) << r.err;
  const std::string counts = counts_of(r.out);
  for (const char* name : {"symbols: ", "functions: ", "tables: ", "files: ", "globals: ", "classes: "}) {
    EXPECT_NE(counts.find(name), std::string::npos) << name << " in " << r.out;
  }
  EXPECT_EQ(entries(dir.path() / "out"), (std::vector<std::string>{"precomputed-files.bin.zst", "precomputed.bin.zst"}));
  // Another process, another folder: the same bytes.
  for (const char* blob : {"precomputed.bin.zst", "precomputed-files.bin.zst"}) {
    // Compared as a plain condition, so that a mismatch prints the blob name and not the
    // compressed bytes.
    EXPECT_TRUE(file_bytes(dir.path() / "out" / blob) == file_bytes(kPackedDir / blob)) << blob;
  }

  auto loaded = engine::pre_globals::blob::load_precomputed_stubs_from(dir.path() / "out");
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  const auto& store = loaded.value().globals;
  // The newline belongs to the searched text: without it, a count of 12 would also match a printed
  // 120.
  EXPECT_NE(counts.find("symbols: " + std::to_string(store.symbols.len()) + "\n"), std::string::npos) << counts;
  EXPECT_TRUE(store.class_locations.contains("Frame"));
  // The stored path starts with "vendor/" and not with the folder given on the command line, so
  // the blob does not depend on where it was packed.
  EXPECT_TRUE(store.class_locations.at("Frame").path.starts_with("vendor/Annotations/Core/")) << store.class_locations.at("Frame").path;
}

// Folders given relative to the working folder; no FrameXML and no overrides folder count as
// empty; with generated files the vendor files they replace drop out. Cyclic classes end, and
// a file that is not UTF-8 is scanned but not embedded.
TEST(StubPackTool, PacksSmallRelativeFoldersWithGeneratedFiles) {
  const TempDir dir;
  dir.write("api/Annotations/Core/Widgets.lua", "---@class Button\nButton = {}\n---@return Button\nfunction MakeButton() end\n");
  // Each class names the other as its parent, so a walk up the parents that kept no record would
  // never end.
  dir.write("api/Annotations/Core/Cycle.lua", "---@class Egg : Hen\nEgg = {}\n---@class Hen : Egg\nHen = {}\n");
  // A lone \xe9 byte is not valid UTF-8. The written path is kept because the warning names the
  // file in full.
  const fs::path latin = dir.write("api/Annotations/Core/Latin.lua", "-- caf\xe9\nfunction Latin() end\n");
  // Replaced by the generated file of the same name, so "Stale" must not count.
  dir.write("api/Annotations/Core/Data/Enum.lua", "Enum = { Stale = { A = 1 } }\n");
  dir.write("gen/Enum.lua", "Enum = { Fresh = { B = 2 } }\n");
  const ProcessResult r =
      run_pack({"--vendor", "api", "--overrides", "no-overrides", "--generated", "gen/", "--out", "out"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Could not read stub file for go-to-def: " + latin.string()), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("1 stub file(s) could not be read for go-to-definition embedding"), std::string::npos) << r.err;
  // The folders were given relative, but the report shows full paths.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "stub_pack: wrote " + (dir.path() / "out/precomputed.bin.zst").string() +
                                                    " and " + (dir.path() / "out/precomputed-files.bin.zst").string());
  // The three files are Widgets, Cycle and the generated Enum; Latin is not embedded and the
  // vendor Enum is replaced. The three classes are Button, Egg and Hen.
  EXPECT_NE(r.out.find("\nfiles: 3\nglobals: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nclasses: 3\n"), std::string::npos) << r.out;

  auto loaded = engine::pre_globals::blob::load_precomputed_stubs_from(dir.path() / "out");
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  const auto& store = loaded.value().globals;
  EXPECT_EQ(store.class_locations.at("Button").path, "vendor/Annotations/Core/Widgets.lua");
  // The symbol is looked up by name in the global scope, and its location proves that the
  // generated file won.
  EXPECT_EQ(store.symbol_locations.get(store.scope0_symbols.at(engine::analysis::model::SymbolName::name("Enum")))->path,
            "generated/Enum.lua");
}

TEST(StubPackTool, WrongCommandLinesEndWithStatusTwo) {
  // In turn: no options, a missing --out, --out without a value, an empty value, a repeated
  // option, an unknown option and a stray word. The folders need not exist, because the command
  // line is refused first.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--vendor", "v", "--overrides", "o"},
      {"--vendor", "v", "--overrides", "o", "--out"},
      {"--vendor", "v", "--overrides", "o", "--out", ""},
      {"--vendor", "v", "--overrides", "o", "--out", "x", "--out", "y"},
      {"--vendor", "v", "--overrides", "o", "--out", "x", "--extra", "y"},
      {"--vendor", "v", "--overrides", "o", "--out", "x", "stray"},
  };
  for (const auto& args : cases) {
    const ProcessResult r = run_pack(args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
    EXPECT_NE(r.err.find("usage: stub_pack --vendor DIR --overrides DIR [--generated DIR] --out DIR"),
              std::string::npos)
        << r.err;
    // The usage text goes to standard error, so standard output stays empty.
    EXPECT_TRUE(r.out.empty());
  }
}

TEST(StubPackTool, AStopLeavesTheOldBlobsAsTheyWere) {
  struct Case {
    const char* label;
    std::vector<std::pair<const char*, std::string>> files;
    const char* vendor;
    const char* expected;  // in standard error; "@" stands for the folder of the case
  };
  // The UTF-16 file stops the run with status 1, while the stray Latin byte in the earlier test
  // only caused a warning. Its text is built with an explicit length of 4, since the zero byte
  // would otherwise end it.
  const std::vector<Case> cases = {
      {"missing vendor folder", {}, "nowhere", "stub_pack: vendor folder not found: @/nowhere\n"},
      {"vendor folder without Annotations/Core",
       {{"api/Annotations/FrameXML/A.lua", "A = 1\n"}},
       "api",
       "stub_pack: vendor folder has no Annotations/Core: @/api\n"},
      {"unreadable stub file",
       {{"api/Annotations/Core/A.lua", "A = 1\n"}, {"api/Annotations/Core/Wide.lua", std::string("\xff\xfe-\0", 4)}},
       "api",
       "Data source failure: @/api/Annotations/Core/Wide.lua: unreadable (it is saved as UTF-16; save it as "
       "UTF-8)\nstub_pack: 1 stub file(s) could not be read; no blob was written\n"},
      {"override shadowing two vendor files",
       {{"api/Annotations/Core/A/Twice.lua", "A = 1\n"},
        {"api/Annotations/Core/B/Twice.lua", "B = 1\n"},
        {"overrides/Twice.lua", "C = 1\n"}},
       "api",
       "stub_pack: Stub regeneration aborted"},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    for (const auto& [path, text] : c.files) dir.write(path, text);
    // Recognisable old contents stand in the output folder before the run, so any write to them
    // would be seen.
    dir.write("out/precomputed.bin.zst", "old main blob");
    dir.write("out/precomputed-files.bin.zst", "old files blob");
    const ProcessResult r = run_pack({"--vendor", c.vendor, "--overrides", "overrides", "--out", "out"}, dir.path());
    EXPECT_EQ(r.status, 1) << c.label << ": " << r.err;
    std::string expected = c.expected;
    // The folder of the case is known only at run time, so its path is filled in here.
    for (std::size_t at = expected.find('@'); at != std::string::npos; at = expected.find('@', at + 1)) {
      expected.replace(at, 1, dir.path().string());
    }
    // Searched as a part of the output, because the last case gives only the start of its message.
    EXPECT_NE(r.err.find(expected), std::string::npos) << c.label << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << c.label;
    EXPECT_EQ(file_bytes(dir.path() / "out/precomputed.bin.zst"), "old main blob") << c.label;
    EXPECT_EQ(file_bytes(dir.path() / "out/precomputed-files.bin.zst"), "old files blob") << c.label;
    // Exactly two entries means that the stopped run left no partial file beside the blobs.
    EXPECT_EQ(entries(dir.path() / "out").size(), 2u) << c.label;
  }
}

}  // namespace
}  // namespace orvane::stub_gen
