// The return rules and the unused-local rule per 1,000 syntax nodes of generated code, the
// grouped return check on a statement of wide unions (the combination cap bounds it), and
// the workspace reference index at growing file counts (update and lookup stay flat).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/diagnostics/discard_returns.hpp"
#include "engine/diagnostics/grouped_return_mismatch.hpp"
#include "engine/diagnostics/missing_return.hpp"
#include "engine/diagnostics/missing_return_value.hpp"
#include "engine/diagnostics/return_mismatch.hpp"
#include "engine/diagnostics/unused_local.hpp"
#include "engine/diagnostics/workspace_reference_index.hpp"
#include "syntax/parser.hpp"

namespace {

using namespace orvane::engine;

// A return of `unions` values, each a union of 64 string literals, against two alternatives.
std::string wide_return(int unions) {
  std::string members;
  // From the second member on, the bar comes first, so the text reads 'v0'|'v1' up to 'v63' with
  // no bar at either end. The std::string is what makes the + valid, since two character pointers
  // cannot be added.
  for (int i = 0; i < 64; ++i) members += (i ? "|" : "") + std::string("'v") + std::to_string(i) + "'";
  std::string params;
  std::string names;
  std::string numbers;
  for (int i = 0; i < unions; ++i) {
    const std::string name = "p" + std::to_string(i);
    params += "---@param " + name + " Wide\n";
    names += (i ? ", " : "") + name;
    numbers += i ? ", number" : "number";
  }
  // For unions = 2 this yields "---@return (number, number) | (nil)" above "function f(p0, p1)"
  // and "return p0, p1", so the first alternative is as long as the list of returned values. At
  // least one union is needed: zero would leave an empty tuple and a bare return.
  return "---@alias Wide " + members + "\n" + params + "---@return (" + numbers + ") | (nil)\nlocal function f(" +
         names + ")\n  return " + names + "\nend\n";
}

// Parsing and analysis run once, ahead of the loop, so the time shown is that of the check alone.
void BM_GroupedReturnWideUnions(benchmark::State& state) {
  const std::string text = wide_return(static_cast<int>(state.range(0)));
  auto tree = std::make_shared<const orvane::syntax::SyntaxTree>(orvane::syntax::parser::parse(text));
  const analysis::FileAnalysis file = analysis::pipeline::analyze_file(
      tree, std::make_shared<const analysis::PreResolvedGlobals>(analysis::PreResolvedGlobals::empty()), {});
  for (auto _ : state) {
    // A new vector for each iteration keeps diagnostics from piling up, which would make later
    // iterations grow a longer list than earlier ones.
    std::vector<diagnostic_codes::Diagnostic> out;
    diagnostics::rule_grouped_return_mismatch().check_file(file, *tree, out);
    benchmark::DoNotOptimize(out);
  }
}
// 1 and 2 unions are enumerated whole (64 and 4,096 combinations); 3 and 4 exceed the cap.
BENCHMARK(BM_GroupedReturnWideUnions)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

// Annotated functions with several returns, tuple alternatives, nodiscard calls and locals.
std::string generated_functions(int count) {
  // Declared once and first, because a Lua local is visible only after its declaration and each f
  // below calls it as a bare statement, dropping the nodiscard result.
  std::string text = "---@nodiscard\n---@return number\nlocal function make() return 1 end\n";
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    // Both returns of f fit a declared tuple: "true, x" inside "if x" matches (true, string), and
    // "false, nil" matches the other. The number in each name keeps the functions and their unread
    // locals distinct.
    text += "---@param x string?\n---@return (true, string) | (false, nil)\nlocal function f" + n + "(x)\n";
    text += "  local unused" + n + " = 1\n  if x then return true, x end\n  make()\n  return false, nil\nend\n";
    // g declares a string and a number, but its returns differ from that: 'a' comes alone, and "1,
    // 'b', 3" has the two types swapped plus a third value. The while loop puts a further branch
    // between them.
    text += "---@return string\n---@return number\nlocal function g" + n + "(c)\n";
    text += "  if c then return 'a' end\n  while c do c = nil end\n  return 1, 'b', 3\nend\n";
  }
  return text;
}

using RuleAccessor = const diagnostics::DiagnosticRule& (*)();

