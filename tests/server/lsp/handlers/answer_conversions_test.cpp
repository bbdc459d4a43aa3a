// Inlay hints carried over edits that wait for analysis, rename edits and their refusal, and
// the requested-document preparation of waiting and never-opened stub documents.
#include <gtest/gtest.h>

#include <limits>

#include "engine/pre_globals/blob/stub_files_on_disk.hpp"
#include "server/lsp/handlers/conversions.hpp"
#include "server/lsp/handlers/dispatch.hpp"
#include "server/lsp/handlers/record_conversions.hpp"
#include "server/lsp/handlers/request_preparation.hpp"
#include "server/lsp/harness_client.hpp"
#include "server/lsp/line_table.hpp"
#include "server/lsp/seams/document_analyzer.hpp"

namespace orvane::server::lsp::answer_conversions_test {

namespace queries = engine::analysis::queries;
namespace blob = engine::pre_globals::blob;
using harness::TempDir;

// Tests the steps between an analysis and the answer a client gets. Hints computed for an older
// text are moved across a described edit or dropped; found references become a rename edit or a
// refusal message; and a document named in a request is analysed on the spot if it is waiting, or
// read from disk if it is an unopened stub file. The preparation tests share a hand-built server
// loop whose analyzer counts its runs and fails on demand, so they can tell a skipped analysis
// from a failed one. The last test sends requests through the dispatcher for a document that has
// no analysis.
ChangedRegion edited_region(std::uint64_t start, std::uint64_t old_end, std::int64_t change) {
  return ChangedRegion{ChangedRegion::kContiguous, start, old_end, static_cast<std::uint64_t>(change)};
}

TEST(InlayHintShift, HintsAroundTheEditedRegion) {
  // "abc" at 10..13 became "abcdef": three bytes more.
  const std::string reporting = "0123456789abcdef_after_the_edit\n";
  // The text is a single ASCII line of 32 bytes with its newline, so a byte offset is also the
  // expected character. Offset 30 plus 3 gives 33, which lies past the end, and that hint is
  // dropped.
  const LineTable lines(reporting);
  const ChangedRegion grew = edited_region(10, 13, 3);
  // The change is stored unsigned, so -6 becomes 2^64 - 6. A hint at the old end, 8, must still
  // come out at 8 - 6 = 2.
  const ChangedRegion shrank = edited_region(2, 8, -6);
  // For a whole-text change just the start matters: hints before 5 stay where they are and those
  // from 5 on are dropped, whatever the two zeros say.
  const ChangedRegion whole{ChangedRegion::kWholeText, 5, 0, 0};
  const struct {
    const char* label;
    const ChangedRegion* edits;
    std::uint32_t offset;
    std::optional<std::uint32_t> character;  // none: dropped
  } cases[] = {
      {"no edits", nullptr, 4, 4},
      {"just before the region", &grew, 9, 9},
      {"at the region's start", &grew, 10, std::nullopt},
      {"inside the region", &grew, 12, std::nullopt},
      {"at the old end moves", &grew, 13, 16},
      {"after the region moves", &grew, 20, 23},
      {"moved past the reporting text", &grew, 30, std::nullopt},
      {"a shrink that would go negative", &shrank, 8, 2},
      {"whole text: before its start", &whole, 4, 4},
      {"whole text: at its start", &whole, 5, std::nullopt},
      {"past the reporting text", nullptr, 999, std::nullopt},
  };
  for (const auto& c : cases) {
    queries::InlayHintItem hint{"x:", c.offset, false, false, true};
    auto converted = inlay_hint_to_lsp(hint, c.edits, reporting, lines, false);
    // An assertion rather than an expectation, so the code below never reads a missing result.
    ASSERT_EQ(converted.has_value(), c.character.has_value()) << c.label;
    if (!converted) continue;
    EXPECT_EQ((*converted)["position"], Json({{"line", 0}, {"character", *c.character}})) << c.label;
    // In the protocol, kind 2 is a parameter hint and kind 1 a type hint.
    EXPECT_EQ((*converted)["kind"], 2) << c.label;
    EXPECT_EQ((*converted)["paddingRight"], true) << c.label;
    EXPECT_FALSE(converted->contains("tooltip")) << c.label;
  }
  queries::InlayHintItem type_hint{": number", 3, true, true, false};
  EXPECT_EQ((*inlay_hint_to_lsp(type_hint, nullptr, reporting, lines, false))["kind"], 1);
}

TEST(RenameEdits, StubFilesAreLeftOutAndRefusalsNameTheUnsearchedFiles) {
  const std::string stub_uri = *path_to_file_uri((blob::stub_materialize_dir() / "Interface/Api.lua").string());
  const Range first{{0, 0}, {0, 3}}, second{{2, 4}, {2, 7}};
  WorkspaceReferences found;
  // The two places in a.lua are not adjacent, yet the edit must gather them under one key in the
  // order found. The stub location between them must vanish without leaving an empty entry.
  found.locations = {{"file:///w/a.lua", first}, {stub_uri, first}, {"file:///w/b.lua", second},
                     {"file:///w/a.lua", second}};
  const Json edit = answer_rename_edit(found, "Renamed");
  EXPECT_EQ(edit, Json::parse(R"({"changes": {
      "file:///w/a.lua": [{"range": {"start": {"line": 0, "character": 0}, "end": {"line": 0, "character": 3}}, "newText": "Renamed"},
                          {"range": {"start": {"line": 2, "character": 4}, "end": {"line": 2, "character": 7}}, "newText": "Renamed"}],
      "file:///w/b.lua": [{"range": {"start": {"line": 2, "character": 4}, "end": {"line": 2, "character": 7}}, "newText": "Renamed"}]}})"));

