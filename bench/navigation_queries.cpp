// Navigation queries on the generated cross-file add-on over the game API's packed stubs,
// every file analysed once first (warm): go-to-definition at every Name of 20 sampled files
// (p50, p99, max; goal p99 at most 20 ms); the workspace-wide references search for the global
// nearest 50 files, a shared class's method and a name in every file, with the
// disk results cached and not, for find-references and for rename (goal 300 ms for the first
// two uncached); highlights, linked editing and the code lenses on a 10,000-line file, and the
// per-query lookup indexes built over it.
//
// ORVANE_BENCH_ADDON_FILES sets the module count (default 500: about 500 files and 200,000 lines).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/analysis/queries/access_paths/lookup_indexes.hpp"
#include "engine/analysis/queries/code_lens.hpp"
#include "engine/analysis/queries/definition.hpp"
#include "engine/analysis/queries/highlights.hpp"
#include "engine/analysis/queries/rename.hpp"
#include "server/lsp/handlers/references_cache.hpp"
#include "server/lsp/handlers/workspace_references.hpp"
#include "server/lsp/seams/document_analyzer.hpp"
#include "server/lsp/uri.hpp"
#include "support/indexed_workspace.hpp"
#include "support/packed_stubs_addon.hpp"
#include "support/percentile.hpp"
#include "syntax/syntax_kind.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane;
namespace lsp = server::lsp;
namespace queries = engine::analysis::queries;
using Clock = std::chrono::steady_clock;
using engine::analysis::TextSize;

// Sampling targets, not exact counts: the strides derived from them are rounded down, and each
// benchmark deals with the remainder in its own way.
constexpr std::size_t kDefinitionFiles = 20;
constexpr std::size_t kLargeFileLines = 10000;
constexpr std::size_t kLargeFileQueries = 300;

// Binary mode keeps the bytes as they are on disk, so token offsets fit the text on every
// platform. A file that cannot be opened reads as empty.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// Offsets come out in document order, one per Name token, repeated names included.
std::vector<TextSize> name_offsets(const syntax::SyntaxTree& tree) {
  std::vector<TextSize> out;
  const auto tokens = tree.tokens();
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens.kind(i) == syntax::SyntaxKind::Name) out.push_back(tokens.start(i));
  }
  return out;
}

// A request position: the document, its URI and the cursor as line and character.
struct Cursor {
  // Index into the fixture's paths, texts and analyses, which run in parallel.
  std::size_t file = 0;
  TextSize offset = 0;
  // Line and character are zero-based, and the character counts bytes from the line start.
  std::uint32_t line = 0;
  std::uint32_t character = 0;
  std::string name;
  std::size_t files_with_name = 0;
};

// The fixture that all benchmarks here share: the generated workspace with its server state, one
// analysis per file, the chosen cursors and one large file. A null state means start-up failed and
// `error` says why; the other members are then unfilled.
struct AnalysedAddon {
  // Declared before the state, so it is destroyed after it and outlives the server state that was
  // started on its root.
  bench::CrossFileAddon addon{"navigation_queries", bench::module_count_from_env("ORVANE_BENCH_ADDON_FILES", 500)};
  std::unique_ptr<lsp::ServerState> state;
  std::vector<fs::path> paths;
  std::vector<std::string> texts;
  std::vector<std::shared_ptr<const lsp::DocumentAnalysis>> analyses;
  std::uint64_t lines = 0;
  std::string error;
  std::vector<Cursor> cursors;  // a global, a class method, a name in every file
  std::shared_ptr<const lsp::DocumentAnalysis> large;
  std::string large_text;

  AnalysedAddon() {
    try {
      state = bench::start_indexed_state(addon.root, bench::packed_stub_provider());
    } catch (const std::exception& e) {
      // Keeps the message instead of letting the exception leave the constructor. Each benchmark
      // can then report it through ready(), rather than the whole run ending.
      error = e.what();
      return;
    }
    const auto analyzer = lsp::make_pipeline_analyzer();
    // One pass fills the three vectors together, so index f means the same file in each. Skipping
    // a file in only one of them would break every cursor.
    for (const fs::path& file : state->scan.lua_files) {
      paths.push_back(file);
      texts.push_back(read_text(file));
      // Counts newline characters, so a last line without one is not included.
      lines += static_cast<std::uint64_t>(std::count(texts.back().begin(), texts.back().end(), '\n'));
      analyses.push_back(analyzer->analyze(file, texts.back(), state->config.get(), state->workspace_globals,
                                           state->plugin_codes()));
    }
    // Runs only after the loop, because it ranks names by how many of the analysed files hold
    // them.
    pick_cursors();
    bench::AddonFolderShape shape;
    shape.cross_file = true;
    // Equal bounds pin the generated module's length. The text is never written to disk; the path
    // only gives the analyzer a name inside the workspace.
    shape.min_lines = static_cast<int>(kLargeFileLines);
    shape.max_lines = static_cast<int>(kLargeFileLines);
    large_text = bench::addon_module_text(shape, 7);
    large = analyzer->analyze(addon.root / "Large.lua", large_text, state->config.get(), state->workspace_globals,
                              state->plugin_codes());
  }

