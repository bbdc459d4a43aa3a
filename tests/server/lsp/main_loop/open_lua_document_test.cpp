// Opening a workspace Lua document: which other open documents learn that the file's body is
// not the one they read, and the disk text kept for the open file's locations.
#include "server/lsp/main_loop/open_document_analysis.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "server/lsp/main_loop/state.hpp"
#include "server/lsp/rebuild/changed_lua_files.hpp"
#include "support/temp_dir.hpp"

namespace orvane::server::lsp {
namespace {

struct OpenFixture {
  test::TempDir dir;
  ServerState state;
  OpenDocuments documents;

  OpenFixture() {
    state.services = default_services();
    state.roots = {dir.path()};
  }
  std::filesystem::path file(const std::string& name) const { return dir.path() / name; }
  // The file on disk and in the index, as a start-up scan leaves it.
  void indexed(const std::string& name, const std::string& text) {
    dir.write(name, text);
    auto input = reparse_changed_file(state, file(name), "file://" + file(name).string());
    ASSERT_TRUE(input);
    std::vector<ChangedLuaFile> batch;
    batch.push_back(std::move(*input));
    rescan_after_changes(std::move(batch), documents, state, false);
  }
  void reader(const std::string& key, std::vector<std::string> files_read) {
    auto analysis = std::make_shared<DocumentAnalysis>();
    analysis->files_read = std::move(files_read);
    documents[key].analysis = std::move(analysis);
  }
  std::set<std::string> opened_marks(const std::string& name, const std::string& text) {
    for (auto& [key, doc] : documents) doc.dirty = false;
    {
      std::unique_lock lock(state.open_texts->mutex);
      state.open_texts->texts[file(name).string()] = text;
    }
    auto [analysis, update] = open_lua_document(state, documents, false, file(name), text);
    EXPECT_TRUE(analysis);
    std::set<std::string> out;
    for (const auto& [key, doc] : documents) {
      if (doc.dirty) out.insert(key);
    }
    return out;
  }
};

TEST(OpenLuaDocument, MarksTheFilesReadersOnlyWhenItsBodyDiffers) {
  OpenFixture f;
  const std::string disk = "function A()\n  return 1\nend\n";
  f.indexed("a.lua", disk);
  f.reader("reads-a", {f.file("a.lua").string()});
  f.reader("reads-nothing", {});
  struct Case {
    const char* what;
    std::string text;
    bool forget_hash;
    std::set<std::string> marked;
  };
  const std::vector<Case> cases = {
      {"the indexed text", disk, false, {}},
      {"line endings only", "function A()\r\n  return 1\r\nend\r\n", false, {}},
      {"an unsaved body edit", "function A()\n  return 2\nend\n", false, {"reads-a"}},
      // No recorded hash (a rescan emptied them): the disk's text is the one compared.
      {"line endings only, against the disk", "function A()\r\n  return 1\r\nend\r\n", true, {}},
      {"a body edit, against the disk", "function A()\n  return 3\nend\n", true, {"reads-a"}},
  };
  for (const auto& c : cases) {
    if (c.forget_hash) f.state.file_hashes.clear();
    EXPECT_EQ(f.opened_marks("a.lua", c.text), c.marked) << c.what;
  }
  // The opened file's disk text is kept for its locations.
  EXPECT_TRUE(f.state.pinned_file_texts->get(f.file("a.lua").string()));
}

TEST(OpenLuaDocument, AFileOutsideTheIndexMarksNobody) {
  OpenFixture f;
  f.indexed("a.lua", "function A() return 1 end\n");
  f.reader("reads-b", {f.file("b.lua").string()});
  // Never indexed and not on disk: no analysis could have read it.
  f.state.roots.clear();
  EXPECT_EQ(f.opened_marks("b.lua", "local b = 1\n"), std::set<std::string>{});
}

}  // namespace
}  // namespace orvane::server::lsp
