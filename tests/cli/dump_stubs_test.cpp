// Loading the stubs through the real binary: a copy of it in a temporary folder
// with its own stubs folder, holding blobs written from a small store, then
// damaged or removed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/pre_globals/blob/stub_blob_frames.hpp"
#include "engine/pre_globals/blob/write_stub_blobs.hpp"
#include "support/run_process.hpp"
#include "support/temp_dir.hpp"

namespace orvane::cli {
namespace {

namespace fs = std::filesystem;
using core::ValueType;
using engine::analysis::model::Function;
using engine::analysis::model::TableInfo;
using engine::analysis::testing::TestStoreBuilder;
using engine::pre_globals::blob::PrecomputedStubs;

constexpr const char* FATAL = "[ERROR orvane_lsp::lsp::main_loop::stub_loading] Fatal: ";
constexpr const char* REGENERATE = " \u2014 run `scripts/run regenerate-stubs`\n";

// A copy of the binary beside a stubs folder with blobs of a few globals.
struct BinaryWithStubs {
  test::TempDir dir;
  fs::path binary = dir.path() / "bin" / "orvane_ls";
  fs::path stubs = dir.path() / "bin" / "stubs";

  BinaryWithStubs() {
    fs::create_directories(binary.parent_path());
    fs::copy_file(ORVANE_LS_BINARY, binary);
    dir.write("vendor/Core/Frame.lua", "---@class Frame\n");
    TestStoreBuilder b;
    const engine::analysis::model::TableIndex frame = b.class_table("Frame");
    Function get_time;
    get_time.return_annotations = {ValueType::number()};
    b.global("GetTime", {ValueType::function(b.function(get_time))});
    b.global("UIParent", {ValueType::table(frame)});
    b.framexml_global("UIParent", {ValueType::string()});
    b.global("alpha", {ValueType::union_of({ValueType::nil(), ValueType::boolean()})});
    b.global("Untyped", {});
    // The blob keeps no map flag: the key type alone tells a map from a list once loaded.
    b.global("SlashCmdList", {ValueType::table(b.table(TableInfo{.key_type = ValueType::string(),
                                                                  .value_type = ValueType::function(),
                                                                  .is_map_type = true}))});
    b.global("names", {ValueType::table(b.table(TableInfo{.key_type = ValueType::number(),
                                                           .value_type = ValueType::string()}))});
    b.fields().class_locations.write().emplace("Frame", engine::analysis::testing::location((dir.path() / "vendor/Core/Frame.lua").string()));
    PrecomputedStubs bundle{b.build_value(), {}};
    engine::pre_globals::blob::StubBlobStage stage;
    stage.roots.vendor = dir.path() / "vendor";
    stage.stubs_dir = stubs;
    testing::internal::CaptureStderr();
    const auto written = engine::pre_globals::blob::write_stub_blobs(bundle, stage);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(written.ok()) << written.failure().message;
  }

  test::ProcessResult run(std::vector<std::string> args) const {
    args.insert(args.begin(), binary.string());
    return test::run_process(args);
  }
  static std::string read(const fs::path& path) {
    std::string text(fs::file_size(path), '\0');
    std::FILE* file = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
    std::fclose(file);
    return text;
  }
};

TEST(DumpStubs, PrintsTheGlobalsSortedAndTabSeparated) {
  const BinaryWithStubs copy;
  const auto r = copy.run({"dump-stubs"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "GetTime\tfun():number\n"
            "SlashCmdList\ttable<string, function>\n"
            "UIParent\tFrame\n"
            "UIParent\tstring\n"
            "Untyped\t?\n"
            "_G\ttable\n"
            "alpha\tboolean?\n"
            "names\tstring[]\n");
  EXPECT_EQ(r.err, "");

  // evaluate analyses against the same store.
  const fs::path file = copy.dir.write("a.lua", "x = GetTime\n");
  const auto evaluated = copy.run({"evaluate", file.string(), "--with-stubs"});
  EXPECT_EQ(evaluated.status, 0) << evaluated.err;
  EXPECT_NE(evaluated.out.find("\nvariables: "), std::string::npos) << evaluated.out;
}

TEST(DumpStubs, BlobsThatCannotBeLoadedEndTheCommand) {
  const BinaryWithStubs copy;
  const fs::path blob = copy.stubs / "precomputed.bin.zst";
  const std::string good = BinaryWithStubs::read(blob);
  struct Case {
    const char* name;
    std::string blob;  // empty: no blob
    std::string error;
  };
  const Case cases[] = {
      {"compressed data cut short", good.substr(0, good.size() / 2),
       std::string(FATAL) + "precomputed stubs blob is corrupt ("},
      {"version 48", "_ORV\x30" + std::string("\0\0\0", 3) + good.substr(8),
       std::string(FATAL) + "precomputed stubs blob version mismatch (got 0x56524f5f/v48, expected 0x56524f5f/v49)" +
           REGENERATE},
      {"a Git LFS pointer", std::string(engine::pre_globals::blob::GIT_LFS_POINTER_OPENING) + "v1\noid sha256:00\nsize 1\n",
       std::string(FATAL) + blob.string() + " is a Git LFS pointer file"},
      {"no blob", "", std::string(FATAL) + "precomputed stubs not found: can't read " + blob.string() +
                          ": No such file or directory\n"},
  };
  const fs::path file = copy.dir.write("a.lua", "x = 1\n");
  for (const Case& c : cases) {
    fs::remove(blob);
    if (!c.blob.empty()) copy.dir.write(fs::relative(blob, copy.dir.path()), c.blob);
    const auto dumped = copy.run({"dump-stubs"});
    EXPECT_EQ(dumped.status, 1) << c.name;
    EXPECT_EQ(dumped.out, "") << c.name;
    EXPECT_EQ(dumped.err.substr(0, c.error.size()), c.error) << c.name << ": " << dumped.err;
    // evaluate gets as far as its syntax report.
    const auto evaluated = copy.run({"evaluate", file.string(), "--with-stubs"});
    EXPECT_EQ(evaluated.status, 1) << c.name;
    EXPECT_TRUE(evaluated.out.ends_with("no syntax errors\n")) << c.name << ": " << evaluated.out;
    EXPECT_EQ(evaluated.err.substr(0, c.error.size()), c.error) << c.name << ": " << evaluated.err;
  }
  fs::remove(blob);
  copy.dir.write(fs::relative(blob, copy.dir.path()), good.substr(0, good.size() / 2));
  const auto corrupt = copy.run({"dump-stubs"});
  EXPECT_TRUE(corrupt.err.ends_with(std::string(")") + REGENERATE)) << corrupt.err;

  fs::remove_all(copy.stubs);
  const auto no_folder = copy.run({"dump-stubs"});
  EXPECT_EQ(no_folder.status, 1);
  EXPECT_EQ(no_folder.err,
            std::string(FATAL) + "precomputed stubs not found: no `stubs/` directory next to the executable\n");
}

}  // namespace
}  // namespace orvane::cli
