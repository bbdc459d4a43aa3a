// Writing both stub blobs: relative paths, embedded texts, what loads back, the
// log lines, and the stops that must leave the old blobs in place.
#include <gtest/gtest.h>
#include <zstd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/pre_globals/blob/blob_files.hpp"
#include "engine/pre_globals/blob/stub_file_contents.hpp"
#include "engine/pre_globals/blob/stub_loader.hpp"
#include "engine/pre_globals/blob/write_stub_blobs.hpp"
#include "support/temp_dir.hpp"

namespace orvane::engine::pre_globals::blob::testing {
namespace {

namespace fs = std::filesystem;
using namespace analysis::model;
using analysis::testing::location;
using analysis::testing::TestStoreBuilder;
using core::ValueType;
using orvane::test::hex;
using orvane::test::TempDir;
using orvane::test::to_hex;

// Reads in binary so that compressed bytes arrive unchanged. A file that cannot be opened gives an
// empty string, so a comparison with "old main" also fails when the blob has vanished.
std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Three stub roots with a file in each, and an empty output folder.
struct StubTree {
  // Must stay the first member: the paths below are initialised from it in declaration order.
  TempDir dir;
  fs::path vendor = dir.path() / "vendor";
  fs::path overrides = dir.path() / "stubs" / "overrides";
  fs::path generated = dir.path() / "stubs" / "generated";
  // Only a path: the constructor does not create the folder. Tests that put old blobs there create
  // it by writing them; in the others write_stub_blobs has to make it.
  fs::path out = dir.path() / "out";

  StubTree() {
    dir.write("vendor/Annotations/Core/Frame.lua", "---@class Frame\nFrame = {}\n");
    dir.write("stubs/overrides/Unit.lua", "function UnitName() end\n");
    dir.write("stubs/generated/Enum.lua", "Enum = {}\n");
  }
  fs::path frame() const { return vendor / "Annotations/Core/Frame.lua"; }
  fs::path unit() const { return overrides / "Unit.lua"; }
  fs::path enums() const { return generated / "Enum.lua"; }

  StubBlobStage stage() const {
    StubBlobStage stage;
    stage.roots = {vendor, overrides, generated};
    // These are texts to search for in the finished payloads; clone, cache and work do not exist
    // on disk. The overrides folder is a root as well, so a path below it that was not made
    // relative would be caught by this search.
    stage.generation_folders = {dir.path() / "clone", dir.path() / "cache", dir.path() / "work", overrides};
    stage.stubs_dir = out;
    return stage;
  }