  ServerState state;
  // A path below the root is shown relative to it, so /w/mods/broken.lua becomes mods/broken.lua,
  // while a path outside every root keeps its full form.
  state.roots = {"/w"};
  found.unsearched = {"/w/mods/broken.lua", "/elsewhere/x.lua"};
  EXPECT_EQ(rename_refusal_message(found, state),
            "Can't rename: orvane_ls hit an internal error analyzing mods/broken.lua, /elsewhere/x.lua, so it can't "
            "tell what there uses the name.");
}

// Counts its analyses and fails on texts that ask it to.
class CountingAnalyzer final : public DocumentAnalyzer {
 public:
  std::shared_ptr<const DocumentAnalysis> analyze(const std::filesystem::path& path, const std::string& text,
                                                  const workspace::ConfigView* config, const workspace::StoreRef& store,
                                                  const AnalysisPlugins& plugins) const override {
    // Counted before the possible throw, so a failed attempt also shows in the total.
    ++calls;
    if (text.find("FAIL") != std::string::npos) throw std::runtime_error("broken on purpose");
    return inner_->analyze(path, text, config, store, plugins);
  }
  // Mutable because analyze is const in the interface.
  mutable int calls = 0;

 private:
  std::shared_ptr<const DocumentAnalyzer> inner_ = make_pipeline_analyzer();
};

Connection preparation_connection() {
  // Both ends of one channel form the connection, so whatever the server sends comes back to its
  // own receiver. A test can then check that nothing was sent.
  auto [sender, receiver] = platform::channel<Message>();
  return Connection{std::move(sender), std::move(receiver)};
}

struct PreparationLoop {
  PreparationLoop() {
    state.services.analyzer = analyzer;
  }
  Json params_for(const std::string& uri) const { return {{"textDocument", {{"uri", uri}}}}; }

  std::shared_ptr<CountingAnalyzer> analyzer = std::make_shared<CountingAnalyzer>();
  Connection connection = preparation_connection();
  ServerState state;
  ClientFlags flags;
  // Members are initialised in the order they are declared, so the context must stay below the
  // connection, state and flags it is built from.
  LoopContext ctx{.connection = connection, .state = state, .flags = flags};
};

TEST(RequestedDocumentPreparation, WaitingDocumentsAreAnalysedOnceAndOthersLeftAlone) {
  PreparationLoop loop;
  const struct {
    const char* label;
    // Nonzero means that a background analysis is pending. Preparation must leave the number as it
    // is, whether it analyses, skips or fails.
    std::uint64_t ticket;
    std::uint8_t marker;
    std::string text;
    bool analysed_after;
    std::uint8_t marker_after;
  } cases[] = {
      {"waiting for its background analysis", 7, ANALYSIS_FAILED_CLEAR, "local a = 1\n", true, ANALYSIS_FAILED_CLEAR},
      {"not waiting", 0, ANALYSIS_FAILED_CLEAR, "local a = 1\n", false, ANALYSIS_FAILED_CLEAR},
      {"failed before", 7, ANALYSIS_FAILED_SET, "local a = 1\n", false, ANALYSIS_FAILED_SET},
      {"fails now", 7, ANALYSIS_FAILED_CLEAR, "-- FAIL\n", false, ANALYSIS_FAILED_SET},
  };
  for (const auto& c : cases) {
    const std::string uri = "file:///w/doc.lua";
    OpenDocument document;
    document.text = c.text;
    document.analysis_ticket = c.ticket;
    document.analysis_failed = c.marker;
    // The same URI is replaced for each case, so no analysis or failure marker carries over from
    // the case before.
    loop.ctx.open_documents.insert_or_assign(uri, std::move(document));
    prepare_requested_document(loop.ctx, loop.params_for(uri));
    const OpenDocument& after = loop.ctx.open_documents.at(uri);
    EXPECT_EQ(after.analysis != nullptr, c.analysed_after) << c.label;
    EXPECT_EQ(after.analysis_failed, c.marker_after) << c.label;
    EXPECT_EQ(after.analysis_ticket, c.ticket) << c.label;
  }
  // A failure is not retried.
  const int calls = loop.analyzer->calls;
  // The last case left this document with a pending ticket and the failure marker set. The marker
  // wins over the ticket, and the analyzer is not called again.
  prepare_requested_document(loop.ctx, loop.params_for("file:///w/doc.lua"));
  EXPECT_EQ(loop.analyzer->calls, calls);
  // Params that name no document change nothing.
  for (const Json& params : {Json::array(), Json{{"textDocument", {{"uri", 3}}}}, Json::object()}) {
    prepare_requested_document(loop.ctx, params);
  }
  // All cases used one URI, and the malformed params must not have added a second entry.
  EXPECT_EQ(loop.ctx.open_documents.size(), 1u);
}

