// The warm pass: restricted warm-ups keep the lists of files that name none of the changed
// names, reference records go with analysed files, stale warm-ups carry no references.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>

#include "server/lsp/background/warm_pass.hpp"
#include "server/lsp/uri.hpp"
#include "support/temp_dir.hpp"
#include "workspace/background/warm_pool.hpp"

namespace orvane::server::lsp {
namespace warm_pass_tests {

namespace fs = std::filesystem;

// Runs warm passes over a small workspace on disk with an analyzer that counts its runs. A
// WarmSnapshot names the files, the analyzer, an optional scope with earlier lists, and a
// generation; warm_pass turns it into diagnostics in file order plus reference records, and the
// runner wraps both in a result tagged with the generation. The counts show which files were
// analysed, and this recognisable list shows which kept their earlier diagnostics.
const nlohmann::json kEarlier = nlohmann::json::array({{{"message", "from the earlier warm-up"}}});

// Counts analyses per file name; "hollow.lua" gets a record without a file analysis and
// "throws.lua" stops its analysis.
class TestAnalyzer final : public DocumentAnalyzer {
 public:
  std::shared_ptr<const DocumentAnalysis> analyze(const fs::path& path, const std::string& text, const workspace::ConfigView* config,
                                                  const workspace::StoreRef& store, const AnalysisPlugins& plugins) const override {
    {
      // The pool's threads share this analyzer, so the counter needs a lock. It is released before
      // the analysis, which would otherwise run one file at a time.
      std::lock_guard lock(mutex_);
      // Counting comes before the throw below, so a failed analysis still counts as a run.
      ++runs_[path.filename().string()];
    }
    if (on_analyze) on_analyze();
    if (path.filename() == "throws.lua") throw std::runtime_error("broken invariant");
    if (path.filename() == "hollow.lua") return std::make_shared<DocumentAnalysis>();
    return inner_->analyze(path, text, config, store, plugins);
  }
  // Looks the name up without inserting it, so a file that was never analysed gives 0.
  int count(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = runs_.find(name);
    return it == runs_.end() ? 0 : it->second;
  }
  // Called outside the lock and possibly from several threads at once, so set it before the pass
  // starts.
  std::function<void()> on_analyze;

 private:
  mutable std::mutex mutex_;
  mutable std::map<std::string, int> runs_;
  std::shared_ptr<const DocumentAnalyzer> inner_ = make_pipeline_analyzer();
};

std::string uri_of(const fs::path& path) { return *path_to_file_uri(path.string()); }

std::vector<std::string> uris_of(const WarmFileResults& results) {
  std::vector<std::string> out;
  for (const auto& [uri, list] : results) out.push_back(uri);
  return out;
}

std::vector<std::string> record_paths(const workspace::WarmReferences& references) {
  std::vector<std::string> out;
  for (const auto& [path, record] : references.records) out.push_back(path);
  return out;
}

// The root must stay the first member: the files below are written into it as the members are
// initialised, and it is destroyed after them.
struct Workspace {
  test::TempDir root;
  std::shared_ptr<TestAnalyzer> analyzer = std::make_shared<TestAnalyzer>();
  // Contains Foo only as part of longer names, while field.lua uses it as a name of its own.
  fs::path affixed = root.write("affixed.lua", "return MyFoo, Foo_bar\n");
  fs::path field = root.write("field.lua", "return Foo.x\n");
  fs::path parens = root.write("parens.lua", "return (Foo)\n");
  fs::path hollow = root.write("hollow.lua", "return 1\n");
  fs::path throws = root.write("throws.lua", "return 2\n");
  fs::path script = root.write("script.lua", "#!/usr/bin/lua\nreturn Foo\n");
  // Only a path; nothing is written there, so reading it fails.
  fs::path missing = root.path() / "missing.lua";