  // Builds the open-document form that the reference lookups take: the text is copied, the
  // analysis is shared.
  lsp::OpenDocument document(std::size_t f) const {
    lsp::OpenDocument doc;
    doc.text = texts[f];
    doc.analysis = analyses[f];
    return doc;
  }

  // For each kind the name whose file count is nearest the goal and whose first occurrence has
  // a shared target of that kind.
  void pick_cursors() {
    // The set counts a file once however often the name occurs in it, and the ordered map keeps
    // the walk over names the same from run to run.
    std::map<std::string, std::set<std::size_t>> files_of;
    for (std::size_t f = 0; f < analyses.size(); ++f) {
      // Files without a tree never enter the map, which is why cursor_for can dereference the tree
      // of any file it is given.
      if (!analyses[f] || !analyses[f]->tree) continue;
      const auto tokens = analyses[f]->tree->tokens();
      for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens.kind(i) != syntax::SyntaxKind::Name) continue;
        files_of[std::string(syntax::SyntaxToken(analyses[f]->tree.get(), static_cast<std::uint32_t>(i)).text())].insert(f);
      }
    }
    struct Want {
      std::size_t goal;
      int kind;  // 0 a global, 1 a method, 2 anything shared
    };
    // The order is the meaning of the benchmark's first argument: global, method, then a name in
    // every file. The last goal is the file count itself, so the most widespread names rank first.
    for (const Want want : {Want{50, 0}, Want{20, 1}, Want{analyses.size(), 2}}) {
      // The generator's shared classes each have a `GetName` their group of ten modules calls,
      // and every module registers itself through `Core.Register`: tried first.
      const char* preferred = want.kind == 1 ? "GetName" : want.kind == 2 ? "Register" : nullptr;
      // Tests for the name before indexing, since operator[] would add an empty entry for a
      // missing one. If the preferred name yields no cursor, the ranking below takes over.
      if (preferred && files_of.contains(preferred)) {
        if (std::optional<Cursor> c = cursor_for(preferred, files_of[preferred], want.kind)) {
          cursors.push_back(*c);
          continue;
        }
      }
      std::vector<std::pair<std::size_t, std::string>> ranked;
      for (const auto& [name, files] : files_of) {
        // The sizes are unsigned, so the smaller is taken from the larger to avoid wrapping: with
        // a goal of 50, both 47 and 53 files give a distance of 3.
        const std::size_t d = files.size() > want.goal ? files.size() - want.goal : want.goal - files.size();
        ranked.emplace_back(d, name);
      }
      // Pairs sort by distance and then by name, so ties fall the same way in each run.
      std::sort(ranked.begin(), ranked.end());
      // The cap bounds set-up time, because each candidate can mean scanning the tokens of ten
      // files.
      for (std::size_t r = 0; r < ranked.size() && r < 400; ++r) {
        if (std::optional<Cursor> c = cursor_for(ranked[r].second, files_of[ranked[r].second], want.kind)) {
          cursors.push_back(*c);
          break;
        }
      }
    }
  }

  // The first occurrence, in the first ten files holding the name, whose target has a shared
  // key of the wanted kind.
  std::optional<Cursor> cursor_for(const std::string& name, const std::set<std::size_t>& files, int kind) const {
    std::size_t tried = 0;
    for (const std::size_t f : files) {
      // The counter is raised before the test, so ten files are searched and the eleventh ends the
      // loop.
      if (++tried > 10) break;
      const lsp::OpenDocument doc = document(f);
      const syntax::SyntaxTree& tree = *analyses[f]->tree;
      const auto tokens = tree.tokens();
      for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens.kind(i) != syntax::SyntaxKind::Name) continue;
        if (syntax::SyntaxToken(&tree, static_cast<std::uint32_t>(i)).text() != name) continue;
        const std::optional<lsp::ReferenceKey> key = lsp::reference_key_at(doc, tokens.start(i));
        if (!key) continue;
        const bool member = key->target.as_member() != nullptr;
        if (kind == 0 && member) continue;
        // A method must be a member written right after a colon: `obj:GetName` qualifies,
        // `Class.GetName` does not. The test for i == 0 comes before the look at the previous
        // token, as i - 1 would wrap around.
        if (kind == 1 && (!member || i == 0 || tokens.kind(i - 1) != syntax::SyntaxKind::Colon)) continue;
        Cursor c{f, tokens.start(i), 0, 0, name, files.size()};
        const std::string& text = texts[f];
        for (TextSize b = 0; b < c.offset; ++b) {
          if (text[b] == '\n') {
            ++c.line;
            c.character = 0;
          } else {
            ++c.character;
          }
        }
        return c;
      }
    }
    return std::nullopt;
  }
};