// The flag picks the entry point: true calls check_types, which also takes a candidate list, and
// false calls check_file. The item count multiplies before it divides, so 3 iterations over 1,500
// nodes give 4 items, where dividing first would give 3.
void BM_RulePerThousandNodes(benchmark::State& state, RuleAccessor rule, bool type_rule) {
  const std::string text = generated_functions(200);
  auto tree = std::make_shared<const orvane::syntax::SyntaxTree>(orvane::syntax::parser::parse(text));
  const analysis::FileAnalysis file = analysis::pipeline::analyze_file(
      tree, std::make_shared<const analysis::PreResolvedGlobals>(analysis::PreResolvedGlobals::empty()), {});
  for (auto _ : state) {
    std::vector<diagnostic_codes::Diagnostic> out;
    // Built for both kinds of rule, so its cost is the same in each and does not skew a comparison
    // between them.
    std::vector<diagnostics::InjectionCandidate> candidates;
    if (type_rule) {
      rule().check_types(file, *tree, candidates, out);
    } else {
      rule().check_file(file, *tree, out);
    }
    benchmark::DoNotOptimize(out);
  }
  // Items are thousands of syntax nodes: items per second reads as 1,000-node blocks per second.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(tree->nodes().size()) / 1000);
  state.counters["nodes"] = static_cast<double>(tree->nodes().size());
}
// The name after the function becomes part of the benchmark's name, and the remaining arguments
// are passed on after state. This is the one registration that takes the check_types path.
BENCHMARK_CAPTURE(BM_RulePerThousandNodes, return_mismatch, &diagnostics::rule_return_mismatch, true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RulePerThousandNodes, missing_return_value, &diagnostics::rule_missing_return_value, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RulePerThousandNodes, missing_return, &diagnostics::rule_missing_return, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RulePerThousandNodes, discard_returns, &diagnostics::rule_discard_returns, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RulePerThousandNodes, grouped_return_mismatch, &diagnostics::rule_grouped_return_mismatch, false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RulePerThousandNodes, unused_local, &diagnostics::rule_unused_local, false)
    ->Unit(benchmark::kMicrosecond);

// Analyses the same 200-pair text as the rule benchmarks, so a rule's time can be set against the
// analysis it follows. Tree and store are shared by the iterations, while freeing each result
// counts towards the time.
void BM_AnalyseGeneratedFunctions(benchmark::State& state) {
  const std::string text = generated_functions(200);
  auto tree = std::make_shared<const orvane::syntax::SyntaxTree>(orvane::syntax::parser::parse(text));
  const auto store = std::make_shared<const analysis::PreResolvedGlobals>(analysis::PreResolvedGlobals::empty());
  for (auto _ : state) benchmark::DoNotOptimize(analysis::pipeline::analyze_file(tree, store, {}));
}
BENCHMARK(BM_AnalyseGeneratedFunctions)->Unit(benchmark::kMicrosecond);

diagnostics::FunctionReferences record_for(int file, int variant) {
  diagnostics::FunctionReferences record;
  for (int i = 0; i < 20; ++i) {
    // Neighbouring files overlap: file 0 holds Global0 to Global19 and file 1 holds Global7 to
    // Global26, so 13 names are common to both. The modulo wraps later files back onto the same
    // 2,000 names.
    record.global_names.insert("Global" + std::to_string((file * 7 + i) % 2000));
    // The variant moves only this window. For file 1, variant 0 gives Lib.fn13 to Lib.fn32 and
    // variant 1 gives Lib.fn14 to Lib.fn33, so two successive variants differ by one name at each
    // end.
    record.function_names.insert("Lib.fn" + std::to_string((file * 13 + i + variant) % 3000));
  }
  record.root_names.insert("Local" + std::to_string(file));
  return record;
}

// The benchmarks below rely on this path format and on variant 0 to address or repeat a stored
// record.
diagnostics::WorkspaceReferenceIndex index_of(int files) {
  diagnostics::WorkspaceReferenceIndex index;
  for (int f = 0; f < files; ++f)
    diagnostics::update_file_references(index, "src/file" + std::to_string(f) + ".lua", record_for(f, 0));
  return index;
}

void BM_ReferenceIndexUpdate(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  diagnostics::WorkspaceReferenceIndex index = index_of(files);
  const diagnostics::FunctionReferences a = record_for(1, 1);
  const diagnostics::FunctionReferences b = record_for(1, 2);
  bool flip = false;
  for (auto _ : state) {
    // Alternating the records makes every update a real change: the first replaces variant 0 with
    // variant 1, and later ones swap variants 1 and 2. Passing one record each time would measure
    // the unchanged case from the second iteration on.
    flip = !flip;
    benchmark::DoNotOptimize(diagnostics::update_file_references(index, "src/file1.lua", flip ? a : b));
  }
}
BENCHMARK(BM_ReferenceIndexUpdate)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_ReferenceIndexUnchangedUpdate(benchmark::State& state) {
  diagnostics::WorkspaceReferenceIndex index = index_of(static_cast<int>(state.range(0)));
  // Equal to what index_of stored for file 1, so the update has no difference to apply.
  const diagnostics::FunctionReferences same = record_for(1, 0);
  for (auto _ : state) benchmark::DoNotOptimize(diagnostics::update_file_references(index, "src/file1.lua", same));
}
BENCHMARK(BM_ReferenceIndexUnchangedUpdate)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_IsFunctionReferenced(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const diagnostics::WorkspaceReferenceIndex index = index_of(files);
  const diagnostics::ReferenceExclusion none = [](std::string_view) { return false; };
  int i = 0;
  for (auto _ : state) {
    ++i;
    // Records use Global0 to Global1999 only, so one question in five, those for 2000 to 2499,
    // names a global that no file holds. With 500 files, i = 2600 asks for Global100 and
    // src/file100.lua. Building both strings is part of the time.
    benchmark::DoNotOptimize(diagnostics::is_function_referenced(
        index, "Global" + std::to_string(i % 2500), "src/file" + std::to_string(i % files) + ".lua", none));
  }
}
BENCHMARK(BM_IsFunctionReferenced)->Arg(500)->Arg(5000);

}  // namespace

BENCHMARK_MAIN();
