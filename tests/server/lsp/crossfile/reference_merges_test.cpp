// The reference tables kept from warm-ups and from the open documents' analyses.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "server/lsp/crossfile/open_document_references.hpp"
#include "server/lsp/crossfile/warm_reference_merge.hpp"
#include "server/lsp/main_loop/state.hpp"
#include "server/lsp/uri.hpp"

namespace orvane::server::lsp {
namespace {

using engine::diagnostics::FunctionReferences;

FunctionReferences reading(std::string global) {
  FunctionReferences out;
  out.global_names = {std::move(global)};
  return out;
}

TEST(WarmReferenceMerge, AnOpenDocumentsRecordWinsOverTheWarms) {
  ServerState state;
  state.open_document_references["/ws/open.lua"] = OpenDocumentReferenceSource{};
  engine::diagnostics::update_file_references(state.references_by_file, "/ws/open.lua", reading("FromEditor"));

  workspace::WarmReferences warm;
  warm.records = {{"/ws/open.lua", reading("FromDisk")}, {"/ws/closed.lua", reading("Helper")}};
  merge_warm_references(state, warm);

  EXPECT_EQ(state.references_by_file.files.at("/ws/open.lua"), reading("FromEditor"));
  EXPECT_EQ(state.references_by_file.files.at("/ws/closed.lua"), reading("Helper"));
  EXPECT_TRUE(state.crossfile_wanted);
  // A targeted warm proves nothing about the files it did not see.
  EXPECT_FALSE(state.references_ready);
  EXPECT_FALSE(state.crossfile_recheck_all);

  // The same record again changes nothing, so no check becomes due.
  state.crossfile_wanted = false;
  merge_warm_references(state, warm);
  EXPECT_FALSE(state.crossfile_wanted);
}

TEST(WarmReferenceMerge, FilesWithoutAnyRecordHoldTheCheckBackUntilAFullWarm) {
  ServerState state;
  engine::diagnostics::update_file_references(state.references_by_file, "/ws/known.lua", reading("A"));
  state.open_document_references["/ws/open.lua"] = OpenDocumentReferenceSource{};

  workspace::WarmReferences targeted;
  targeted.unrecorded_paths = {"/ws/new.lua", "/ws/./known.lua", "/ws/open.lua"};
  merge_warm_references(state, targeted);
  // Only the file nobody ever recorded is pending; the known one is matched as a path.
  EXPECT_EQ(state.pending_reference_files, std::set<std::string>{"/ws/new.lua"});

  workspace::WarmReferences full;
  full.records = {{"/ws/known.lua", reading("A")}};
  full.unrecorded_paths = {"/ws/new.lua"};
  full.complete = true;
  engine::diagnostics::update_file_references(state.references_by_file, "/ws/deleted.lua", reading("B"));
  engine::diagnostics::update_file_references(state.references_by_file, "/ws/open.lua", reading("C"));
  merge_warm_references(state, full);

  EXPECT_TRUE(state.pending_reference_files.empty());
  // A file the full warm did not see left the workspace; an open document keeps its record.
  EXPECT_FALSE(state.references_by_file.files.contains("/ws/deleted.lua"));
  EXPECT_TRUE(state.references_by_file.files.contains("/ws/open.lua"));
  EXPECT_FALSE(state.references_by_file.global_name_counts.contains("B"));
  EXPECT_TRUE(state.references_ready);
  EXPECT_TRUE(state.crossfile_wanted);
  EXPECT_TRUE(state.crossfile_recheck_all);
}

// A workspace file open in the editor, analysed from `text`, with `indexed` as the index's text.
struct OpenFile {
  ServerState state;
  OpenDocuments documents;
  std::string uri;
  std::string path = "/ws/a.lua";

  OpenFile(const std::string& text, const std::string& indexed) {
    uri = *path_to_file_uri(path);
    state.shared_texts_by_file[path] = std::make_shared<const std::string>(indexed);
    state.pending_reference_files.insert(path);
    OpenDocument& doc = documents[uri];
    doc.text = text;
    doc.analysis = make_pipeline_analyzer()->analyze(path, text, nullptr, nullptr, AnalysisPlugins{});
  }
  OpenDocument& doc() { return documents.at(uri); }
  bool collected() {
    state.crossfile_wanted = false;
    collect_open_document_references(documents, state);
    return state.crossfile_wanted;
  }
};

TEST(OpenDocumentReferences, ACleanDocumentMatchingTheIndexIsCollectedOnce) {
  const std::string text = "local t = {}\nprint(t)\n";
  OpenFile open(text, text);
  ASSERT_TRUE(open.doc().analysis);

  EXPECT_TRUE(open.collected());
  EXPECT_TRUE(open.state.references_by_file.files.at(open.path).root_names.contains("t"));
  EXPECT_TRUE(open.state.pending_reference_files.empty());
  // Collected from this very analysis of this very text: nothing to do next turn.
  EXPECT_FALSE(open.collected());

  // A new analysis of the same text (say after a dependency changed) is collected again.
  open.doc().analysis = make_pipeline_analyzer()->analyze(open.path, text, nullptr, nullptr, AnalysisPlugins{});
  EXPECT_TRUE(open.collected());
}

TEST(OpenDocumentReferences, DocumentsThatDoNotMatchTheIndexWait) {
  const std::string text = "local t = {}\nprint(t)\n";
  struct Case {
    const char* name;
    std::string indexed;
    bool dirty;
    bool in_index;
  };
  const Case cases[] = {
      {"one character differs", "local t = {}\nprint(u)\n", false, true},
      {"dirty", text, true, true},
      {"not an indexed file", text, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenFile open(text, c.indexed);
    open.doc().dirty = c.dirty;
    if (!c.in_index) open.state.shared_texts_by_file.clear();
    EXPECT_FALSE(open.collected());
    EXPECT_TRUE(open.state.references_by_file.files.empty());
    EXPECT_EQ(open.state.pending_reference_files.size(), 1u);
  }
}

}  // namespace
}  // namespace orvane::server::lsp
