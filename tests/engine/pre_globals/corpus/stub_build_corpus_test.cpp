// The stub-store build over the game API's annotation set beside the project root (read
// only; ORVANE_ANNOTATIONS_DIR names another copy): scanning and building end without an
// invariant stop, and the store's counts are printed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "engine/pre_globals/scanned_stubs.hpp"

namespace orvane::engine::pre_globals {
namespace {

namespace fs = std::filesystem;

fs::path annotation_set() {
  const char* dir = std::getenv("ORVANE_ANNOTATIONS_DIR");
  if (dir != nullptr && *dir != '\0') return fs::path(dir);
  return (fs::path(ORVANE_SOURCE_DIR) / ".." / "shared" / "data" / "annotations").lexically_normal();
}

TEST(StubBuildCorpus, AnnotationSetBuilds) {
  const fs::path root = annotation_set();
  ASSERT_TRUE(fs::is_directory(root)) << "missing folder " << root;
  const testing::ScannedStubs scanned = testing::scan_stub_folder(root);
  EXPECT_GT(scanned.files, 0u);
  EXPECT_EQ(scanned.unreadable, 0u);
  const analysis::model::PreResolvedGlobals store = testing::build_scanned(scanned);
  EXPECT_FALSE(store.classes.empty());
  EXPECT_EQ(store.tables.base_len(), store.tables.len());
  EXPECT_EQ(store.stub_symbols_end, 0u);
  // `open_fields` is not stored, so these classes lose it in the stub blob.
  std::size_t open_classes = 0;
  for (const auto& [name, table] : store.classes)
    if (table_at(store.tables, table).open_fields) ++open_classes;
  std::cout << "stub store: " << scanned.files << " files, " << scanned.globals.size() << " globals, "
            << store.symbols.len() << " symbols, " << store.functions.len() << " functions, " << store.tables.len()
            << " tables, " << store.classes.size() << " classes, " << store.event_types.size() << " event types, "
            << open_classes << " classes with open fields\n";
}

}  // namespace
}  // namespace orvane::engine::pre_globals