TEST(RequestedDocumentPreparation, StubFilesNeverOpenedAreReadAnalysedAndInserted) {
  TempDir folder;
  ::setenv(blob::STUB_DIR_ENV, folder.path.c_str(), 1);
  // The folder is looked up after the environment variable has been set, so that it lies inside
  // the temporary folder. In the other order the files would be written elsewhere.
  const std::filesystem::path dir = blob::stub_materialize_dir();
  std::filesystem::create_directories(dir);
  // The temporary stream is closed at the end of the statement, so the text is on disk before
  // preparation reads it.
  std::ofstream(dir / "Api.lua") << "---@meta\nApiThing = {}\n";
  std::ofstream(dir / "Broken.lua") << "-- FAIL\n";
  PreparationLoop loop;
  const std::string api = *path_to_file_uri((dir / "Api.lua").string());
  const std::string broken = *path_to_file_uri((dir / "Broken.lua").string());
  const std::string missing = *path_to_file_uri((dir / "Missing.lua").string());

  prepare_requested_document(loop.ctx, loop.params_for(api));
  ASSERT_TRUE(loop.ctx.open_documents.contains(api));
  const OpenDocument& inserted = loop.ctx.open_documents.at(api);
  EXPECT_TRUE(inserted.analysis);
  // A successful insert carries the largest possible ticket; the failed one below has 0, the value
  // of a document that is not waiting.
  EXPECT_EQ(inserted.analysis_ticket, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(inserted.text, "---@meta\nApiThing = {}\n");
  // Found open and analysed the second time: nothing more.
  const int calls = loop.analyzer->calls;
  prepare_requested_document(loop.ctx, loop.params_for(api));
  EXPECT_EQ(loop.analyzer->calls, calls);

  prepare_requested_document(loop.ctx, loop.params_for(broken));
  // A failing stub file is inserted all the same. Its marker records the failure, as it does for a
  // document the client opened.
  ASSERT_TRUE(loop.ctx.open_documents.contains(broken));
  EXPECT_FALSE(loop.ctx.open_documents.at(broken).analysis);
  EXPECT_EQ(loop.ctx.open_documents.at(broken).analysis_ticket, 0u);
  EXPECT_EQ(loop.ctx.open_documents.at(broken).analysis_failed, ANALYSIS_FAILED_SET);

  prepare_requested_document(loop.ctx, loop.params_for(missing));
  // A file that can't be read leaves no entry behind, unlike one that was read but failed in
  // analysis.
  EXPECT_FALSE(loop.ctx.open_documents.contains(missing));
  // No diagnostics for documents made here.
  EXPECT_FALSE(loop.connection.receiver.try_recv());
  ::unsetenv(blob::STUB_DIR_ENV);
}

// Straight through the dispatcher: the handshake fixes the position encoding once per process,
// and only UTF-8 positions can split a character.
TEST(EditFailedDocuments, EveryPositionRequestGetsTheEmptyAnswer) {
  PreparationLoop loop;
  const std::string uri = "file:///w/a.lua";
  OpenDocument document;
  document.text = "local alpha = 1\nprint(alpha)\n";
  document.analysis_failed = ANALYSIS_FAILED_RESET;
  loop.ctx.open_documents.emplace(uri, std::move(document));
  // Character 7 on the second line lies inside the name alpha in the call to print. The position
  // is a valid one, so an empty answer comes from the missing analysis and not from a miss.
  const Json at = {{"textDocument", {{"uri", uri}}}, {"position", {{"line", 1}, {"character", 7}}}};
  const Json range = {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 9}, {"character", 0}}}};
  Json rename = at;
  rename["newName"] = "beta";
  const struct {
    const char* method;
    Json params;
    // A default Json is null. Definition is the one method here that answers with an empty array
    // instead.
    Json empty;
  } cases[] = {
      {"textDocument/documentHighlight", at, Json()},
      {"textDocument/definition", at, Json::array()},
      {"textDocument/signatureHelp", at, Json()},
      {"textDocument/prepareRename", at, Json()},
      {"textDocument/rename", rename, Json()},
      {"textDocument/codeLens", {{"textDocument", {{"uri", uri}}}}, Json()},
      {"textDocument/inlayHint", {{"textDocument", {{"uri", uri}}}, {"range", range}}, Json()},
  };
  for (const auto& c : cases) {
    auto answer = dispatch_request(loop.ctx, c.method, c.params);
    // The answer must hold a plain result; an error response would fail here even before the
    // values are compared.
    ASSERT_TRUE(answer && std::holds_alternative<Json>(*answer)) << c.method;
    EXPECT_EQ(std::get<Json>(*answer), c.empty) << c.method;
  }
  // Nothing was analysed for it meanwhile.
  EXPECT_EQ(loop.analyzer->calls, 0);
  EXPECT_FALSE(loop.ctx.open_documents.at(uri).analysis);
}

}  // namespace orvane::server::lsp::answer_conversions_test
