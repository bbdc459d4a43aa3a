// The rebuild after Lua files changed on disk: which files are skipped, and what a batch with
// and without declaration changes marks for re-analysis.
#include "server/lsp/rebuild/changed_lua_files.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "server/lsp/main_loop/state.hpp"
#include "support/temp_dir.hpp"
#include "workspace/failure_isolation.hpp"
#include "workspace/rebuild/declaration_scans.hpp"

namespace orvane::server::lsp {
namespace {

struct DiskFixture {
  test::TempDir dir;
  ServerState state;
  OpenDocuments documents;

  DiskFixture() { state.roots = {dir.path()}; }
  std::filesystem::path file(const std::string& name) const { return dir.path() / name; }
  // Reads, skips or parses each file as the watched-files handler does, then folds them in.
  std::size_t changed(const std::vector<std::string>& names, bool refresh = false) {
    std::vector<ChangedLuaFile> batch;
    for (const auto& name : names) {
      if (auto input = reparse_changed_file(state, file(name), "file://" + file(name).string())) {
        batch.push_back(std::move(*input));
      }
    }
    const std::size_t count = batch.size();
    if (count > 0) rescan_after_changes(std::move(batch), documents, state, refresh);
    return count;
  }
  void open(const std::string& key, std::vector<std::string> files_read) {
    auto analysis = std::make_shared<DocumentAnalysis>();
    analysis->files_read = std::move(files_read);
    documents[key].analysis = std::move(analysis);
  }
  std::set<std::string> dirty() const {
    std::set<std::string> out;
    for (const auto& [key, doc] : documents) {
      if (doc.dirty) out.insert(key);
    }
    return out;
  }
  void settle() {
    for (auto& [key, doc] : documents) doc.dirty = false;
    state.deferred_full_warm = false;
    state.display_refresh_paths.clear();
  }
};

TEST(ChangedLuaFiles, ContentOnlyAndDeclarationBatches) {
  DiskFixture f;
  f.dir.write("a.lua", "function A() return 1 end\n");
  f.dir.write("b.lua", "function B() end\n");
  ASSERT_EQ(f.changed({"a.lua", "b.lua"}), 2u);
  f.open("reads-a", {f.file("a.lua").string()});
  f.open("reads-c", {f.file("c.lua").string()});
  f.open("reads-nothing", {});
  f.settle();

  // A body edit: only the reader of the file is re-analysed; the globals stay.
  const auto globals = f.state.workspace_globals;
  const auto generation = f.state.generation;
  f.dir.write("a.lua", "function A() return 2 end\n");
  ASSERT_EQ(f.changed({"a.lua"}, true), 1u);
  EXPECT_EQ(f.dirty(), (std::set<std::string>{"reads-a"}));
  EXPECT_EQ(f.state.generation, generation + 1);
  EXPECT_EQ(f.state.workspace_globals, globals);
  EXPECT_EQ(f.state.display_refresh_paths, (std::set<std::string>{f.file("a.lua").string()}));
  EXPECT_TRUE(f.state.deferred_full_warm);
  f.settle();

  // A declaration edit: every analysed document, new globals; no warm without refresh support.
  f.dir.write("b.lua", "function B2() end\n");
  ASSERT_EQ(f.changed({"b.lua"}, false), 1u);
  EXPECT_EQ(f.dirty(), (std::set<std::string>{"reads-a", "reads-c", "reads-nothing"}));
  EXPECT_NE(f.state.workspace_globals, globals);
  EXPECT_FALSE(f.state.deferred_full_warm);
  ASSERT_EQ(f.state.merged_globals.size(), 2u);
  EXPECT_EQ(f.state.merged_globals[1].name, "B2");
}

TEST(ChangedLuaFiles, WhatReadsAsEmptyAndWhatIsSkipped) {
  DiskFixture f;
  f.dir.write("a.lua", "function A() end\nfunction A2() end\n");
  ASSERT_EQ(f.changed({"a.lua"}), 1u);
  // Line endings alone are not a change.
  f.dir.write("a.lua", "function A() end\r\nfunction A2() end\r\n");
  EXPECT_EQ(f.changed({"a.lua"}), 0u);
  // A script declares nothing.
  f.dir.write("a.lua", "#!/usr/bin/lua\nfunction A() end\n");
  EXPECT_EQ(read_changed_file(f.file("a.lua"), f.state.unreadable_files), "");
  // A deleted file is not unreadable, and its declarations leave the index.
  f.dir.write("a.lua", "function A() end\n");
  f.changed({"a.lua"});
  std::filesystem::remove(f.file("a.lua"));
  EXPECT_EQ(f.changed({"a.lua"}), 1u);
  EXPECT_TRUE(f.state.unreadable_files.empty());
  EXPECT_TRUE(f.state.merged_globals.empty());
  // A deleted file the index never knew is not looked at.
  EXPECT_EQ(f.changed({"never.lua"}), 0u);

  // Unreadable until it is a file again.
  std::filesystem::create_directories(f.file("odd.lua"));
  EXPECT_EQ(read_changed_file(f.file("odd.lua"), f.state.unreadable_files), "");
  EXPECT_TRUE(f.state.unreadable_files.contains(f.file("odd.lua")));
  std::filesystem::remove(f.file("odd.lua"));
  f.dir.write("odd.lua", "x = 1\n");
  EXPECT_EQ(read_changed_file(f.file("odd.lua"), f.state.unreadable_files), "x = 1\n");
  EXPECT_FALSE(f.state.unreadable_files.contains(f.file("odd.lua")));
}

TEST(ChangedLuaFiles, AFailedRebuildDoesNotMakeTheSameTextLookSeen) {
  DiskFixture f;
  f.dir.write("a.lua", "function A() end\n");
  ASSERT_EQ(f.changed({"a.lua"}), 1u);
  f.dir.write("a.lua", "function B() end\n");
  {
    workspace::ScopedDeclarationScanner failing(
        [](auto&&...) -> workspace::DeclarationScans { throw std::runtime_error("scan broke"); });
    ASSERT_EQ(f.changed({"a.lua"}), 1u);
  }
  (void)workspace::take_internal_errors();
  EXPECT_EQ(f.state.merged_globals.front().name, "A");
  // The same text again is still a change, and this time it lands.
  EXPECT_EQ(f.changed({"a.lua"}), 1u);
  EXPECT_EQ(f.state.merged_globals.front().name, "B");
  EXPECT_EQ(f.changed({"a.lua"}), 0u);
}

}  // namespace
}  // namespace orvane::server::lsp