  // A small bundle whose paths name the three files, one of them twice, and once
  // inside a table shape.
  PrecomputedStubs bundle() const {
    // The paths are absolute, as they are before writing. Nothing is read from disk here, so a
    // test may delete or change a stub file before or after building the bundle.
    TestStoreBuilder b;
    const FunctionIndex f = b.function();
    const SymbolIndex frame_global = b.global("Frame");
    b.global("UnitName", {ValueType::function(f)});
    // Puts the path to Enum.lua inside a type, where it can be reached only by walking the alias's
    // value. No other entry names that file, so it is embedded only if that walk works.
    const core::TableShape shape = core::TableShape::create({{"x", ValueType::number()}}, {{"x", location(enums().string())}});
    b.alias("Point", ValueType::table_shape(shape));
    PreResolvedGlobals& s = b.fields();
    s.symbol_locations =
        SharedMap<SymbolIndex, ExternalLocation>::from_map({{frame_global, location(frame().string())}});
    s.function_locations = SharedMap<FunctionIndex, ExternalLocation>::from_map({{f, location(unit().string())}});
    s.class_locations.write().emplace("Frame", location(frame().string()));
    StubScanIndex index;
    // Names Frame.lua once more, as a plain path in the scan index. It must become relative too,
    // while the file still counts once among the three embedded.
    index.class_paths = {frame()};
    return PrecomputedStubs{b.build_value(), index};
  }
};

std::vector<std::string> lines_without_sizes(const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    // "1.2 MB" -> "<n> MB"
    const std::size_t mb = line.rfind(" MB");
    if (mb != std::string::npos) {
      // Walks back from the unit over digits and dots. In "  Uncompressed: 0.0 MB" the unit starts
      // at 19 and the walk stops at the space at 15, so the three characters from 16 are replaced.
      // Digits elsewhere in the line, such as in a temporary path, stay.
      std::size_t start = line.find_last_not_of("0123456789.", mb - 1);
      line.replace(start + 1, mb - start - 1, "<n>");
    }
    lines.push_back(line);
  }
  return lines;
}

TEST(WriteStubBlobs, WritesBlobsThatLoadWithRelativePaths) {
  const StubTree tree;
  PrecomputedStubs bundle = tree.bundle();
  ::testing::internal::CaptureStderr();
  auto written = write_stub_blobs(bundle, tree.stage());
  // The capture has to end before the first assertion that can leave the test, or stderr would
  // stay redirected.
  const std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(written.ok()) << written.failure().message;
  EXPECT_EQ(written.value().embedded_files, 3u);
  EXPECT_EQ(written.value().unreadable_files, 0u);
  EXPECT_EQ(written.value().files_blob, tree.out / "precomputed-files.bin.zst");
  EXPECT_EQ(written.value().main_blob, tree.out / "precomputed.bin.zst");
  // The reported size is that of the finished file on disk, including the bytes in front of the
  // compressed frame.
  EXPECT_EQ(written.value().main_blob_bytes, fs::file_size(tree.out / "precomputed.bin.zst"));
  ASSERT_EQ(written.value().spans.size(), 2u);
  EXPECT_EQ(written.value().spans[0].label, "embed file contents + serialize/compress files blob");
  EXPECT_EQ(written.value().spans[1].label, "serialize/compress main blob + write");

  const std::string target = "[INFO  orvane_stub_gen::stub_gen::orchestrate] ";
  // The order matters: the main stubs are serialized before the files blob is written, so a
  // serialization failure can still leave both old blobs alone. The main blob is compressed only
  // after the files blob is in place.
  EXPECT_EQ(lines_without_sizes(log),
            (std::vector<std::string>{
                target + "Embedding stub file contents for go-to-definition...",
                target + "Serializing stub file contents (3 files)...",
                target + "  Uncompressed: <n> MB",
                target + "Serializing main stubs...",
                target + "  Uncompressed: <n> MB",
                target + "  Compressed files blob: <n> MB",
                target + "Files blob written to: " + (tree.out / "precomputed-files.bin.zst").string() + " (<n> MB)",
                target + "Compressing with zstd...",
                target + "  Compressed:   <n> MB",
                target + "Blob written to: " + (tree.out / "precomputed.bin.zst").string() + " (<n> MB)",
            }));
  // The helper hid the sizes, so the number format is checked on the raw log: one decimal, with
  // these few bytes rounding to 0.0.
  EXPECT_NE(log.find("  Uncompressed: 0.0 MB"), std::string::npos);

  auto loaded = load_precomputed_stubs_from(tree.out);
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  const PreResolvedGlobals& store = loaded.value().globals;
  // The first global sits at index 1, while functions start at 0. The prefix is the name of the
  // root's role and not its place on disk: stubs/overrides/Unit.lua ships as overrides/Unit.lua.
  EXPECT_EQ(store.symbol_locations.get(SymbolIndex::global(1))->path, "vendor/Annotations/Core/Frame.lua");
  EXPECT_EQ(store.function_locations.get(FunctionIndex::global(0))->path, "overrides/Unit.lua");
  EXPECT_EQ(store.class_locations.at("Frame").path, "vendor/Annotations/Core/Frame.lua");
  EXPECT_EQ(store.aliases.at("Point").table_shape().field_defs[0].location.path, "generated/Enum.lua");
  EXPECT_EQ(loaded.value().scan_index.class_paths, (std::vector<fs::path>{"vendor/Annotations/Core/Frame.lua"}));
  // The bundle that was written is the one that loads.
  EXPECT_EQ(loaded.value().globals.aliases, bundle.globals.aliases);

  // The texts are keyed by the same relative paths that the store's locations carry, so a location
  // can be looked up here directly.
  const StubFileTexts texts = load_stub_file_contents_from(tree.out);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(*texts.at("vendor/Annotations/Core/Frame.lua"), "---@class Frame\nFrame = {}\n");
  EXPECT_EQ(*texts.at("overrides/Unit.lua"), "function UnitName() end\n");
  EXPECT_EQ(*texts.at("generated/Enum.lua"), "Enum = {}\n");
}

TEST(WriteStubBlobs, EqualInputsGiveIdenticalFiles) {
  std::string files[2];
  std::string blobs[2];
  const StubTree tree;
  // Both runs write to the same folder, so each run's bytes are read into memory before the next
  // run replaces them.
  for (int run = 0; run < 2; ++run) {
    PrecomputedStubs bundle = tree.bundle();
    // The second bundle holds its maps' entries in another insertion order.
    if (run == 1) {
      // Equal maps filled in a different order may iterate differently. The written bytes must not
      // depend on that, or equal inputs would give blobs that differ.
      bundle.globals.class_locations.write().emplace("Z", location(tree.unit().string()));
      bundle.globals.class_locations.write().emplace("A", location(tree.unit().string()));
    } else {
      bundle.globals.class_locations.write().emplace("A", location(tree.unit().string()));
      bundle.globals.class_locations.write().emplace("Z", location(tree.unit().string()));
    }
    ASSERT_TRUE(write_stub_blobs(bundle, tree.stage()).ok());
    files[run] = file_text(tree.out / "precomputed-files.bin.zst");
    blobs[run] = file_text(tree.out / "precomputed.bin.zst");
  }
  EXPECT_EQ(files[0], files[1]);
  EXPECT_EQ(blobs[0], blobs[1]);
}

TEST(WriteStubBlobs, ABundleWithoutPathsGivesAnEmptyContentsTable) {
  const StubTree tree;
  // Without locations there is nothing to embed, yet both files are still written and the main one
  // still loads.
  PrecomputedStubs bundle{TestStoreBuilder().build_value(), {}};
  ASSERT_TRUE(write_stub_blobs(bundle, tree.stage()).ok());
  const std::string file = file_text(tree.out / "precomputed-files.bin.zst");
  const Bytes bytes(file.begin(), file.end());
  // The whole file is compared: four bytes in front, then one compressed frame over eight zero
  // bytes.
  EXPECT_EQ(to_hex(bytes), to_hex(concat(hex("31 00 00 00"), compressed(hex("00 00 00 00 00 00 00 00")))));
  const std::string blob = file_text(tree.out / "precomputed.bin.zst");
  // Only the first eight bytes are compared, the last four of which equal the opening of the files
  // blob. The rest is covered by loading it.
  EXPECT_EQ(to_hex(Bytes(blob.begin(), blob.begin() + 8)), to_hex(hex("5F 4F 52 56 31 00 00 00")));
  EXPECT_TRUE(load_precomputed_stubs_from(tree.out).ok());
}

TEST(WriteStubBlobs, AnUnreadableStubFileIsLeftOutButItsPathStillShipsRelative) {
  const StubTree tree;
  PrecomputedStubs bundle = tree.bundle();
  // The bundle still names the file, so the write meets a path with nothing behind it. That is
  // counted and logged but does not stop the write.
  fs::remove(tree.unit());
  ::testing::internal::CaptureStderr();
  auto written = write_stub_blobs(bundle, tree.stage());
  const std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(written.ok()) << written.failure().message;
  EXPECT_EQ(written.value().unreadable_files, 1u);
  // The comparison ends at the colon because the reason after it is the system's own text. Each
  // unreadable file gets such a warning, and one error line then gives the total.
  EXPECT_NE(log.find("[WARN  orvane_stub_gen::stub_gen::orchestrate] Could not read stub file for go-to-def: " +
                     tree.unit().string() + ": "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[ERROR orvane_stub_gen::stub_gen::orchestrate] 1 stub file(s) could not be read for "
                     "go-to-definition embedding\n"),
            std::string::npos)
      << log;
  auto loaded = load_precomputed_stubs_from(tree.out);
  ASSERT_TRUE(loaded.ok());
  // The location survives without its text, so a reader of the blobs must expect a path that has
  // no entry in the contents table.
  EXPECT_EQ(loaded.value().globals.function_locations.get(FunctionIndex::global(0))->path, "overrides/Unit.lua");
  const StubFileTexts texts = load_stub_file_contents_from(tree.out);
  EXPECT_EQ(texts.size(), 2u);
  EXPECT_FALSE(texts.contains("overrides/Unit.lua"));

  // A text that is not UTF-8 cannot be embedded either.
  tree.dir.write("stubs/overrides/Unit.lua", "-- \xff\n");
  // The first write made the old bundle's paths relative, so a fresh one with absolute paths is
  // needed for the second.
  bundle = tree.bundle();
  ::testing::internal::CaptureStderr();
  written = write_stub_blobs(bundle, tree.stage());
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(written.value().unreadable_files, 1u);
}

// Every stop before the files blob: the message, and the old blobs untouched
// with no temporary file left beside them.
TEST(WriteStubBlobs, StopsBeforeWritingLeaveTheOldBlobs) {
  const StubTree tree;
  struct Case {
    const char* name;
    // Gets the bundle and the stage to change; a case can also alter the stub tree through its
    // captures.
    std::function<void(PrecomputedStubs&, StubBlobStage&)> damage;
    std::string message;
  };
  const std::string outside = (tree.dir.path() / "elsewhere.lua").string();
  // Neither this folder nor the file outside is created. The clone path is found as text in the
  // payloads, so it need not exist.
  const std::string clone = (tree.dir.path() / "clone").string();
  // The cases stop at different points. A location outside the roots fails while paths are being
  // made relative. A path in string_values is not visited by that step, so it stays absolute and
  // is found by the search of the payload. The last case stops through the caller's hook.
  const std::vector<Case> cases = {
      {"outside the roots",
       [&](PrecomputedStubs& b, StubBlobStage&) { b.globals.alias_locations.emplace("A", location(outside)); },
       "Stub file " + outside +
           " is outside the vendor/overrides/generated roots, so its absolute path would ship in the blob"},
      {"a generation folder in a field that is no path",
       [&](PrecomputedStubs& b, StubBlobStage&) { b.globals.string_values.emplace(SymbolIndex::global(1), clone + "/x"); },
       "precomputed.bin.zst would contain the generation path " + clone +
           "; add the field holding it to PrecomputedStubs::for_each_path_mut"},
      {"a generation folder in a stub file's text",
       [&](PrecomputedStubs&, StubBlobStage&) { tree.dir.write("stubs/generated/Enum.lua", "-- " + clone + "\n"); },
       "precomputed-files.bin.zst would contain the generation path " + clone +
           "; add the field holding it to PrecomputedStubs::for_each_path_mut"},
      {"a path that is not UTF-8",
       [&](PrecomputedStubs& b, StubBlobStage&) {
         // The path lies below the vendor root, so it gets past the check for roots and fails only
         // when it has to be serialized as text.
         b.globals.alias_locations.emplace("A", location((tree.vendor / "bad\xff.lua").string()));
       },
       "failed to serialize main stubs: path contains invalid UTF-8 characters"},
      {"a text that is not UTF-8",
       [&](PrecomputedStubs& b, StubBlobStage&) { b.globals.constructor_method_names.insert("New\xc3"); },
       "failed to serialize main stubs: string is not valid utf8: invalid utf-8 sequence at byte 3 in "
       "`constructor_method_names`"},
      {"a type nested too deeply",
       [&](PrecomputedStubs& b, StubBlobStage&) {
         ValueType deep = ValueType::any();
         // Each round wraps the type once more, so 600 rounds go well past the limit of 512
         // levels.
         for (int i = 0; i < 600; ++i) deep = ValueType::secret(deep);
         b.globals.aliases.insert_or_assign("Deep", deep);
       },
       "failed to serialize main stubs: value nesting deeper than 512 levels"},
      {"the abort rule",
       [&](PrecomputedStubs&, StubBlobStage& stage) {
         stage.after_paths_rewritten = [](const PrecomputedStubs& rewritten, std::uint64_t) -> platform::Result<void> {
           // The rule sees the relative paths.
           if (rewritten.globals.class_locations.at("Frame").path != "vendor/Annotations/Core/Frame.lua") return {};
           return platform::fail("data sources failed");
         };
       },
       "data sources failed"},
  };
  for (const Case& c : cases) {
    // Restored for each case, so that one case cannot affect the next. Enum.lua is reset as well,
    // because the third case puts the clone path into it.
    tree.dir.write("out/precomputed.bin.zst", "old main");
    tree.dir.write("out/precomputed-files.bin.zst", "old files");
    tree.dir.write("stubs/generated/Enum.lua", "Enum = {}\n");
    PrecomputedStubs bundle = tree.bundle();
    StubBlobStage stage = tree.stage();
    c.damage(bundle, stage);
    ::testing::internal::CaptureStderr();
    auto written = write_stub_blobs(bundle, stage);
    ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(written.ok()) << c.name;
    EXPECT_EQ(written.failure().message, c.message) << c.name;
    EXPECT_EQ(file_text(tree.out / "precomputed.bin.zst"), "old main") << c.name;
    EXPECT_EQ(file_text(tree.out / "precomputed-files.bin.zst"), "old files") << c.name;
    // Two entries are exactly the two old blobs, so a temporary file left behind would raise the
    // count.
    EXPECT_EQ(std::distance(fs::directory_iterator(tree.out), fs::directory_iterator()), 2) << c.name;
  }
}

TEST(WriteStubBlobs, TheProvenanceRunsBetweenTheTwoFiles) {
  const StubTree tree;
  tree.dir.write("out/precomputed.bin.zst", "old main");
  tree.dir.write("out/precomputed-files.bin.zst", "old files");
  PrecomputedStubs bundle = tree.bundle();
  StubBlobStage stage = tree.stage();
  bool ran = false;
  // The hook runs when the new files blob is in place and the main one is still old. Failing here
  // shows that its error stops the write and reaches the caller unchanged, with the main blob not
  // replaced.
  stage.between_blobs = [&](const fs::path& stubs_dir) -> platform::Result<void> {
    ran = true;
    EXPECT_EQ(stubs_dir, tree.out);
    EXPECT_NE(file_text(tree.out / "precomputed-files.bin.zst"), "old files");
    EXPECT_EQ(file_text(tree.out / "precomputed.bin.zst"), "old main");
    return platform::fail("provenance not written");
  };
  ::testing::internal::CaptureStderr();
  auto written = write_stub_blobs(bundle, stage);
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(ran);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.failure().message, "provenance not written");
  EXPECT_EQ(file_text(tree.out / "precomputed.bin.zst"), "old main");
}

