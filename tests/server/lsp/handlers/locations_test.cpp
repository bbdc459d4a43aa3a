// Locations of targets in other files: the text the offsets belong to, the text the editor
// shows, embedded stub files written out, and one load per file per request.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/pre_globals/blob/stub_file_contents.hpp"
#include "engine/pre_globals/blob/stub_files_on_disk.hpp"
#include "server/lsp/handlers/locations.hpp"
#include "server/lsp/harness_client.hpp"

namespace orvane::server::lsp::locations_test {

using harness::TempDir;
namespace fs = std::filesystem;
namespace blob = engine::pre_globals::blob;

constexpr const char* kDiskText = "local a = 1\nfunction Target() end\n";
// Offsets of "Target" in the disk text.
constexpr std::uint32_t kTargetStart = 21, kTargetEnd = 27;

core::ExternalLocation location_in(const fs::path& path, std::uint32_t start, std::uint32_t end) {
  core::ExternalLocation at;
  at.path = path.string();
  at.start = start;
  at.end = end;
  return at;
}

OpenDocument open_with_text(std::string text) {
  OpenDocument document;
  document.text = std::move(text);
  return document;
}

struct StubFolderForTest {
  explicit StubFolderForTest(const fs::path& folder) { ::setenv(blob::STUB_DIR_ENV, folder.c_str(), 1); }
  ~StubFolderForTest() { ::unsetenv(blob::STUB_DIR_ENV); }
};

TEST(TargetLocations, SourceChoiceCarriesTheRangeIntoTheReportedText) {
  TempDir root;
  root.write("a.lua", kDiskText);
  const fs::path path = root.path / "a.lua";
  const std::string uri = root.uri("a.lua");
  auto pinned = std::make_shared<const std::string>("function Target() end\n");

  const struct {
    const char* label;
    std::optional<std::string> open_text;  // none: not open
    bool pin = false;
    Range expected;
  } cases[] = {
      {"disk file, offsets unchanged", std::nullopt, false, {{1, 9}, {1, 15}}},
      // Two lines added above in the editor: the disk offsets land two lines lower.
      {"open with unsaved edits", std::string("-- one\n-- two\n") + kDiskText, false, {{3, 9}, {3, 15}}},
      // The index read the pinned text, not the disk's: "Target" is on its first line.
      {"pinned text differs from the editor's", std::string("-- x\nfunction Target() end\n"), true, {{1, 9}, {1, 15}}},
  };
  for (const auto& c : cases) {
    OpenDocuments documents;
    if (c.open_text) documents.emplace(uri, open_with_text(*c.open_text));
    blob::StubFileContents pins;
    if (c.pin) pins.insert(path.string(), pinned);
    LocationResolver resolver(&documents, false);
    const std::uint32_t start = c.pin ? 9 : kTargetStart, end = c.pin ? 15 : kTargetEnd;
    auto location = target_to_location(resolver, location_in(path, start, end), &pins);
    ASSERT_TRUE(location) << c.label;
    EXPECT_EQ(location->uri, uri) << c.label;
    EXPECT_EQ(location->range, c.expected) << c.label;
  }
}

TEST(TargetLocations, EachFileLoadsOnceAndMissingFilesGiveNothing) {
  TempDir root;
  root.write("a.lua", kDiskText);
  const fs::path path = root.path / "a.lua";
  LocationResolver resolver(nullptr, false);
  ASSERT_TRUE(target_to_location(resolver, location_in(path, 0, 5), nullptr));
  // Gone after the first load: the second target still uses the loaded text.
  fs::remove(path);
  auto second = target_to_location(resolver, location_in(path, kTargetStart, kTargetEnd), nullptr);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->range, (Range{{1, 9}, {1, 15}}));
  EXPECT_EQ(resolver.files_loaded(), 1u);

  LocationResolver fresh(nullptr, false);
  EXPECT_FALSE(target_to_location(fresh, location_in(path, 0, 5), nullptr));
  EXPECT_FALSE(map_offset_into_target_file(fresh, path.string(), 3, nullptr));
}

TEST(TargetLocations, OffsetsPastTheTextClamp) {
  TempDir root;
  root.write("a.lua", kDiskText);
  const std::string path = (root.path / "a.lua").string();
  LocationResolver resolver(nullptr, true);
  auto location = target_to_location(resolver, location_in(path, 5, 9999), nullptr);
  ASSERT_TRUE(location);
  EXPECT_EQ(location->range.end, (Position{2, 0}));
  EXPECT_EQ(map_offset_into_target_file(resolver, path, 9999, nullptr), std::string(kDiskText).size());
  // A text of the caller's that differs from the file's is mapped into it.
  auto older = std::make_shared<const std::string>("function Target() end\n");
  EXPECT_EQ(map_offset_into_target_file(resolver, path, 9, older), kTargetStart);
}

TEST(TargetLocations, EmbeddedStubFilesAreWrittenOutOrNamedWhereTheyWouldBe) {
  const std::string key = "Interface/LocationsTestOnly/Thing.lua";
  blob::STUB_FILE_CONTENTS.table().insert(key, std::make_shared<const std::string>("---@meta\nThing = {}\n"));
  TempDir root;
  {
    StubFolderForTest folder(root.path / "stubs");
    LocationResolver resolver(nullptr, false);
    auto location = target_to_location(resolver, location_in(key, 9, 14), nullptr);
    ASSERT_TRUE(location);
    const fs::path written = blob::stub_materialize_dir() / key;
    EXPECT_EQ(location->uri, *path_to_file_uri(written.string()));
    EXPECT_EQ(location->range, (Range{{1, 0}, {1, 5}}));
    EXPECT_TRUE(fs::exists(written));
  }
  {
    // A folder below a plain file cannot be made; the location still names the file.
    root.write("plain", "x");
    StubFolderForTest folder(root.path / "plain" / "stubs");
    LocationResolver resolver(nullptr, false);
    auto location = target_to_location(resolver, location_in(key, 9, 14), nullptr);
    ASSERT_TRUE(location);
    EXPECT_EQ(location->uri, *path_to_file_uri((blob::stub_materialize_dir() / key).string()));
  }
}

TEST(PinnedFileTexts, PinOnceAndOnlyForIndexedFilesSharingTheIndexText) {
  TempDir root;
  root.write("a.lua", kDiskText);
  root.write("b.lua", "local b\n");
  const std::string a = (root.path / "a.lua").string();
  ServerState state;
  auto indexed = std::make_shared<const std::string>(kDiskText);
  state.shared_texts_by_file[a] = indexed;

  state.pin_opened_file_text(a);
  EXPECT_EQ(state.pinned_file_texts->get(a), indexed);  // the same object, not a copy
  root.write("a.lua", "changed\n");
  state.pin_opened_file_text(a);
  EXPECT_EQ(*state.pinned_file_texts->get(a), kDiskText);

  state.pin_opened_file_text(root.path / "b.lua");
  EXPECT_FALSE(state.pinned_file_texts->get((root.path / "b.lua").string()));

  // Disk text differing from the index's: a copy of the disk's.
  const std::string c = (root.path / "c.lua").string();
  root.write("c.lua", "disk\n");
  state.shared_texts_by_file[c] = std::make_shared<const std::string>("index\n");
  state.pin_opened_file_text(c);
  EXPECT_EQ(*state.pinned_file_texts->get(c), "disk\n");
}

}  // namespace orvane::server::lsp::locations_test
