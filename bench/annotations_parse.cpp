// Parsing annotation blocks over a large generated file with dense `---@` doc comments.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/file_scan.hpp"
#include "syntax/ast.hpp"
#include "syntax/parser.hpp"

namespace {

using namespace orvane;

// About 2,000 annotated functions and 500 classes, most lines being doc comments.
std::string generated_source(int classes) {
  std::string s;
  // The cast widens the count first, so the product is computed in std::size_t. 500 classes
  // reserve 600,000 bytes, a starting capacity that appends may outgrow.
  s.reserve(static_cast<std::size_t>(classes) * 1200);
  for (int c = 0; c < classes; ++c) {
    std::string cls = "Widget" + std::to_string(c);
    s += "--- A generated widget class number " + std::to_string(c) + ".\n";
    s += "---@class " + cls + " : Frame, Mixin<" + cls + ">\n";
    s += "---@field name string the display name\n";
    s += "---@field private cache table<string, number|nil>\n";
    s += "---@field handlers? { [string]: fun(self: " + cls + ", ...: any): boolean }\n";
    // The class block sits directly above this statement with no blank line, so there is a node to
    // collect it from.
    s += "local " + cls + " = { count = 0, label = \"x\", enabled = true }\n\n";
    for (int f = 0; f < 4; ++f) {
      s += "--- Does thing " + std::to_string(f) + " with [links](command:extension.lua.doc?[\"en-us/51/manual.html/pdf-pairs\"]).\n";
      s += "---@generic T: Frame\n";
      s += "---@param self " + cls + "\n";
      s += "---@param target T the target frame\n";
      s += "---@param options? { depth: integer, filter: (fun(x: T): boolean)? }\n";
      s += "---@param ... string extra names\n";
      s += "---@return (T, string) | (nil, string) @ the result or an error\n";
      s += "---| (false, nil)\n";
      s += "---@overload fun(self: " + cls + ", target: T): T?\n";
      s += "---@nodiscard\n";
      s += "function " + cls + ":Method" + std::to_string(f) + "(target, options, ...)\n  return target\nend\n\n";
    }
    // The alias and event lines stand between blank lines, with no statement of their own below
    // them.
    s += "---@alias " + cls + "Mode \"a\" | \"b\" | \"c\"\n";
    s += "---@event " + cls + "Event\n---| \"" + cls + "_SHOW\" -> frame: Frame, visible?: boolean\n\n";
  }
  return s;
}

const syntax::SyntaxTree& tree() {
  // Built on the first call and then shared by both tree benchmarks. They call it before their
  // loops, so generating and parsing the source stay out of the timings.
  static const syntax::SyntaxTree t = syntax::parser::parse(generated_source(500));
  return t;
}

void BM_CollectBlocksOfEveryStatement(benchmark::State& state) {
  const syntax::SyntaxTree& t = tree();
  std::vector<syntax::SyntaxNode> statements;
  // Gathered up front so that the timed loop covers collecting blocks and not walking the tree.
  // The nodes stay usable because the tree is static.
  for (const syntax::Statement& s : t.root().statements()) statements.push_back(s.node());
  std::size_t lines = 0;
  for (auto _ : state) {
    for (const syntax::SyntaxNode& n : statements) {
      engine::annotations::AnnotationBlock b = engine::annotations::collect_annotation_block(n);
      lines += b.params.size() + b.fields.size();
      benchmark::DoNotOptimize(b);
    }
  }
  // Each class contributes one local and four functions, so 500 classes hold 2,500 top-level
  // statements.
  state.counters["statements"] = static_cast<double>(statements.size());
  // Each iteration counts the whole source, code lines included, so the rate is comparable with
  // the one of the file scan.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.source().size()));
}
BENCHMARK(BM_CollectBlocksOfEveryStatement)->Unit(benchmark::kMillisecond);

void BM_FileDeclarationScan(benchmark::State& state) {
  const syntax::SyntaxTree& t = tree();
  for (auto _ : state) {
    // The index is local to the loop body, so destroying it is part of the measured time.
    auto index = engine::annotations::scan_file_annotation_declarations(t, 0);
    benchmark::DoNotOptimize(index);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.source().size()));
}
BENCHMARK(BM_FileDeclarationScan)->Unit(benchmark::kMillisecond);

void BM_ParseTypeExpressions(benchmark::State& state) {
  const char* texts[] = {
      "string",
      "table<string, number|nil>",
      "{ [string]: fun(self: Widget, ...: any): boolean }",
      "fun(a: number, b?: string, ...): boolean, string?",
      "(T, string) | (nil, string)",
      "\"a\" | \"b\" | \"c\" | \"d\"",
  };
  for (auto _ : state) {
    for (const char* text : texts) benchmark::DoNotOptimize(engine::annotations::parse_annotation_type(text));
  }
  // The factor must equal the number of entries in texts, so that the rate means expressions per
  // second.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 6);
}
BENCHMARK(BM_ParseTypeExpressions);

}  // namespace

BENCHMARK_MAIN();