// Built on the first call and kept until the process exits, so the costly indexing is paid once
// and every benchmark meets the same warm workspace.
AnalysedAddon& analysed() {
  static AnalysedAddon made;
  return made;
}

// Must come before any use of the fixture's contents. After a false result the benchmark has to
// return without entering its loop, as the skip is already recorded.
bool ready(benchmark::State& state, const AnalysedAddon& a) {
  if (a.state) return true;
  state.SkipWithError(a.error.c_str());
  return false;
}

void BM_DefinitionAtEveryName(benchmark::State& state) {
  AnalysedAddon& a = analysed();
  if (!ready(state, a)) return;
  // Spreads the sample over the workspace: 500 files give a step of 25 and files 0, 25 up to 475.
  // With 510 files the step is still 25, and the f / step test stops before file 500. Under 20
  // files the step is 1 and all are used.
  const std::size_t step = std::max<std::size_t>(1, a.analyses.size() / kDefinitionFiles);
  std::vector<double> ms;
  std::size_t answered = 0;
  for (auto _ : state) {
    // Cleared in each pass, so the counters describe the last pass alone.
    ms.clear();
    answered = 0;
    for (std::size_t f = 0; f < a.analyses.size() && f / step < kDefinitionFiles; f += step) {
      const lsp::DocumentAnalysis& doc = *a.analyses[f];
      for (const TextSize offset : name_offsets(*doc.tree)) {
        const auto start = Clock::now();
        const auto found = queries::definition_at(*doc.file, *doc.tree, offset);
        ms.push_back(ms_since(start));
        // Names without a definition still count as queries and stay in the percentiles; this
        // tells how many had an answer.
        if (!found.empty()) ++answered;
        benchmark::DoNotOptimize(found);
      }
    }
  }
  state.counters["queries"] = static_cast<double>(ms.size());
  state.counters["answered"] = static_cast<double>(answered);
  state.counters["p50_ms"] = bench::percentile(ms, 0.5);
  state.counters["p99_ms"] = bench::percentile(ms, 0.99);
  state.counters["max_ms"] = bench::percentile(ms, 1.0);
  state.counters["workspace_files"] = static_cast<double>(a.analyses.size());
  state.counters["workspace_lines"] = static_cast<double>(a.lines);
}
BENCHMARK(BM_DefinitionAtEveryName)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arguments: the cursor (0 a global, 1 a class method, 2 a name in every file), cached (1) or
// not, for rename (1) or not.
void BM_WorkspaceReferences(benchmark::State& state) {
  AnalysedAddon& a = analysed();
  if (!ready(state, a)) return;
  const auto which = static_cast<std::size_t>(state.range(0));
  const bool cached = state.range(1) != 0;
  const bool for_rename = state.range(2) != 0;
  // Guards the index below, since a kind for which no name qualified adds no cursor.
  if (which >= a.cursors.size()) {
    state.SkipWithError("no such name in the generated workspace");
    return;
  }
  const Cursor& c = a.cursors[which];
  const std::string uri = *lsp::path_to_file_uri(a.paths[c.file].string());
  // Only the cursor's own file is open, so the search has to find the other files through the
  // server state.
  lsp::OpenDocuments documents;
  documents[uri] = a.document(c.file);
  std::size_t found = 0;
  std::size_t files = 0;
  // Runs the same query once outside the timing, so that even the first timed pass finds the cache
  // filled.
  if (cached) (void)lsp::find_references_across_workspace(uri, c.line, c.character, true, for_rename, documents, *a.state);
  for (auto _ : state) {
    if (!cached) {
      state.PauseTiming();
      // Emptied before each pass, not just once, because the previous pass fills the cache again;
      // the clock is stopped meanwhile.
      lsp::clear_references_cache(*a.state);
      state.ResumeTiming();
    }
    const auto answer = lsp::find_references_across_workspace(uri, c.line, c.character, true, for_rename, documents, *a.state);
    found = answer ? answer->locations.size() : 0;
    std::set<std::string> distinct;
    if (answer) {
      // Several locations can share a file, so the set reduces them to distinct documents.
      for (const auto& l : answer->locations) distinct.insert(l.uri);
    }
    files = distinct.size();
    benchmark::DoNotOptimize(answer);
  }
  state.SetLabel(c.name);
  state.counters["files_with_name"] = static_cast<double>(c.files_with_name);
  state.counters["locations"] = static_cast<double>(found);
  state.counters["files_hit"] = static_cast<double>(files);
}
// Three cursors, cached or not, rename or not: twelve runs of three passes each.
BENCHMARK(BM_WorkspaceReferences)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Argument: 0 highlights, 1 linked editing; at evenly spread Names of the large file.
void BM_LargeFileOccurrences(benchmark::State& state) {
  AnalysedAddon& a = analysed();
  if (!ready(state, a) || !a.large) return;
  const lsp::DocumentAnalysis& doc = *a.large;
  const std::vector<TextSize> all = name_offsets(*doc.tree);
  std::vector<TextSize> offsets;
  // 3,000 names give a step of 10 and 300 queries. As the division rounds down, the sample can
  // exceed the target: 599 names give a step of 1 and 599 queries.
  const std::size_t step = std::max<std::size_t>(1, all.size() / kLargeFileQueries);
  for (std::size_t i = 0; i < all.size(); i += step) offsets.push_back(all[i]);
  std::vector<double> ms;
  for (auto _ : state) {
    ms.clear();
    for (const TextSize offset : offsets) {
      const auto start = Clock::now();
      if (state.range(0) == 0) {
        benchmark::DoNotOptimize(queries::document_highlights_at(*doc.file, *doc.tree, offset));
      } else {
        benchmark::DoNotOptimize(queries::linked_editing_ranges_at(*doc.file, *doc.tree, offset));
      }
      ms.push_back(ms_since(start));
    }
  }
  state.counters["queries"] = static_cast<double>(ms.size());
  state.counters["p50_ms"] = bench::percentile(ms, 0.5);
  state.counters["p99_ms"] = bench::percentile(ms, 0.99);
  state.counters["max_ms"] = bench::percentile(ms, 1.0);
  state.counters["file_lines"] =
      static_cast<double>(std::count(a.large_text.begin(), a.large_text.end(), '\n'));
}
BENCHMARK(BM_LargeFileOccurrences)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Measures finding the lens positions alone, apart from the lenses themselves, which the next
// benchmark builds.
void BM_LargeFileCodeLensTargets(benchmark::State& state) {
  AnalysedAddon& a = analysed();
  if (!ready(state, a) || !a.large) return;
  std::size_t count = 0;
  for (auto _ : state) {
    const auto targets = queries::code_lens_targets(*a.large->file, *a.large->tree);
    count = targets.size();
    benchmark::DoNotOptimize(targets);
  }
  state.counters["targets"] = static_cast<double>(count);
}
BENCHMARK(BM_LargeFileCodeLensTargets)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first request over a store builds its class half; the later ones read it.
void BM_LargeFileCodeLenses(benchmark::State& state) {
  AnalysedAddon& a = analysed();
  if (!ready(state, a) || !a.large) return;
  // Timed by hand ahead of the loop, so the loop's average covers only the requests that follow
  // it.
  const auto first = Clock::now();
  benchmark::DoNotOptimize(queries::code_lenses(*a.large->file));
  const double first_ms = ms_since(first);
  std::size_t count = 0;
  for (auto _ : state) {
    const auto lenses = queries::code_lenses(*a.large->file);
    count = lenses.size();
    benchmark::DoNotOptimize(lenses);
  }
  state.counters["lenses"] = static_cast<double>(count);
  state.counters["first_request_ms"] = first_ms;
}
BENCHMARK(BM_LargeFileCodeLenses)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LargeFileLookupIndexes(benchmark::State& state) {
  AnalysedAddon& a = analysed();
  if (!ready(state, a) || !a.large) return;
  for (auto _ : state) {
    // Built and destroyed within each pass, so the time includes both. Taking its address keeps
    // the otherwise unused object from being optimised away.
    const queries::LookupIndexes indexes(*a.large->file);
    benchmark::DoNotOptimize(&indexes);
  }
  state.counters["exprs"] = static_cast<double>(a.large->file->exprs.size());
}
BENCHMARK(BM_LargeFileLookupIndexes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Stands where the other benchmarks use BENCHMARK_MAIN: the command line goes to the shared
// runner, whose result becomes the exit status.
int main(int argc, char** argv) { return orvane::bench::run_benchmarks_on_eight_threads(argc, argv); }