TEST(WriteStubBlobs, TheHooksSeeTheEmbeddedCountAndTheCompressedFilesBody) {
  // No old blobs are put in the folder, so the hook below can tell from the file's existence
  // whether the files blob has been written.
  const StubTree tree;
  PrecomputedStubs bundle = tree.bundle();
  StubBlobStage stage = tree.stage();
  std::vector<std::string> seen;
  std::uint64_t counted = 0;
  // This hook and between_blobs return a result and can stop the write; files_body_compressed
  // returns nothing and can only observe.
  stage.after_paths_rewritten = [&](const PrecomputedStubs&, std::uint64_t files) -> platform::Result<void> {
    counted = files;
    seen.push_back("rewritten");
    return {};
  };
  stage.files_body_compressed = [&] {
    // Compressed but not yet written.
    seen.push_back(fs::exists(tree.out / "precomputed-files.bin.zst") ? "compressed after write" : "compressed");
  };
  stage.between_blobs = [&](const fs::path&) -> platform::Result<void> {
    seen.push_back("between");
    return {};
  };
  ::testing::internal::CaptureStderr();
  auto written = write_stub_blobs(bundle, stage);
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(written.ok()) << written.failure().message;
  EXPECT_EQ(seen, (std::vector<std::string>{"rewritten", "compressed", "between"}));
  EXPECT_EQ(counted, written.value().embedded_files);
  // Without this the equality above would also hold if both counts were zero.
  EXPECT_GT(counted, 0u);
}

