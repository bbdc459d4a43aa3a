// Pulled diagnostics of documents without an analysis of their own and of files that are not
// open: which of the workspace's cross-file hints they answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/lsp/handlers/document_diagnostics.hpp"
#include "server/lsp/main_loop/loop_context.hpp"
#include "support/temp_dir.hpp"

namespace orvane::server::lsp {
namespace {

// Calls document_diagnostic directly on a hand-made server state, with no client. A test plants a
// cross-file hint under a document's key, sets up that document as open, closed or missing, and
// compares the codes in the pulled report. What varies is whether the hint comes through, given
// the document's state and its directives.
struct PullFixture {
  test::TempDir dir;
  Connection connection;
  ServerState state;
  ClientFlags flags;
  // Declared last because members are initialized in declaration order, and the context is built
  // from the three above it.
  LoopContext ctx{.connection = connection, .state = state, .flags = flags};

  // The services include the analyzer that the definition file test calls itself.
  PullFixture() { state.services = default_services(); }
  std::string uri(const std::string& name) const { return *path_to_file_uri((dir.path() / name).string()); }
  // The workspace check found the file's first function unused.
  void hinted(const std::string& key) {
    // Assigning replaces whatever hints the key had, so a key always holds exactly this one.
    state.unused_function_diagnostics[key] = Json::array(
        {{{"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 1}}}}},
          {"code", "unused-function"},
          {"message", "unused function 'F'"}}});
  }
  std::vector<std::string> pulled_codes(const std::string& key) {
    Json report = document_diagnostic(key, ctx);
    EXPECT_EQ(report["kind"], "full");
    std::vector<std::string> out;
    // A diagnostic without a code is listed as "syntax", so an unexpected one shows up in the
    // comparison.
    for (const auto& d : report["items"]) out.push_back(d.value("code", std::string("syntax")));
    return out;
  }
};

TEST(DocumentPulls, OpenDocumentsWithoutAnAnalysisAnswerTheirHintsUnderTheirDirectives) {
  const std::vector<std::string> hint = {"unused-function"};
  struct Case {
    const char* what;
    std::string text;
    void (*shape)(OpenDocument&);
    std::vector<std::string> codes;
  };
  // Plain scripts and documents waiting for analysis still answer the stored hint, and a directive
  // in the open text silences it. Both failed states answer nothing at all.
  const std::vector<Case> cases = {
      {"a script", "#!/usr/bin/lua\nlocal function F() end\n", [](OpenDocument& d) { d.plain = true; }, hint},
      {"a script whose directive silences the hint",
       "---@diagnostic disable: unused-function\nlocal function F() end\n", [](OpenDocument& d) { d.plain = true; },
       {}},
      {"waiting for its analysis", "local function F() end\n", [](OpenDocument& d) { d.analysis_ticket = 7; }, hint},
      {"a failed analysis", "local function F() end\n",
       [](OpenDocument& d) { d.analysis_failed = ANALYSIS_FAILED_SET; }, {}},
      {"a failed edit", "local function F() end\n",
       [](OpenDocument& d) { d.analysis_failed = ANALYSIS_FAILED_RESET; }, {}},
  };
  for (const auto& c : cases) {
    PullFixture f;
    const std::string key = f.uri("a.lua");
    f.hinted(key);
    // Indexing creates the open document with its default fields; the case then sets its text and
    // changes only the field it is about.
    OpenDocument& doc = f.ctx.open_documents[key];
    doc.text = c.text;
    c.shape(doc);
    EXPECT_EQ(f.pulled_codes(key), c.codes) << c.what;
  }
}

TEST(DocumentPulls, DefinitionFilesNeverGetCrossFileHints) {
  PullFixture f;
  const std::string text = "---@meta\nfunction F() end\n";
  const std::string open = f.uri("open_api.lua"), closed = f.uri("closed_api.lua");
  f.dir.write("closed_api.lua", text);
  f.hinted(open);
  f.hinted(closed);
  OpenDocument& doc = f.ctx.open_documents[open];
  doc.text = text;
  // The open document gets a real analysis, while the closed one has only its text on disk, so
  // both ways of recognising a definition file are covered.
  doc.analysis = f.state.services.analyzer->analyze(f.dir.path() / "open_api.lua", text, nullptr, nullptr, {});
  // Stops the test if the analysis does not see a definition file, since the empty answer below
  // would then have another cause.
  ASSERT_TRUE(doc.analysis && annotation_rules_only(*doc.analysis));
  EXPECT_EQ(f.pulled_codes(open), std::vector<std::string>{});
  EXPECT_EQ(f.pulled_codes(closed), std::vector<std::string>{});
}

TEST(DocumentPulls, FilesThatAreNotOpenAnswerTheirHintsWithoutDirectives) {
  PullFixture f;
  f.dir.write("script.lua", "#!/usr/bin/lua\n---@diagnostic disable: unused-function\n");
  f.dir.write("plain.lua", "---@diagnostic disable: unused-function\nlocal function F() end\nF()\n");
  struct Case {
    std::string key;
    std::vector<std::string> codes;
  };
  // A key that is no file URI, a script, a missing file and a plain Lua file all answer alike. The
  // directives in the two existing files do not silence the hint, as the same directive does in an
  // open document.
  const std::vector<Case> cases = {
      {"untitled:Untitled-1", {"unused-function"}},
      {f.uri("script.lua"), {"unused-function"}},
      {f.uri("missing.lua"), {"unused-function"}},
      {f.uri("plain.lua"), {"unused-function"}},
  };
  for (const auto& c : cases) {
    // In plain.lua the function is in fact called, yet the hint is expected: the answer repeats
    // what the state holds and does not check it again.
    f.hinted(c.key);
    EXPECT_EQ(f.pulled_codes(c.key), c.codes) << c.key;
  }
}

}  // namespace
}  // namespace orvane::server::lsp