  WarmSnapshot snapshot() const {
    WarmSnapshot s;
    s.files = {affixed, field, parens, hollow, throws, script, missing};
    s.analyzer = analyzer;
    return s;
  }
};

WarmPassOutcome run_pass(const WarmSnapshot& snapshot) {
  // The abandonment test comes from the same snapshot, so the pass is judged against the
  // generation it was made for.
  return warm_pass(workspace::warm_thread_pool(2), snapshot, abandonment_test(snapshot));
}

TEST(WarmPass, FullWarmAnalysesEveryReadableFileAndRecordsItsReferences) {
  Workspace ws;
  auto outcome = run_pass(ws.snapshot());
  EXPECT_TRUE(outcome.complete);
  // Scripts, unreadable files and failed analyses yield nothing; the rest in file order.
  EXPECT_EQ(uris_of(outcome.diagnostics),
            (std::vector<std::string>{uri_of(ws.affixed), uri_of(ws.field), uri_of(ws.parens), uri_of(ws.hollow)}));
  ASSERT_TRUE(outcome.references);
  // Files that yield nothing do not make the references incomplete; leaving files out through a
  // scope does, as the restricted test shows.
  EXPECT_TRUE(outcome.references->complete);
  EXPECT_EQ(record_paths(*outcome.references),
            (std::vector<std::string>{ws.affixed.string(), ws.field.string(), ws.parens.string()}));
  // hollow.lua went through analysis and has a diagnostics list, but without a file analysis there
  // are no references to record, so its path is listed here.
  EXPECT_EQ(outcome.references->unrecorded_paths, std::vector<std::string>{ws.hollow.string()});
  EXPECT_EQ(ws.analyzer->count("throws.lua"), 1);
  // The script is dropped before it reaches the analyzer, unlike throws.lua, which is tried once
  // and then left out.
  EXPECT_EQ(ws.analyzer->count("script.lua"), 0);
}

TEST(WarmPass, RestrictedWarmKeepsTheListsOfFilesThatNameNoneOfTheNames) {
  Workspace ws;
  auto snapshot = ws.snapshot();
  snapshot.files = {ws.affixed, ws.field, ws.parens};
  // Names are compared whole: MyFoo and Foo_bar do not match Foo, so affixed.lua keeps its list,
  // while Foo.x in field.lua does match.
  snapshot.scope = std::set<std::string>{"Foo"};
  // parens.lua has no earlier list, so it is analysed whatever it names.
  snapshot.previous =
      WarmFileResults{{uri_of(ws.affixed), StoredDiagnostics(kEarlier)}, {uri_of(ws.field), StoredDiagnostics(kEarlier)}};
  auto outcome = run_pass(snapshot);

  // A restricted pass is not complete even though it returns a list for each of its files, because
  // one of them was carried over.
  EXPECT_FALSE(outcome.complete);
  ASSERT_EQ(outcome.diagnostics.size(), 3u);
  EXPECT_EQ(outcome.diagnostics[0].first, uri_of(ws.affixed));
  EXPECT_EQ(outcome.diagnostics[0].second.to_json(), kEarlier);
  EXPECT_NE(outcome.diagnostics[1].second.to_json(), kEarlier);
  EXPECT_EQ(ws.analyzer->count("affixed.lua"), 0);
  EXPECT_EQ(ws.analyzer->count("field.lua"), 1);
  EXPECT_EQ(ws.analyzer->count("parens.lua"), 1);
  // A kept list adds no reference data.
  ASSERT_TRUE(outcome.references);
  EXPECT_FALSE(outcome.references->complete);
  EXPECT_EQ(record_paths(*outcome.references), (std::vector<std::string>{ws.field.string(), ws.parens.string()}));
  EXPECT_TRUE(outcome.references->unrecorded_paths.empty());
}

TEST(WarmPass, GenerationMovingDuringThePassDropsOnlyTheReferences) {
  Workspace ws;
  auto cell = std::make_shared<std::atomic<std::uint64_t>>(3);
  auto snapshot = ws.snapshot();
  snapshot.files = {ws.field};
  snapshot.generation_cell = cell;
  snapshot.generation = 3;
  // The pass starts with cell and snapshot both at 3, and the cell moves to 4 in the middle of the
  // analysis. A check made only at the start would let the outdated references through.
  ws.analyzer->on_analyze = [cell] { cell->store(4); };
  auto outcome = run_pass(snapshot);
  EXPECT_EQ(uris_of(outcome.diagnostics), std::vector<std::string>{uri_of(ws.field)});
  EXPECT_FALSE(outcome.references);
}

TEST(WarmRunner, DeferredWarmWhoseGenerationMovedAnalysesNothing) {
  Workspace ws;
  auto snapshot = ws.snapshot();
  // The cell is at 2 and the snapshot at 1, so this warm-up is stale before it begins.
  snapshot.generation_cell = std::make_shared<std::atomic<std::uint64_t>>(2);
  snapshot.generation = 1;
  // The wait ends as soon as the generation moved, not after the full wait.
  const auto start = std::chrono::steady_clock::now();
  auto result = make_analyzing_warm_runner(std::chrono::seconds(30))->run(snapshot);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(result.generation, 1u);
  // The result is present but empty: the runner still answers, under the old generation.
  ASSERT_TRUE(result.results);
  EXPECT_TRUE(result.results->empty());
  EXPECT_FALSE(result.crossfile.has_value());
  EXPECT_EQ(ws.analyzer->count("field.lua"), 0);
}

TEST(WarmRunner, CurrentWarmCarriesDiagnosticsAndReferencesOnOnePool) {
  Workspace ws;
  auto snapshot = ws.snapshot();
  // With the startup flag, a wait of zero and matching generations, nothing holds this warm-up
  // back.
  snapshot.startup_warm = true;
  snapshot.generation_cell = std::make_shared<std::atomic<std::uint64_t>>(5);
  snapshot.generation = 5;
  auto runner = make_analyzing_warm_runner(std::chrono::milliseconds(0));
  auto first = runner->run(snapshot);
  ASSERT_TRUE(first.results);
  // Four of the seven files have lists: the script, the missing file and throws.lua have none.
  // hollow.lua has a list but no record, which leaves three records below.
  EXPECT_EQ(first.results->size(), 4u);
  // The pointer form of any_cast gives null for a wrong or empty payload, so the assertion can
  // report it instead of an exception.
  const auto* references = std::any_cast<workspace::WarmReferences>(&first.crossfile);
  ASSERT_NE(references, nullptr);
  EXPECT_TRUE(references->complete);
  EXPECT_EQ(references->records.size(), 3u);

  (void)runner->run(snapshot);
  // The count covers the whole process, so two runs, and any earlier passes, must all have used
  // the same pool.
  EXPECT_EQ(workspace::warm_pools_made(), 1u);
  // Once the pool exists, the size asked for no longer matters: 7 and 1 give the same object.
  EXPECT_EQ(&workspace::warm_thread_pool(7), &workspace::warm_thread_pool(1));
}

}  // namespace warm_pass_tests
}  // namespace orvane::server::lsp