TEST(WriteStubBlobs, AFolderThatCannotBeWrittenIsAFailure) {
  const StubTree tree;
  // A plain file takes the folder's name, so creating the folder fails before there is anywhere to
  // write.
  tree.dir.write("out", "a file where the folder should be");
  PrecomputedStubs bundle = tree.bundle();
  ::testing::internal::CaptureStderr();
  auto written = write_stub_blobs(bundle, tree.stage());
  ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(written.ok());
  EXPECT_TRUE(written.failure().message.starts_with("failed to create " + tree.out.string() + ": "))
      << written.failure().message;

  fs::remove(tree.out);
  fs::create_directories(tree.out / "precomputed-files.bin.zst");  // a folder cannot be renamed over
  // Built anew so that this attempt starts from absolute paths, whatever the failed one did to the
  // earlier bundle.
  bundle = tree.bundle();
  ::testing::internal::CaptureStderr();
  written = write_stub_blobs(bundle, tree.stage());
  ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(written.ok());
  EXPECT_TRUE(written.failure().message.starts_with("failed to write " +
                                                    (tree.out / "precomputed-files.bin.zst").string() + ": "))
      << written.failure().message;
  // A failed files blob must stop the main one, or the two would not match. The single entry left
  // is the obstructing folder, so the temporary file was removed.
  EXPECT_FALSE(fs::exists(tree.out / "precomputed.bin.zst"));
  EXPECT_EQ(std::distance(fs::directory_iterator(tree.out), fs::directory_iterator()), 1);
}

