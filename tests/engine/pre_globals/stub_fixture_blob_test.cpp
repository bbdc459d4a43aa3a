// The store built from our small stub files through its stored form: two builds write
// identical blob files, and the store decodes back to what was encoded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/pre_globals/blob/precomputed_stubs.hpp"
#include "engine/pre_globals/blob/store_codec.hpp"
#include "engine/pre_globals/blob/stub_loader.hpp"
#include "engine/pre_globals/blob/write_stub_blobs.hpp"
#include "platform/binary/decoder.hpp"
#include "platform/binary/encoder.hpp"
#include "scanned_stubs.hpp"
#include "support/temp_dir.hpp"

namespace orvane::engine::pre_globals {
namespace {

namespace fs = std::filesystem;
using model::PreResolvedGlobals;

// The path is a function-local static, so it is built on the first call and the returned reference
// stays valid until the program ends.
const fs::path& fixture_root() {
  static const fs::path root = fs::path(ORVANE_FIXTURES_DIR) / "stubs";
  return root;
}

// The folder is scanned on the first call and the const result is shared by both tests. Both
// builds of the first test therefore start from the same scan, and a difference between their
// blobs comes from building or writing.
const testing::ScannedStubs& blob_fixture_scan() {
  static const testing::ScannedStubs scanned = testing::scan_stub_folder(fixture_root());
  return scanned;
}

// Binary mode keeps line-ending translation from altering the bytes. A file that cannot be opened
// gives an empty string instead of an error, so a caller has to check for emptiness itself.
std::string blob_file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A failed encoding is recorded as a non-fatal test failure and gives an empty vector. Callers
// check for that before they decode, so a failure is not followed by a decode of nothing.
std::vector<std::uint8_t> encode_store(const PreResolvedGlobals& store) {
  auto bytes = platform::binary::encode_record(
      [&](platform::binary::Encoder& e) { blob::Codec<PreResolvedGlobals>::write(e, store); });
  EXPECT_TRUE(bytes.ok());
  return bytes.ok() ? std::move(bytes).value() : std::vector<std::uint8_t>{};
}

// The fixture's own folder counts as the generating machine's, so any absolute path left
// in either payload stops the writer.
blob::StubBlobStage fixture_stage(const fs::path& out) {
  blob::StubBlobStage stage;
  stage.roots.vendor = fixture_root();
  stage.generation_folders = {fixture_root() / "Annotations"};
  stage.stubs_dir = out;
  return stage;
}

TEST(StubFixtureBlob, TwoBuildsWriteIdenticalBlobFilesThatLoadBack) {
  const orvane::test::TempDir dir;
  std::string files[2];
  std::string mains[2];
  PreResolvedGlobals written;
  for (int run = 0; run < 2; ++run) {
    const fs::path out = dir.path() / ("run" + std::to_string(run));
    // Each run builds its own store from the shared scan and writes to its own folder, so the
    // second run can neither reuse nor overwrite what the first one made.
    blob::PrecomputedStubs bundle{testing::build_scanned(blob_fixture_scan()), {}};
    auto result = blob::write_stub_blobs(bundle, fixture_stage(out));
    ASSERT_TRUE(result.ok()) << result.failure().message;
    EXPECT_EQ(result.value().embedded_files, 5u);
    files[run] = blob_file_bytes(out / "precomputed-files.bin.zst");
    mains[run] = blob_file_bytes(out / "precomputed.bin.zst");
    // The globals are moved out only after the write, which still needs them. Run 0 is the one
    // kept because its folder is the one loaded below.
    if (run == 0) written = std::move(bundle.globals);
  }
  // Two unreadable files would both read as empty strings and compare equal, so the main blob must
  // hold bytes before the runs are compared.
  ASSERT_FALSE(mains[0].empty());
  EXPECT_EQ(files[0], files[1]);
  EXPECT_EQ(mains[0], mains[1]);

  auto loaded = blob::load_precomputed_stubs_from(dir.path() / "run0");
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  const PreResolvedGlobals& store = loaded.value().globals;
  EXPECT_EQ(store.scope0_symbols, written.scope0_symbols);
  EXPECT_EQ(store.framexml_scope0_symbols, written.framexml_scope0_symbols);
  EXPECT_EQ(store.classes, written.classes);
  EXPECT_EQ(store.symbols.to_list(), written.symbols.to_list());
  EXPECT_EQ(store.functions.to_list(), written.functions.to_list());
  // The loader counts the stub symbols; paths ship relative to the stub root.
  EXPECT_EQ(store.stub_symbols_end, store.symbols.len());
  // The fixture root is the stage's vendor root, so the loaded path has "vendor/" where the
  // absolute folder stood, followed by the path below that root.
  EXPECT_EQ(store.class_locations.at("Frame").path, "vendor/Annotations/Core/Frame.lua");
}

TEST(StubFixtureBlob, FixtureStoreRoundTripsThroughItsStoredForm) {
  const PreResolvedGlobals store = testing::build_scanned(blob_fixture_scan());
  const std::vector<std::uint8_t> bytes = encode_store(store);
  ASSERT_FALSE(bytes.empty());
  // The codec fills a default-built store in place, so a member it does not read keeps its default
  // value and shows up in the comparisons below if the built store had set it.
  auto decoded = platform::binary::decode_bytes(bytes, [](platform::binary::Decoder& d) {
    PreResolvedGlobals value;
    blob::Codec<PreResolvedGlobals>::read(d, value);
    return value;
  });
  ASSERT_TRUE(decoded.ok()) << decoded.failure().message;
  const PreResolvedGlobals& back = decoded.value();
  // Encoding the decoded store again compares everything the stored form holds at once. It cannot
  // show a member that both write and read leave out, and it does not say which part differs; the
  // comparisons by member cover both.
  EXPECT_EQ(encode_store(back), bytes);

  EXPECT_EQ(back.scopes.to_list(), store.scopes.to_list());
  EXPECT_EQ(back.symbols.to_list(), store.symbols.to_list());
  EXPECT_EQ(back.functions.to_list(), store.functions.to_list());
  EXPECT_EQ(back.exprs.to_list(), store.exprs.to_list());
  // Tables carry in-memory flags the stored form leaves out; their names and fields survive.
  ASSERT_EQ(back.tables.len(), store.tables.len());
  // The lengths were asserted equal above, so each index is valid in both stores.
  for (std::uint64_t i = 0; i < store.tables.len(); ++i) {
    const model::TableInfo& built = store.tables.get(i);
    const model::TableInfo& read = back.tables.get(i);
    EXPECT_EQ(read.name, built.name) << i;
    std::vector<std::string> built_fields;
    std::vector<std::string> read_fields;
    // The names are collected in iteration order and compared as vectors, so a changed field order
    // fails as well as a missing field.
    for (const auto& [name, field] : built.fields) built_fields.push_back(name);
    for (const auto& [name, field] : read.fields) read_fields.push_back(name);
    EXPECT_EQ(read_fields, built_fields) << i;
    EXPECT_EQ(read.parents, built.parents) << i;
  }
  EXPECT_EQ(back.scope0_symbols, store.scope0_symbols);
  EXPECT_EQ(back.framexml_scope0_symbols, store.framexml_scope0_symbols);
  EXPECT_EQ(back.classes, store.classes);
  EXPECT_EQ(back.class_locations, store.class_locations);
  EXPECT_EQ(back.setmetatable_func_idx, store.setmetatable_func_idx);
  EXPECT_EQ(back.getmetatable_func_idx, store.getmetatable_func_idx);
  EXPECT_EQ(back.symbol_locations.to_map(), store.symbol_locations.to_map());
  EXPECT_EQ(back.function_locations.to_map(), store.function_locations.to_map());
  EXPECT_EQ(back.declared_class_fields, store.declared_class_fields);
}

}  // namespace
}  // namespace orvane::engine::pre_globals
