// The incremental index update after one edit of a file in the generated 1,000-file workspace
// over the build's packed stubs: the file's re-scan for a body edit, and for a declaration edit
// the re-scan and the globals rebuild apart. Each benchmark alternates between two texts so
// every iteration is a change.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "server/lsp/main_loop/globals_patch.hpp"
#include "server/lsp/rebuild/rebuild_cross_file_index.hpp"
#include "support/indexed_workspace.hpp"
#include "syntax/parser.hpp"
#include "workspace/globals/globals_inputs.hpp"
#include "workspace/worker_pool.hpp"

namespace {

using namespace orvane;
namespace lsp = server::lsp;

struct Indexed {
  bench::GeneratedWorkspace workspace{"index_update"};
  std::unique_ptr<lsp::ServerState> state = bench::start_indexed_state(workspace.root, bench::packed_stub_provider());
  // A module in the middle of the workspace, as indexed.
  std::filesystem::path file;
  std::string text;

  Indexed() {
    file = state->scan.lua_files.at(state->scan.lua_files.size() / 2);
    std::ifstream in(file, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
};

Indexed& indexed() {
  static Indexed w;
  return w;
}

// Two edited versions of the file; both differ from the disk text.
std::array<syntax::SyntaxTree, 2> edited_trees(const std::string& a, const std::string& b) {
  const std::string& base = indexed().text;
  return {syntax::parser::parse(base + a), syntax::parser::parse(base + b)};
}

// A new local at the end of the file: nothing other files see changes.
void BM_BodyEditRebuild(benchmark::State& state) {
  auto& w = indexed();
  const auto trees = edited_trees("\nlocal bench_edit = 1\n", "\nlocal bench_edit = 2\n");
  std::size_t i = 0;
  bool unchanged = true;
  for (auto _ : state) {
    const workspace::WarmScope scope = lsp::rebuild_cross_file_index(*w.state, w.file, trees[i++ % 2]);
    unchanged = unchanged && scope.kind == workspace::WarmScope::Kind::Unchanged;
    benchmark::DoNotOptimize(scope);
  }
  if (!unchanged) state.SkipWithError("a body edit changed the index");
  state.counters["indexed_files"] = static_cast<double>(w.state->globals_by_file.size());
}
BENCHMARK(BM_BodyEditRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();

const char* const kDeclarationA = "\nfunction BenchEditedGlobalA() end\n";
const char* const kDeclarationB = "\nfunction BenchEditedGlobalB() end\n";

// A global function renamed: the file's records change and the names reach the caller.
void BM_DeclarationEditRebuild(benchmark::State& state) {
  auto& w = indexed();
  const auto trees = edited_trees(kDeclarationA, kDeclarationB);
  (void)lsp::rebuild_cross_file_index(*w.state, w.file, trees[1]);
  std::size_t i = 0;
  bool incremental = true;
  for (auto _ : state) {
    const workspace::WarmScope scope = lsp::rebuild_cross_file_index(*w.state, w.file, trees[i++ % 2]);
    incremental = incremental && scope.kind == workspace::WarmScope::Kind::Incremental;
    benchmark::DoNotOptimize(scope);
  }
  if (!incremental) state.SkipWithError("a declaration edit did not change the index");
}
BENCHMARK(BM_DeclarationEditRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// The globals rebuild that follows a declaration edit, alternating between two texts; the
// re-scan is outside the timing. The file holds the second text before the first timed rebuild,
// so each one follows an edit; `patched` tells whether the server patches the layer for the next.
void run_edit_globals(benchmark::State& state, const std::array<syntax::SyntaxTree, 2>& trees) {
  auto& w = indexed();
  (void)lsp::rebuild_cross_file_index(*w.state, w.file, trees[1]);
  w.state->rebuild_workspace_globals();
  std::size_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    (void)lsp::rebuild_cross_file_index(*w.state, w.file, trees[i++ % 2]);
    const auto generation = w.state->generation;
    state.ResumeTiming();
    w.state->rebuild_workspace_globals();
    if (w.state->generation == generation) state.SkipWithError("the globals build failed");
  }
  (void)lsp::rebuild_cross_file_index(*w.state, w.file, trees[i % 2]);
  state.counters["patched"] = lsp::patch_workspace_globals(*w.state) ? 1.0 : 0.0;
  w.state->rebuild_workspace_globals();
}

void run_declaration_edit_globals(benchmark::State& state, const char* a, const char* b) {
  run_edit_globals(state, edited_trees(a, b));
}

// The indexed module with `a`, then `b`, inserted at byte `at`.
void run_inserted_edit_globals(benchmark::State& state, std::size_t at, const char* a, const char* b) {
  const std::string& base = indexed().text;
  auto inserted = [&](const char* text) { return base.substr(0, at) + text + base.substr(at); };
  run_edit_globals(state, {syntax::parser::parse(inserted(a)), syntax::parser::parse(inserted(b))});
}

// A global function renamed.
void BM_DeclarationEditGlobals(benchmark::State& state) {
  run_declaration_edit_globals(state, kDeclarationA, kDeclarationB);
}
BENCHMARK(BM_DeclarationEditGlobals)->Unit(benchmark::kMillisecond)->UseRealTime();

// A global function's parameter renamed, its parameter and result types changed.
void BM_SignatureEditGlobals(benchmark::State& state) {
  run_declaration_edit_globals(state, "\n---@param a number\n---@return string\nfunction BenchEditedSignature(a) end\n",
                               "\n---@param b string\n---@return number\nfunction BenchEditedSignature(b) end\n");
}
BENCHMARK(BM_SignatureEditGlobals)->Unit(benchmark::kMillisecond)->UseRealTime();

// A code line put between the parameter and result lines of a method in the middle of the
// module, then taken out: the method loses its parameter type and gets it back, and the
// records after it move.
void BM_MethodDocEditGlobals(benchmark::State& state) {
  const std::string& base = indexed().text;
  const std::string param = "---@param amount number\n";
  const std::size_t found = base.find(param + "---@return number\nfunction Widget");
  const std::size_t at = found == std::string::npos ? base.size() : found + param.size();
  run_inserted_edit_globals(state, at, "local spare = 1\n", "");
  state.counters["in_doc"] = found != std::string::npos ? 1.0 : 0.0;
}
BENCHMARK(BM_MethodDocEditGlobals)->Unit(benchmark::kMillisecond)->UseRealTime();

// A result line added to the documentation of a global function in the middle of the module,
// then taken out: the function gains a return slot, so its global's symbol id and every later
// one of the workspace move, and the records after it in the file move.
void BM_ResultSlotEditGlobals(benchmark::State& state) {
  const std::string& base = indexed().text;
  const std::size_t found = base.find("---@return string\nfunction OrvBench_");
  const std::size_t at = found == std::string::npos ? base.size() : found;
  run_inserted_edit_globals(state, at, "---@return number\n", "");
  state.counters["in_doc"] = found != std::string::npos ? 1.0 : 0.0;
}
BENCHMARK(BM_ResultSlotEditGlobals)->Unit(benchmark::kMillisecond)->UseRealTime();

// A global function removed from the module at byte `at`, or added there: only the edit's
// rebuild is timed (the text before it is built in full outside the timing). A removed
// function's symbols, function, scope and literal go and every later id of the workspace moves
// down; an added one's come in and every later id moves up; the file's later records move.
void run_one_function_globals(benchmark::State& state, std::size_t at, bool adding) {
  auto& w = indexed();
  const std::string& base = w.text;
  const std::string added = "---@param a number\nfunction BenchRemovedGlobal(a) return a end\n";
  const std::string with = base.substr(0, at) + added + base.substr(at);
  const std::array<syntax::SyntaxTree, 2> trees{syntax::parser::parse(adding ? base : with),
                                                syntax::parser::parse(adding ? with : base)};
  bool patched = true;
  for (auto _ : state) {
    state.PauseTiming();
    (void)lsp::rebuild_cross_file_index(*w.state, w.file, trees[0]);
    w.state->rebuild_workspace_globals();
    (void)lsp::rebuild_cross_file_index(*w.state, w.file, trees[1]);
    patched = patched && lsp::patch_workspace_globals(*w.state) != nullptr;
    const auto generation = w.state->generation;
    state.ResumeTiming();
    w.state->rebuild_workspace_globals();
    if (w.state->generation == generation) state.SkipWithError("the globals build failed");
  }
  state.counters["patched"] = patched ? 1.0 : 0.0;
}

// Ahead of the whole documentation block of a documented global function in the middle of the
// module, so that the function removed or added there takes none of its lines; the end of the
// module without one.
std::size_t before_documented_function(bool& found) {
  const std::string& base = indexed().text;
  const std::size_t documented = base.find("---@return string\nfunction OrvBench_");
  found = documented != std::string::npos;
  std::size_t at = found ? documented : base.size();
  while (at != base.size() && at > 0) {
    const std::size_t previous = base.rfind('\n', at - 1 == 0 ? 0 : at - 2);
    const std::size_t line = previous == std::string::npos ? 0 : previous + 1;
    if (line == at || base.compare(line, 3, "---") != 0) break;
    at = line;
  }
  return at;
}

// At the end of the module.
void BM_RemovedFunctionEditGlobals(benchmark::State& state) {
  run_one_function_globals(state, indexed().text.size(), false);
}
BENCHMARK(BM_RemovedFunctionEditGlobals)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MidFileRemovedFunctionEditGlobals(benchmark::State& state) {
  bool found = false;
  run_one_function_globals(state, before_documented_function(found), false);
  state.counters["mid_file"] = found ? 1.0 : 0.0;
}
BENCHMARK(BM_MidFileRemovedFunctionEditGlobals)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AddedFunctionEditGlobals(benchmark::State& state) {
  run_one_function_globals(state, indexed().text.size(), true);
}
BENCHMARK(BM_AddedFunctionEditGlobals)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MidFileAddedFunctionEditGlobals(benchmark::State& state) {
  bool found = false;
  run_one_function_globals(state, before_documented_function(found), true);
  state.counters["mid_file"] = found ? 1.0 : 0.0;
}
BENCHMARK(BM_MidFileAddedFunctionEditGlobals)->Unit(benchmark::kMillisecond)->UseRealTime();

// Inside the documentation block of a documented global function: the removed function held the
// block's first lines, which go back to the later function, whose parameters change with them.
void BM_InDocRemovedFunctionEditGlobals(benchmark::State& state) {
  const std::string& base = indexed().text;
  const std::size_t found = base.find("---@return string\nfunction OrvBench_");
  run_one_function_globals(state, found == std::string::npos ? base.size() : found, false);
  state.counters["in_doc"] = found != std::string::npos ? 1.0 : 0.0;
}
BENCHMARK(BM_InDocRemovedFunctionEditGlobals)->Unit(benchmark::kMillisecond)->UseRealTime();

// A global function renamed to a longer name before other functions of the file, which all
// move with the edit.
void BM_MidFileEditGlobals(benchmark::State& state) {
  const std::string later =
      "function BenchLaterFirst(a) end\n---@param n number\nfunction BenchLaterSecond(n) end\n"
      "function BenchLaterThird() return 1 end\n";
  const std::string a = "\nfunction BenchMidEdited() end\n" + later;
  const std::string b = "\nfunction BenchMidEditedLonger() end\n" + later;
  run_declaration_edit_globals(state, a.c_str(), b.c_str());
}
BENCHMARK(BM_MidFileEditGlobals)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same rename before later values and a table with fields and a method, which all move.
void BM_MidFileValuesEditGlobals(benchmark::State& state) {
  const std::string later =
      "BenchLaterCount = 1\nBenchLaterLabel = \"a\"\nBenchLaterEmpty = {}\n"
      "BenchLaterTable = { count = 1, label = \"b\" }\nBenchLaterTable.extra = 2\n"
      "function BenchLaterTable:Show(a) end\nfunction BenchLaterTable.Make() return 1 end\n";
  const std::string a = "\nfunction BenchMidEdited() end\n" + later;
  const std::string b = "\nfunction BenchMidEditedLonger() end\n" + later;
  run_declaration_edit_globals(state, a.c_str(), b.c_str());
}
BENCHMARK(BM_MidFileValuesEditGlobals)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same rename inserted before the module's first class declaration: its own classes with
// their fields, functions and values after it all move.
void BM_MidFileClassesEditGlobals(benchmark::State& state) {
  const std::string& base = indexed().text;
  const std::size_t at = std::min(base.find("---@class"), base.size());
  run_inserted_edit_globals(state, at, "function BenchMidEdited() end\n", "function BenchMidEditedLonger() end\n");
  state.counters["has_class"] = at < base.size() ? 1.0 : 0.0;
}
BENCHMARK(BM_MidFileClassesEditGlobals)->Unit(benchmark::kMillisecond)->UseRealTime();

// A line added to a method body in the middle of the module, between its table's fields: no
// record changes, the method's declaration and the records and fields after it move.
void BM_BodyLineEditGlobals(benchmark::State& state) {
  const std::string& base = indexed().text;
  const std::string body = "  local parts = {}\n";
  const std::size_t found = base.find(body);
  const std::size_t at = found == std::string::npos ? base.size() : found + body.size();
  run_inserted_edit_globals(state, at, "  local spare = 1\n", "  local spare = 100\n");
  state.counters["in_body"] = found != std::string::npos ? 1.0 : 0.0;
}
BENCHMARK(BM_BodyLineEditGlobals)->Unit(benchmark::kMillisecond)->UseRealTime();

// A comment line lengthened between the field lines of the module's first class: the class keeps
// its line and first field and moves its later fields, and the records after it move.
void BM_ClassFieldCommentEditGlobals(benchmark::State& state) {
  const std::string& base = indexed().text;
  const std::size_t field = base.find("---@field", base.find("---@class"));
  const std::size_t line_end = field == std::string::npos ? std::string::npos : base.find('\n', field);
  const std::size_t at = line_end == std::string::npos ? base.size() : line_end + 1;
  run_inserted_edit_globals(state, at, "-- a note\n", "-- a longer note\n");
  state.counters["in_class"] = line_end != std::string::npos ? 1.0 : 0.0;
}
BENCHMARK(BM_ClassFieldCommentEditGlobals)->Unit(benchmark::kMillisecond)->UseRealTime();

// A line added before class declarations after the module's last record: no record changes,
// the classes alone move.
void BM_ClassesAloneEditGlobals(benchmark::State& state) {
  const std::string types =
      "---@class BenchTypeA\n---@field a number\n---@field b string\n"
      "---@class BenchTypeB : BenchTypeA\n---@field c BenchTypeA\n";
  run_declaration_edit_globals(state, types.c_str(), ("\n" + types).c_str());
}
BENCHMARK(BM_ClassesAloneEditGlobals)->Unit(benchmark::kMillisecond)->UseRealTime();

// A global value's string literal lengthened before a later function, which moves with it.
void BM_ValueEditGlobals(benchmark::State& state) {
  run_declaration_edit_globals(state, "\nBenchEditedValue = \"short\"\nfunction BenchAfterValue() end\n",
                               "\nBenchEditedValue = \"a longer text\"\nfunction BenchAfterValue() end\n");
}
BENCHMARK(BM_ValueEditGlobals)->Unit(benchmark::kMillisecond)->UseRealTime();

// A global function renamed and the rename undone before the globals rebuild that follows: the
// records are again those the layer was built from.
void BM_UndoneEditGlobals(benchmark::State& state) {
  auto& w = indexed();
  const auto trees = edited_trees(kDeclarationA, kDeclarationB);
  (void)lsp::rebuild_cross_file_index(*w.state, w.file, trees[0]);
  w.state->rebuild_workspace_globals();
  for (auto _ : state) {
    state.PauseTiming();
    (void)lsp::rebuild_cross_file_index(*w.state, w.file, trees[1]);
    (void)lsp::rebuild_cross_file_index(*w.state, w.file, trees[0]);
    const auto generation = w.state->generation;
    state.ResumeTiming();
    w.state->rebuild_workspace_globals();
    if (w.state->generation == generation) state.SkipWithError("the globals build failed");
  }
  (void)lsp::rebuild_cross_file_index(*w.state, w.file, trees[1]);
  (void)lsp::rebuild_cross_file_index(*w.state, w.file, trees[0]);
  state.counters["patched"] = lsp::patch_workspace_globals(*w.state) ? 1.0 : 0.0;
  w.state->rebuild_workspace_globals();
}
BENCHMARK(BM_UndoneEditGlobals)->Unit(benchmark::kMillisecond)->UseRealTime();

// The owned inputs of a globals build taken from the tables: the share of the rebuild above
// that the index itself costs, apart from the layer build.
void BM_CollectGlobalsInputs(benchmark::State& state) {
  auto& w = indexed();
  for (auto _ : state) {
    auto inputs = w.state->collect_globals_inputs();
    benchmark::DoNotOptimize(inputs);
  }
}
BENCHMARK(BM_CollectGlobalsInputs)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the display refresh takes on the main loop: the inputs with the record lists shared;
// the copy above then runs on the refresh's own thread.
void BM_ShareGlobalsInputs(benchmark::State& state) {
  auto& w = indexed();
  for (auto _ : state) {
    auto snapshot = w.state->share_globals_inputs();
    benchmark::DoNotOptimize(snapshot);
  }
}
BENCHMARK(BM_ShareGlobalsInputs)->Unit(benchmark::kMillisecond)->UseRealTime();

// The merged tables a declaration change re-derives from every file's tables: the share of
// the re-scan above that grows with the workspace.
void BM_RefreshMergedTables(benchmark::State& state) {
  auto& w = indexed();
  for (auto _ : state) {
    w.state->refresh_merged_tables();
    benchmark::DoNotOptimize(w.state->merged_globals);
  }
  state.counters["merged_globals"] = static_cast<double>(w.state->merged_globals.size());
  state.counters["merged_classes"] = static_cast<double>(w.state->merged_classes.size());
}
BENCHMARK(BM_RefreshMergedTables)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::run_benchmarks_on_eight_threads(argc, argv);
}