TEST(WriteStubBlobs, CompressionStreamsLargePayloadsIntoOneFrame) {
  // An empty payload must still give a valid frame. The largest size, 307207 bytes, is no round
  // number, so the end of the input falls on an uneven boundary.
  for (const std::size_t size : {std::size_t{0}, std::size_t{32 * 1024}, std::size_t{300 * 1024 + 7}}) {
    Bytes payload(size);
    std::uint32_t state = 1;
    for (std::uint8_t& byte : payload) {
      // The product wraps at 32 bits, which is defined for unsigned values. The top byte is taken
      // because the low bits of such a generator repeat quickly and would compress too well. The
      // first state is 1103527590, giving byte 65, and the fixed start makes each run the same.
      state = state * 1103515245u + 12345u;
      byte = static_cast<std::uint8_t>(state >> 24);
    }
    auto frame = zstd_compress_all(payload, STUB_BLOB_COMPRESSION_LEVEL);
    ASSERT_TRUE(frame.ok());
    // The function measures only the first frame, so equality with the whole size rules out a
    // second frame or stray bytes behind it.
    EXPECT_EQ(ZSTD_findFrameCompressedSize(frame->data(), frame->size()), frame->size()) << size;
    // One byte of room beyond the payload keeps the buffer from being empty at size 0 and lets an
    // output that is one byte too long show up in the comparison.
    Bytes back(size + 1);
    const std::size_t got = ZSTD_decompress(back.data(), back.size(), frame->data(), frame->size());
    ASSERT_FALSE(ZSTD_isError(got)) << ZSTD_getErrorName(got);
    back.resize(got);
    EXPECT_EQ(back, payload) << size;
  }
}

}  // namespace
}  // namespace orvane::engine::pre_globals::blob::testing
