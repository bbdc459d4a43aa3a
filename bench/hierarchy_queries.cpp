// The hierarchy requests on the generated cross-file add-on over the game API's packed stubs,
// every file analysed once first (warm): incoming calls of the function every module calls
// (the request document, then the closed files on disk), the subtypes of a stub class the
// stubs derive much from, and workspace symbols for the empty query.
//
// ORVANE_BENCH_ADDON_FILES sets the module count (default 500: about 500 files and 200,000 lines).
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <tuple>
#include <iterator>
#include <string>
#include <vector>

#include "engine/analysis/queries/call_hierarchy.hpp"
#include "server/lsp/handlers/call_hierarchy.hpp"
#include "server/lsp/handlers/type_hierarchy.hpp"
#include "server/lsp/handlers/workspace_symbols.hpp"
#include "server/lsp/seams/document_analyzer.hpp"
#include "server/lsp/uri.hpp"
#include "support/indexed_workspace.hpp"
#include "support/packed_stubs_addon.hpp"
#include "syntax/syntax_kind.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvane;
namespace lsp = server::lsp;
namespace queries = engine::analysis::queries;

// Binary mode keeps line endings as they are on disk, so offsets found in the text are byte
// offsets in the file. A file that can't be opened reads as an empty string.
std::string read_hierarchy_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Shared setup of the three benchmarks. It is usable once both state and item are set; otherwise
// error says why. The addon is declared first, so it is made before the state that indexes its
// folder and destroyed after it.
struct HierarchyAddon {
  bench::CrossFileAddon addon{"hierarchy_queries", bench::module_count_from_env("ORVANE_BENCH_ADDON_FILES", 500)};
  std::unique_ptr<lsp::ServerState> state;
  std::string error;
  lsp::OpenDocuments documents;  // the file defining the widely called function
  lsp::Json item;

  HierarchyAddon() {
    try {
      state = bench::start_indexed_state(addon.root, bench::packed_stub_provider());
    } catch (const std::exception& e) {
      // Keeping the message instead of letting the exception out lets the static in
      // hierarchy_addon finish construction. A throwing constructor would be run again at the next
      // call, repeating the setup for each benchmark.
      error = e.what();
      return;
    }
    const auto analyzer = lsp::make_pipeline_analyzer();
    // Every module registers itself through `Core.Register`: its definition is the target.
    for (const fs::path& file : state->scan.lua_files) {
      const std::string text = read_hierarchy_text(file);
      // A plain text search for both spellings, dot and colon, spares analysing files that can't
      // hold the definition.
      if (text.find("function Core.Register") == std::string::npos && text.find("function Core:Register") == std::string::npos) continue;
      auto analysis = analyzer->analyze(file, text, state->config.get(), state->workspace_globals, state->plugin_codes());
      // The inner search skips any mention of Register before the first "function Core". In a text
      // starting with "function Core.Register" the result is 14, the first letter of the method
      // name.
      const auto at = text.find("Register", text.find("function Core"));
      const auto found = queries::call_hierarchy_item_at(*analysis->file, *analysis->tree, static_cast<std::uint32_t>(at));
      if (!found) {
        // Not final: a later file may still supply the item, and a success leaves this message in
        // place. Readiness is therefore judged by the item, not by an empty error.
        error = "no call item at Core.Register in " + file.string();
        continue;
      }
      const std::string uri = *lsp::path_to_file_uri(file.string());
      auto built = lsp::build_call_hierarchy_item(*analysis->file, found->function, found->name, uri, text,
                                                  analysis->tree.get(), false);
      if (!built) {
        error = "no item for " + found->name + (found->function.is_global() ? " (a store function)" : "");
        continue;
      }
      // The item has been built from the analysis by now, so the analysis can be moved into the
      // document. The document is stored under the same URI the item was built with, and the first
      // file that succeeds ends the search.
      item = std::move(*built);
      lsp::OpenDocument document;
      document.text = text;
      document.analysis = std::move(analysis);
      documents.emplace(uri, std::move(document));
      return;
    }
    // Keeps a more specific message from the loop if there is one.
    if (error.empty()) error = "no definition of Core.Register in the generated workspace";
  }
};

// The first benchmark to call this pays for indexing and setup, before its timed loop starts; the
// others reuse the result.
HierarchyAddon& hierarchy_addon() {
  static HierarchyAddon made;
  return made;
}

bool hierarchy_ready(benchmark::State& state, const HierarchyAddon& a) {
  if (a.state && !a.item.is_null()) return true;
  state.SkipWithError(a.error.empty() ? "not prepared" : a.error.c_str());
  return false;
}

void BM_IncomingCallsAcrossWorkspace(benchmark::State& state) {
  HierarchyAddon& a = hierarchy_addon();
  if (!hierarchy_ready(state, a)) return;
  std::size_t callers = 0;
  for (auto _ : state) {
    const auto answer = lsp::call_hierarchy_incoming({{"item", a.item}}, a.documents, *a.state, false);
    callers = answer ? answer->size() : 0;
    benchmark::DoNotOptimize(answer);
  }
  state.counters["callers"] = static_cast<double>(callers);
  state.counters["workspace_files"] = static_cast<double>(a.state->scan.lua_files.size());
}
// Wall time is reported because the library's default CPU time covers the main thread only and
// would miss work done on other threads.
BENCHMARK(BM_IncomingCallsAcrossWorkspace)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SubtypesWithStubClasses(benchmark::State& state) {
  HierarchyAddon& a = hierarchy_addon();
  if (!hierarchy_ready(state, a)) return;
  // The stub class the most stub classes name as a direct parent.
  std::map<std::string, std::size_t> named;
  for (const auto& stub : a.state->stub_index.classes) {
    // Type arguments are cut off, so "Base<T>" and "Base" count as one parent. Without a '<', find
    // returns npos and substr keeps the whole name.
    for (const auto& parent : stub.parents) ++named[parent.substr(0, parent.find('<'))];
  }
  std::string base;
  std::size_t most = 0;
  for (const auto& [name, count] : named) {
    // The strict comparison lets the first name win a tie, and the map is sorted, so the same
    // stubs give the same base on each run.
    if (count > most) std::tie(base, most) = std::tie(name, count);
  }
  const lsp::Json params = {{"item", {{"name", base}, {"data", {{"className", base}}}}}};
  std::size_t found = 0;
  for (auto _ : state) {
    const lsp::Json answer = lsp::type_hierarchy_subtypes(params, a.documents, *a.state, false);
    found = answer.size();
    benchmark::DoNotOptimize(answer);
  }
  state.counters["subtypes"] = static_cast<double>(found);
  state.counters["stub_classes"] = static_cast<double>(a.state->stub_index.classes.size());
}
BENCHMARK(BM_SubtypesWithStubClasses)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WorkspaceSymbolsEmptyQuery(benchmark::State& state) {
  HierarchyAddon& a = hierarchy_addon();
  if (!hierarchy_ready(state, a)) return;
  std::size_t found = 0;
  for (auto _ : state) {
    // Made anew in each iteration, so a query can't profit from anything an earlier resolver
    // holds, and its construction is timed too.
    lsp::LocationResolver resolver(&a.documents, false);
    const auto answer =
        lsp::collect_workspace_symbols("", *a.state->workspace_globals, resolver, a.state->pinned_file_texts.get());
    found = answer.size();
    benchmark::DoNotOptimize(answer);
  }
  state.counters["symbols"] = static_cast<double>(found);
}
BENCHMARK(BM_WorkspaceSymbolsEmptyQuery)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return orvane::bench::run_benchmarks_on_eight_threads(argc, argv); }
