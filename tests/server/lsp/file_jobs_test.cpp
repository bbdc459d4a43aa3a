// The request handlers' per-file jobs: an open document's analysis and one file's incoming calls.
#include "server/lsp/file_jobs.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"
#include "syntax/parser.hpp"

namespace orvane::server::lsp {
namespace {

namespace fs = std::filesystem;

// Calls the two jobs directly, on trees parsed from strings and on small temporary files. The
// open-document job picks one entry by index and must return an analysis holding the tree, store
// and plugin codes it was given, or nothing when the entry is unusable. The incoming-calls job
// gets a counting callback in place of the real search, so a file turned away before analysis can
// be told from one that was analysed without finding a call.
std::shared_ptr<const syntax::SyntaxTree> parsed(const std::string& text) {
  return std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
}

TEST(AnalyzeOpenDocumentJob, AnalysesTheDocumentsTreeWithThePluginCodes) {
  const std::vector<OpenDocumentTree> documents = {
      {"file:///w/a.lua", parsed("local a = 1\n")},
      {"untitled:Untitled-1", parsed("return 2\n")},
      {"not a uri", parsed("return 3\n")},
      {"file:///w/b.lua", nullptr},
  };
  const std::vector<std::string> codes = {"my-check"};
  const workspace::StoreRef store = std::make_shared<const workspace::PreResolvedGlobals>(workspace::PreResolvedGlobals::empty());

  for (std::size_t index : {0u, 1u}) {
    SCOPED_TRACE(documents[index].uri);
    auto result = analyze_open_document_job(documents, index, store, nullptr, codes);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->uri, documents[index].uri);
    ASSERT_TRUE(result->analysis);
    // Shared pointers compare by address, so a fresh parse of the same text would fail here.
    EXPECT_EQ(result->analysis->tree, documents[index].tree);
    EXPECT_EQ(result->analysis->shared, store);
    EXPECT_EQ(result->analysis->plugin_codes, codes);
  }
  // A URI that is not one, a document without a tree, an index past the end.
  for (std::size_t index : {2u, 3u, 4u}) EXPECT_FALSE(analyze_open_document_job(documents, index, store, nullptr, codes));
}

TEST(IncomingCallsFileJob, AnalysesOnlyFilesThatMentionTheFunction) {
  test::TempDir dir;
  const fs::path caller = dir.write("caller.lua", "local function Go() end\nGo()\n");
  const fs::path silent = dir.write("silent.lua", "local x = 1\n");
  const fs::path script = dir.write("script.lua", "#!/usr/bin/lua\nGo()\n");
  const core::FunctionIndex function(3);
  int asked = 0;
  // The second line of the caller's text starts at byte 24, after 23 characters and a newline, so
  // its four-byte call Go() spans 24 to 28.
  std::vector<IncomingCall> answer = {{std::nullopt, 24, 28}};
  const IncomingCallsInFile find = [&](const engine::analysis::FileAnalysis& analysis, core::FunctionIndex id) {
    ++asked;
    EXPECT_EQ(id, function);
    EXPECT_EQ(analysis.tree->source(), "local function Go() end\nGo()\n");
    return answer;
  };

  auto found = incoming_calls_file_job("Go", workspace::empty_store(), nullptr, function, {caller, 1}, find);
  ASSERT_TRUE(found);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(found->path, caller);
  EXPECT_EQ(found->flag, 1);
  EXPECT_EQ(found->calls, answer);
  ASSERT_TRUE(found->analysis && found->tree);
  EXPECT_EQ(found->analysis->tree, found->tree);

  // Never analysed: no mention, a "#!" script, a file that cannot be read.
  for (const fs::path& path : {silent, script, dir.path() / "missing.lua"}) {
    SCOPED_TRACE(path.string());
    EXPECT_FALSE(incoming_calls_file_job("Go", workspace::empty_store(), nullptr, function, {path, 0}, find));
  }
  // The count has not moved, so the three files were turned away before the callback ran.
  EXPECT_EQ(asked, 1);

  // Analysed, but no call found: none.
  answer.clear();
  // The callback captures the answer by reference and now returns an empty list.
  EXPECT_FALSE(incoming_calls_file_job("Go", workspace::empty_store(), nullptr, function, {caller, 0}, find));
  EXPECT_EQ(asked, 2);
  // With the real search, function index 3 and an empty store, the mention of Go in the text is
  // not enough for a result.
  EXPECT_FALSE(
      incoming_calls_file_job("Go", workspace::empty_store(), nullptr, function, {caller, 0}, incoming_calls_in_file));
}

}  // namespace
}  // namespace orvane::server::lsp
