// The grouped return check on a statement of wide unions (the combination cap bounds it)
// and the workspace reference index at growing file counts (update and lookup stay flat).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/diagnostics/grouped_return_mismatch.hpp"
#include "engine/diagnostics/workspace_reference_index.hpp"
#include "syntax/parser.hpp"

namespace {

using namespace orvane::engine;

// A return of `unions` values, each a union of 64 string literals, against two alternatives.
std::string wide_return(int unions) {
  std::string members;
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
  return "---@alias Wide " + members + "\n" + params + "---@return (" + numbers + ") | (nil)\nlocal function f(" +
         names + ")\n  return " + names + "\nend\n";
}

void BM_GroupedReturnWideUnions(benchmark::State& state) {
  const std::string text = wide_return(static_cast<int>(state.range(0)));
  auto tree = std::make_shared<const orvane::syntax::SyntaxTree>(orvane::syntax::parser::parse(text));
  const analysis::FileAnalysis file = analysis::pipeline::analyze_file(tree, std::make_shared<const analysis::PreResolvedGlobals>(analysis::PreResolvedGlobals::empty()), {});
  for (auto _ : state) {
    std::vector<diagnostics::Diagnostic> out;
    diagnostics::rule_grouped_return_mismatch().check_file(file, *tree, out);
    benchmark::DoNotOptimize(out);
  }
}
// 1 and 2 unions are enumerated whole (64 and 4,096 combinations); 3 and 4 exceed the cap.
BENCHMARK(BM_GroupedReturnWideUnions)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

diagnostics::FunctionReferences record_for(int file, int variant) {
  diagnostics::FunctionReferences record;
  for (int i = 0; i < 20; ++i) {
    record.global_names.insert("Global" + std::to_string((file * 7 + i) % 2000));
    record.function_names.insert("Lib.fn" + std::to_string((file * 13 + i + variant) % 3000));
  }
  record.root_names.insert("Local" + std::to_string(file));
  return record;
}

diagnostics::WorkspaceReferenceIndex index_of(int files) {
  diagnostics::WorkspaceReferenceIndex index;
  for (int f = 0; f < files; ++f) diagnostics::update_file_references(index, "src/file" + std::to_string(f) + ".lua", record_for(f, 0));
  return index;
}

void BM_ReferenceIndexUpdate(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  diagnostics::WorkspaceReferenceIndex index = index_of(files);
  const diagnostics::FunctionReferences a = record_for(1, 1);
  const diagnostics::FunctionReferences b = record_for(1, 2);
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    benchmark::DoNotOptimize(diagnostics::update_file_references(index, "src/file1.lua", flip ? a : b));
  }
}
BENCHMARK(BM_ReferenceIndexUpdate)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_ReferenceIndexUnchangedUpdate(benchmark::State& state) {
  diagnostics::WorkspaceReferenceIndex index = index_of(static_cast<int>(state.range(0)));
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
    benchmark::DoNotOptimize(diagnostics::is_function_referenced(index, "Global" + std::to_string(i % 2500),
                                                                 "src/file" + std::to_string(i % files) + ".lua", none));
  }
}
BENCHMARK(BM_IsFunctionReferenced)->Arg(500)->Arg(5000);

}  // namespace

BENCHMARK_MAIN();
