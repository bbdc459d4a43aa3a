// The parallel batch of dirty documents: it takes only texts whose declarations the index
// already holds, and a stop leaves every document of the call as it was.
#include "server/lsp/main_loop/reanalysis_phase.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/lsp/main_loop/loop_context.hpp"
#include "server/lsp/rebuild/changed_lua_files.hpp"
#include "support/temp_dir.hpp"

namespace orvane::server::lsp {
namespace {

// Builds small workspaces of Lua documents in a temporary directory and checks which of them
// analyze_dirty_batch analyses. The fixture writes, indexes and opens each document as dirty. A
// test then disturbs one of them or adds a manifest, runs the batch over a list of URIs, and reads
// the result back from the dirty flags and stored analyses in ctx.open_documents.
struct BatchFixture {
  test::TempDir dir;
  Connection connection;
  ServerState state;
  ClientFlags flags;
  // Members initialise in declaration order, so this stays below the three it is built from.
  LoopContext ctx{.connection = connection, .state = state, .flags = flags};

  BatchFixture() {
    state.services = default_services();
    state.roots = {dir.path()};
  }
  std::string uri(const std::string& name) const { return *path_to_file_uri((dir.path() / name).string()); }
  // On disk, in the index, and open with that text, dirty as after another file's rebuild.
  void open_indexed(const std::string& name, const std::string& text) {
    // The reparse below gets a path and a URI but no text, so the file must be on disk first.
    dir.write(name, text);
    auto input = reparse_changed_file(state, dir.path() / name, uri(name));
    ASSERT_TRUE(input);
    std::vector<ChangedLuaFile> batch;
    batch.push_back(std::move(*input));
    rescan_after_changes(std::move(batch), ctx.open_documents, state, false);
    // On a first open this creates the entry, after the rescan has run over the open documents.
    OpenDocument& doc = ctx.open_documents[uri(name)];
    doc.text = text;
    doc.language_id = "lua";
    doc.dirty = true;
  }
  std::vector<std::string> keys() const { return {uri("a.lua"), uri("b.lua"), uri("c.lua")}; }
};

TEST(DirtyBatch, StopsBeforeChangingAnythingWhenADocumentNeedsTheIndex) {
  struct Case {
    const char* what;
    void (*arrange)(BatchFixture&);
    // Both the expected return value and the state of all three documents: true means clean and
    // analysed, false means still dirty with no analysis.
    bool whole;
  };
  const std::vector<Case> cases = {
      {"unedited texts the index holds", [](BatchFixture&) {}, true},
      {"a pending edit",
       [](BatchFixture& f) { f.ctx.open_documents[f.uri("c.lua")].pending_text = "function C2() end\n"; }, false},
      {"an edited path, analysed since",
       [](BatchFixture& f) { f.state.edited_open_files.insert((f.dir.path() / "c.lua").string()); }, false},
      {"a text declaring what the index lacks",
       [](BatchFixture& f) { f.ctx.open_documents[f.uri("c.lua")].text = "function C() end\nfunction D() end\n"; },
       false},
  };
  for (const auto& c : cases) {
    BatchFixture f;
    f.open_indexed("a.lua", "function A() end\n");
    f.open_indexed("b.lua", "function B() end\nA()\n");
    f.open_indexed("c.lua", "function C() end\nB()\n");
    // The cases disturb only c.lua, the last key, so a refusal must also leave a.lua and b.lua
    // untouched, though nothing is wrong with them.
    c.arrange(f);
    EXPECT_EQ(analyze_dirty_batch(f.ctx, f.keys()), c.whole) << c.what;
    for (const auto& key : f.keys()) {
      const OpenDocument& doc = f.ctx.open_documents[key];
      EXPECT_EQ(doc.dirty, !c.whole) << c.what << " " << key;
      EXPECT_EQ(static_cast<bool>(doc.analysis), c.whole) << c.what << " " << key;
    }
  }
}

TEST(DirtyBatch, ManifestsAreLeftDirtyAndUnanalysed) {
  BatchFixture f;
  f.open_indexed("a.lua", "function A() end\n");
  OpenDocument& toc = f.ctx.open_documents[f.uri("x.toc")];
  toc.text = "## Interface: 100000\n";
  toc.toc = engine::config::parse_toc(toc.text);
  toc.dirty = true;
  // The batch returns true although x.toc stays dirty, so true does not mean that every key passed
  // in is now clean.
  EXPECT_TRUE(analyze_dirty_batch(f.ctx, {f.uri("a.lua"), f.uri("x.toc")}));
  EXPECT_TRUE(f.ctx.open_documents[f.uri("x.toc")].dirty);
  EXPECT_FALSE(f.ctx.open_documents[f.uri("a.lua")].dirty);
}

}  // namespace
}  // namespace orvane::server::lsp
