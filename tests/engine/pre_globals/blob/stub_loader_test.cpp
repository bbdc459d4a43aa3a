// Finding the stubs folder, loading the main blob from it, completing the loaded
// store, and the errors and exit of a load that fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/pre_globals/blob/blob_files.hpp"
#include "engine/pre_globals/blob/stub_blob_frames.hpp"
#include "engine/pre_globals/blob/stub_loader.hpp"
#include "support/temp_dir.hpp"

namespace orvane::engine::pre_globals::blob::testing {
namespace {

namespace fs = std::filesystem;
using namespace analysis::model;
using analysis::testing::TestStoreBuilder;
using orvane::test::TempDir;

// Only the executable's path is passed in; no such file is created, so the lookup works from the
// path alone. With neither candidate folder there, the result is nullopt rather than a path that
// does not exist.
TEST(StubLoader, FindsTheStubsFolderBesideTheExecutableOrInItsParent) {
  TempDir root;
  const fs::path exe = root.path() / "bin" / "orvane_ls";
  fs::create_directories(exe.parent_path());
  EXPECT_EQ(find_stubs_dir_from(exe), std::nullopt);

  // A plain file named stubs beside the executable does not count.
  root.write("bin/stubs", "not a folder");
  // From here the parent's folder is a candidate, while bin/stubs is still a plain file. The
  // search has to step over that file and go on to the parent instead of stopping at the name.
  fs::create_directories(root.path() / "stubs");
  EXPECT_EQ(find_stubs_dir_from(exe), root.path() / "stubs");

  // Both folders exist after this step, which settles the order: the one beside the executable
  // wins over the one in its parent.
  fs::remove(root.path() / "bin" / "stubs");
  fs::create_directories(root.path() / "bin" / "stubs");
  EXPECT_EQ(find_stubs_dir_from(exe), root.path() / "bin" / "stubs");

  // A link to a folder counts.
  TempDir elsewhere;
  // Both real folders go, so the link made next is the only thing that can be found. The plain
  // remove works because both are empty. The expected path is the link itself, not the folder it
  // points to.
  fs::remove(root.path() / "bin" / "stubs");
  fs::remove(root.path() / "stubs");
  fs::create_directory_symlink(elsewhere.path(), root.path() / "bin" / "stubs");
  EXPECT_EQ(find_stubs_dir_from(exe), root.path() / "bin" / "stubs");
}

// Builds the store that the loading tests write into a blob. It is left in the state before
// completion, so a test can tell what loading filled in.
PreResolvedGlobals store_with_tables() {
  TestStoreBuilder b;
  const auto named = [](const char* name, std::uint8_t kind) {
    TableInfo table;
    table.name = name;
    table.kind = kind;
    return table;
  };
  // Only this table changes on loading: its name starts with "Enum." and its kind is
  // TABLE_NOT_ENUM, so it becomes TABLE_NUMBER_ENUM. "Enum.Bar" already has an enum kind and keeps
  // it, and "Enum" and "EnumFoo" lack the dot after the prefix and stay as they are.
  b.table(named("Enum.Foo", TABLE_NOT_ENUM));
  b.table(named("Enum.Bar", TABLE_STRING_ENUM));
  b.table(named("Enum", TABLE_NOT_ENUM));
  b.table(named("EnumFoo", TABLE_NOT_ENUM));
  b.function();
  b.function();
  b.global("A");
  // Cleared on purpose: loading must set it from the symbol count, so a loaded value of 2 cannot
  // have come from the blob.
  b.fields().stub_symbols_end = 0;
  return b.build_value();
}

// The other members keep their defaults; callers set creates_global or returns_enum on the entry
// after pushing it.
annotations::ExternalGlobal global(std::string name, annotations::GlobalKind kind) {
  annotations::ExternalGlobal g;
  g.name = std::move(name);
  g.kind = std::move(kind);
  return g;
}

TEST(StubLoader, LoadsAndCompletesTheStore) {
  TempDir stubs;
  // The scanned globals travel in the blob's index and complete the store on loading.
  StubScanIndex index;
  // Each entry feeds another part of the completed store: creates_global 3 becomes the pair
  // CreateFrame, 3 in creates_global_args, and the method with returns_enum becomes the anchored
  // path C_Map, Sub, Get.
  index.annotated.push_back(global("CreateFrame", annotations::global_kind::Function{}));
  index.annotated.back().edit_rare().creates_global = 3;
  index.annotated.push_back(global("C_Map", annotations::global_kind::Method{{"Sub"}, "Get", false}));
  index.annotated.back().returns_enum = true;
  const Bytes blob = main_blob(PrecomputedStubs{store_with_tables(), index});
  stubs.write(std::string(STUB_BLOB_FILE_NAME), std::string(blob.begin(), blob.end()));

  auto loaded = load_precomputed_stubs_from(stubs.path());
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  const PreResolvedGlobals& store = loaded.value().globals;
  // One global gives two symbols because slot 0 is taken before the first one is added. The first
  // check ties the end to the symbol count, the second pins the number.
  EXPECT_EQ(store.stub_symbols_end, store.symbols.len());
  EXPECT_EQ(store.stub_symbols_end, 2u);
  EXPECT_EQ(store.stub_functions_end, 2u);
  std::vector<std::uint8_t> kinds;
  // Starts at 1 because slot 0 is not one of the four tables added by the fixture. The kinds come
  // out in the order in which the tables were added.
  for (std::uint64_t i = 1; i < store.tables.len(); ++i) kinds.push_back(store.tables.get(i).kind);
  EXPECT_EQ(kinds, (std::vector<std::uint8_t>{TABLE_NUMBER_ENUM, TABLE_STRING_ENUM, TABLE_NOT_ENUM, TABLE_NOT_ENUM}));
  // The fix-up wrote into the base, which nothing shared yet: no copies.
  EXPECT_EQ(store.tables.copy_count(), 0u);
  EXPECT_EQ(loaded.value().scan_index.annotated, index.annotated);
  EXPECT_EQ(store.creates_global_args, (StringMap<std::uint64_t>{{"CreateFrame", 3}}));
  EXPECT_EQ(store.anchored_paths, (annotations::NamePathSet{{"C_Map", "Sub", "Get"}}));
}

TEST(StubLoader, TheWholeScanIndexTravelsInTheBlobAndIsCheckedOnLoading) {
  StubScanIndex index;
  index.annotated.push_back(global("CreateFrame", annotations::global_kind::Function{}));
  index.returns.push_back({"C_Map.GetMapInfo", 6, {}, false});
  annotations::StubClass frame;
  frame.name = "Frame";
  frame.parents = {"Region"};
  frame.ctor_function_entries = {"CreateFrame"};
  frame.site = annotations::StubClassSite{0, 4, 20};
  index.classes.push_back(frame);
  index.classes.push_back(annotations::StubClass{.name = "Button"});
  index.class_paths = {"Annotations/Core/Frame.lua"};
  // The offsets have one entry more than the names, and the last equals the number of edges.
  // Button gets the empty range from 0 to 0, Frame the range from 0 to 1. Loading checks the
  // index, so these lists have to agree with one another.
  index.referrers.names = {"Button", "Frame"};
  index.referrers.offsets = {0, 0, 1};
  index.referrers.edges = {0};

  TempDir stubs;
  // Writes to the same file name each time, so a second call replaces the blob and the next load
  // sees only the new one.
  const auto write = [&](const StubScanIndex& written) {
    const Bytes blob = main_blob(PrecomputedStubs{store_with_tables(), written});
    stubs.write(std::string(STUB_BLOB_FILE_NAME), std::string(blob.begin(), blob.end()));
  };
  write(index);
  auto loaded = load_precomputed_stubs_from(stubs.path());
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  // Compares the whole index, so a member lost while encoding or decoding fails here. The class
  // names in the next check are derived from the classes during completion.
  EXPECT_EQ(loaded.value().scan_index, index);
  EXPECT_EQ(loaded.value().globals.stub_class_names, (StringSet{"Frame", "Button"}));

  // An index that decodes but breaks its own invariants makes the blob corrupt.
  StubScanIndex damaged = index;
  // The list keeps its length, so decoding still succeeds, but 7 lies beyond the two names and two
  // classes. Only the check after decoding can catch it.
  damaged.referrers.edges = {7};
  write(damaged);
  loaded = load_precomputed_stubs_from(stubs.path());
  ASSERT_FALSE(loaded.ok());
  // A corrupt blob must not count as absent, because load_stubs_or_empty replaces an absent one
  // with the empty store and the damage would go unnoticed.
  EXPECT_FALSE(loaded.error().is_absent());
  EXPECT_TRUE(loaded.error().text().starts_with("precomputed stubs blob is corrupt (stub scan index: "))
      << loaded.error().text();
}

// Calls the completion step directly, without a blob, to cover duplicates and the kinds of global
// that add no anchored path.
TEST(StubLoader, CompletionReadsTheScanIndex) {
  std::vector<annotations::ExternalGlobal> annotated;
  annotated.push_back(global("CreateFrame", annotations::global_kind::Function{}));
  annotated.back().edit_rare().creates_global = 2;
  annotated.push_back(global("CreateFrame", annotations::global_kind::Function{}));
  annotated.back().edit_rare().creates_global = 4;
  annotated.push_back(global("Flagged", annotations::global_kind::Function{}));
  annotated.back().returns_enum = true;
  annotated.push_back(global("A", annotations::global_kind::Method{{"b", "c"}, "d", true}));
  annotated.back().returns_enum = true;
  // The table T and the field F below carry returns_enum too, yet neither appears in
  // anchored_paths: only functions and methods add a path.
  annotated.push_back(global("T", annotations::global_kind::Table{}));
  annotated.back().returns_enum = true;
  annotated.push_back(global("F", annotations::global_kind::Field{{"x"}, "y", {}}));
  annotated.back().returns_enum = true;
  annotated.push_back(global("Flagged", annotations::global_kind::Function{}));
  annotated.back().returns_enum = true;
  const std::vector<std::string> classes = {"Frame", "Button", "Frame"};

  PreResolvedGlobals store = store_with_tables();
  complete_loaded_store(store, annotated, classes);
  // The two CreateFrame entries collapse into one, holding the 4 of the second. Flagged and Frame
  // also occur twice and end up once in their sets. A method's path is its global, the names
  // between and its own name: A, b, c, d.
  EXPECT_EQ(store.creates_global_args, (StringMap<std::uint64_t>{{"CreateFrame", 4}}));
  EXPECT_EQ(store.anchored_paths, (annotations::NamePathSet{{"Flagged"}, {"A", "b", "c", "d"}}));
  EXPECT_EQ(store.stub_class_names, (StringSet{"Frame", "Button"}));
}

TEST(StubLoader, LoadErrors) {
  // Both helpers load afresh on each call, so they report on the folder as it is at that moment.
  // The text and the absent flag are checked separately because the text alone does not tell the
  // two kinds of failure apart.
  const auto text_of = [](const std::optional<fs::path>& dir) {
    auto loaded = load_precomputed_stubs_from(dir);
    return loaded.ok() ? std::string("loaded") : loaded.error().text();
  };
  const auto absent = [](const std::optional<fs::path>& dir) {
    auto loaded = load_precomputed_stubs_from(dir);
    return !loaded.ok() && loaded.error().is_absent();
  };
  EXPECT_EQ(text_of(std::nullopt), "precomputed stubs not found: no `stubs/` directory next to the executable");
  EXPECT_TRUE(absent(std::nullopt));

  TempDir stubs;
  const fs::path blob = stubs.path() / STUB_BLOB_FILE_NAME;
  EXPECT_EQ(text_of(stubs.path()), "precomputed stubs not found: can't read " + blob.string() + ": No such file or directory");
  EXPECT_TRUE(absent(stubs.path()));

  // A blob that is there but cannot be read is not absent.
  fs::create_directory(blob);
  // The message opens with "not found" just as for a missing file, but the error is not absent.
  // Code that decides whether to go on without stubs has to ask is_absent and not look at the
  // text.
  EXPECT_EQ(text_of(stubs.path()), "precomputed stubs not found: can't read " + blob.string() + ": Is a directory");
  EXPECT_FALSE(absent(stubs.path()));
  // The folder has to go before a file can be written under the same name.
  fs::remove(blob);

  stubs.write(std::string(STUB_BLOB_FILE_NAME), std::string(GIT_LFS_POINTER_OPENING) + "v1\noid sha256:00\n");
  EXPECT_TRUE(text_of(stubs.path()).starts_with(blob.string() + " is a Git LFS pointer file"));
  EXPECT_FALSE(absent(stubs.path()));
}

TEST(StubLoader, AMissingBlobRunsOnTheEmptyStoreButABrokenOneStaysAnError) {
  // The count is taken from the empty store itself, so the test does not depend on how many slots
  // that store starts with.
  const std::size_t empty_symbols = PreResolvedGlobals::empty().symbols.len();
  TempDir stubs;
  // Both forms of absence are covered: no stubs folder at all, and a folder without a blob in it.
  for (const std::optional<fs::path>& dir : {std::optional<fs::path>{}, std::optional<fs::path>{stubs.path()}}) {
    auto loaded = load_stubs_or_empty(dir);
    ASSERT_TRUE(loaded.ok()) << loaded.error().text();
    EXPECT_EQ(loaded.value().globals->symbols.len(), empty_symbols);
    EXPECT_TRUE(loaded.value().scan_index.annotated.empty());
  }
  stubs.write(std::string(STUB_BLOB_FILE_NAME), "not a blob at all");
  auto broken = load_stubs_or_empty(stubs.path());
  ASSERT_FALSE(broken.ok());
  EXPECT_TRUE(broken.error().text().starts_with("precomputed stubs blob"));
}

TEST(StubLoaderDeathTest, AFailedLoadEndsTheCommandWithStatusOne) {
  // The test binary has no stubs folder beside it or above it.
  ASSERT_EQ(find_stubs_dir(), std::nullopt);
  // The call runs in a child process, so its exit does not end the test binary. The text is
  // matched against what the child wrote to stderr.
  EXPECT_EXIT(load_precomputed_stubs_or_exit(), ::testing::ExitedWithCode(1),
              "Fatal: precomputed stubs not found: no `stubs/` directory next to the executable");
  // The same failure through the timed loader comes back as an error in this process, leaving the
  // caller to decide whether to exit.
  const auto timed = load_stubs_timed();
  ASSERT_FALSE(timed.ok());
  EXPECT_TRUE(timed.error().is_absent());
}

}  // namespace
}  // namespace orvane::engine::pre_globals::blob::testing
