// The per-file annotation scans of the workspace scan: self fields, function locals, block annotations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/annotations/function_locals.hpp"
#include "engine/annotations/self_fields.hpp"
#include "engine/annotations/statement_annotations.hpp"
#include "engine/annotations/tree_walks.hpp"
#include "syntax/ast.hpp"
#include "syntax/parser.hpp"
#include "support/allocation_counter.hpp"

namespace {

using namespace orvane;
using engine::annotations::ClassNameSet;

// The machine is shared: besides mean and median, report the fastest of five repetitions.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
// Passed to Apply by the registrations below, so they share the same repetitions, statistics and
// unit. `fastest` dereferences the smallest element and therefore needs at least one value, which
// the five repetitions provide.
void repeated(benchmark::internal::Benchmark* b) {
  b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);
}

// Used both for generating the source and for the set of known class names. The two must agree, or
// methods would belong to classes the scans are not told about.
constexpr int kClasses = 160;

// About 5,000 lines of add-on code: classes with `setmetatable` constructors, methods assigning
// fields of `self` from literals, calls, chained calls and constructors, locals holding call
// results, closures and nested control flow.
std::string addon_source(int classes) {
  std::string s = "local addonName, ns = ...\n\n";
  for (int c = 0; c < classes; ++c) {
    const std::string w = "Widget" + std::to_string(c);
    s += "---@class " + w + "\nlocal " + w + " = {}\n" + w + ".__index = " + w + "\n\n";
    s += "function " + w + ".new(name)\n";
    // The constructor gives the instance literal fields through a table passed to setmetatable,
    // then one more field from a call.
    s += "  local self = setmetatable({ name = name, count = 0, items = {} }, " + w + ")\n";
    s += "  self.frame = CreateFrame(\"Frame\", nil, UIParent)\n  return self\nend\n\n";
    s += "---@param opts table\nfunction " + w + ":Init(opts)\n";
    s += "  self.count = 0\n  self.label = \"x\"\n  self.enabled = true\n";
    // Here the type is stated by an annotation, while the next line has a chained call without
    // one.
    s += "  ---@type Texture\n  self.tex = self.frame:CreateTexture()\n";
    s += "  self.anim = CreateFrame(\"Frame\"):CreateAnimationGroup()\n";
    s += "  self.data = { a = 1, b = \"s\", c = { d = true } }\n";
    s += "  local helper = CreateFrame(\"Button\")\n";
    // An assignment to `self` inside a closure, so the field sits in a function nested in the
    // method.
    s += "  helper:SetScript(\"OnClick\", function() self.clicked = true end)\n";
    // Puts assignments under a loop, both branches of a condition and an inner loop, so a scan has
    // to go down through several blocks to find `last` and `never`.
    s += "  for i = 1, 10 do\n    if opts and opts[i] then\n      local v = GetValue(i)\n      self.values = v\n";
    s += "    elseif i > 5 then\n      self.last = i\n    else\n      while false do self.never = nil end\n    end\n  end\n";
    s += "end\n\n";
  }
  return s;
}

ClassNameSet widget_classes(int classes) {
  ClassNameSet known;
  // The names must match those written by addon_source, "Widget" followed by the number.
  for (int c = 0; c < classes; ++c) known.insert("Widget" + std::to_string(c));
  return known;
}

std::size_t statement_count(const syntax::SyntaxTree& t) {
  std::size_t n = 0;
  for (syntax::SyntaxNode node : t.root().descendant_nodes()) {
    // Only blocks contribute. A nested block turns up in the walk as a node of its own, so the
    // statements in the body of an `if` are added when that block is reached.
    if (node.kind() != syntax::SyntaxKind::Block) continue;
    n += node.statements().size();
  }
  return n;
}

const syntax::SyntaxTree& addon_tree() {
  // Parsed on first use and kept for the rest of the process, so all benchmarks over the add-on
  // file read the same tree. run_on_addon asks for it before its loop, which keeps the parsing out
  // of the time.
  static const syntax::SyntaxTree t = syntax::parser::parse(addon_source(kClasses));
  return t;
}

// Runs `scan` over the add-on file and reports MB/s and allocations per statement.
template <class Scan>
void run_on_addon(benchmark::State& state, const Scan& scan) {
  const syntax::SyntaxTree& t = addon_tree();
  const ClassNameSet known = widget_classes(kClasses);
  const std::size_t statements = statement_count(t);
  std::size_t allocations = 0;
  for (auto _ : state) {
    // Sampled around each single scan, so the loop's own bookkeeping is left out. What a scan
    // returns is destroyed inside the callable and does not outlive the second reading.
    std::size_t before = orvane::bench::allocations();
    scan(t, known);
    allocations += orvane::bench::allocations() - before;
  }
  state.counters["statements"] = static_cast<double>(statements);
  // Divided first by the passes and then by the statements: 6000 allocations in 10 passes over 200
  // statements give 3 per statement. This makes the figure independent of the length of the file.
  state.counters["allocs/stmt"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations()) / static_cast<double>(statements);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.source().size()));
}

void BM_TypedSelfFields(benchmark::State& state) {
  // The result goes through DoNotOptimize, as in the other scans below; without it the compiler
  // might drop work whose result is not used.
  run_on_addon(state, [](const syntax::SyntaxTree& t, const ClassNameSet& known) {
    benchmark::DoNotOptimize(engine::annotations::scan_workspace_typed_self_fields(t, 0, known, true));
  });
}
BENCHMARK(BM_TypedSelfFields)->Apply(repeated);

void BM_FuncallSelfFields(benchmark::State& state) {
  run_on_addon(state, [](const syntax::SyntaxTree& t, const ClassNameSet& known) {
    benchmark::DoNotOptimize(engine::annotations::scan_workspace_funcall_self_fields(t, 0, known, true, {}, {}, 0));
  });
}
BENCHMARK(BM_FuncallSelfFields)->Apply(repeated);

void BM_BareSelfFields(benchmark::State& state) {
  run_on_addon(state, [](const syntax::SyntaxTree& t, const ClassNameSet& known) {
    benchmark::DoNotOptimize(engine::annotations::scan_workspace_bare_self_fields(t, 0, known, true, {}));
  });
}
BENCHMARK(BM_BareSelfFields)->Apply(repeated);

void BM_FunctionLocals(benchmark::State& state) {
  // This scan works without the class names, so the second parameter is left unnamed; it stays
  // because run_on_addon passes both arguments.
  run_on_addon(state, [](const syntax::SyntaxTree& t, const ClassNameSet&) {
    benchmark::DoNotOptimize(engine::annotations::collect_function_locals(t, 0));
  });
}
BENCHMARK(BM_FunctionLocals)->Apply(repeated);

void BM_BlockAnnotationsOfFlattenedChunk(benchmark::State& state) {
  run_on_addon(state, [](const syntax::SyntaxTree& t, const ClassNameSet&) {
    std::vector<syntax::Statement> statements;
    // Flattening is part of each pass, so its time and the growth of the vector are included in
    // the figures.
    engine::annotations::flatten_block_statements(statements, t.root());
    benchmark::DoNotOptimize(engine::annotations::scan_block_annotations(statements));
  });
}
BENCHMARK(BM_BlockAnnotationsOfFlattenedChunk)->Apply(repeated);

// Scaling: the argument is the size of the input; doubling it should at most double the time.

// A one-line file whose every statement asks for the class comment on its line.
std::string one_line_source(std::size_t bytes) {
  std::string s = "local Foo = {} ";
  // The length is tested before each round, so the text reaches at least the requested size and
  // exceeds it by less than one round.
  for (std::size_t n = 0; s.size() < bytes; ++n) {
    std::string i = std::to_string(n);
    // Each round adds a method, a local table and a global assigned from it. The running number
    // keeps the names distinct, and no line break is written, so everything stays on the line of
    // `local Foo`.
    s += "function Foo:m" + i + "() local a = CreateFrame('F') self.v" + i + " = a self.c" + i +
         " = CreateFrame('x') end local t" + i + " = {} G" + i + " = t" + i + " ";
  }
  return s;
}

void BM_OneLineFile(benchmark::State& state) {
  const syntax::SyntaxTree t = syntax::parser::parse(one_line_source(static_cast<std::size_t>(state.range(0))));
  // The one class whose methods the generated text defines.
  const ClassNameSet known{"Foo"};
  for (auto _ : state) {
    // A new list for each pass, since flattening fills a vector handed to it.
    std::vector<syntax::Statement> statements;
    engine::annotations::flatten_block_statements(statements, t.root());
    benchmark::DoNotOptimize(engine::annotations::scan_block_annotations(statements));
    benchmark::DoNotOptimize(engine::annotations::scan_workspace_bare_self_fields(t, 0, known, false, {}));
    benchmark::DoNotOptimize(engine::annotations::collect_function_locals(t, 0));
  }
  // With throughput reported, linear scaling shows as the same rate for both sizes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.source().size()));
}
// The sizes are 512 KiB and 1 MiB, so the second run handles twice the input of the first.
BENCHMARK(BM_OneLineFile)->Arg(1 << 19)->Arg(1 << 20)->Apply(repeated);

// The bare self-field scan and the function locals of a source whose methods belong to Foo.
void scan_method_of_foo(benchmark::State& state, const std::string& source) {
  // Parsed once before the loop; even for deep nesting, the time is that of the two scans alone.
  const syntax::SyntaxTree t = syntax::parser::parse(source);
  const ClassNameSet known{"Foo"};
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine::annotations::scan_workspace_bare_self_fields(t, 0, known, false, {}));
    benchmark::DoNotOptimize(engine::annotations::collect_function_locals(t, 0));
  }
}

// Nested `if` blocks in a method, each assigning a field and binding an instance.
void BM_NestedIfs(benchmark::State& state) {
  std::string s = "function Foo:m()\n";
  const auto depth = static_cast<int>(state.range(0));
  // Each level opens inside the one before and declares its own `o`, which hides the outer one.
  // The fields are f0, f1 and so on, so none repeats.
  for (int i = 0; i < depth; ++i) s += "if c then local o = setmetatable({}, Foo) self.f" + std::to_string(i) + " = 1\n";
  // One `end` for each `if`; the line after the loop closes the method. A depth of 2000 needs 2001
  // in all.
  for (int i = 0; i < depth; ++i) s += "end\n";
  s += "end\n";
  scan_method_of_foo(state, s);
}
BENCHMARK(BM_NestedIfs)->Arg(2000)->Arg(4000)->Apply(repeated);

// Locals in one function, each holding a call result that later lines use.
void BM_ManyLocals(benchmark::State& state) {
  std::string s = "function Foo:m()\n";
  const auto count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    std::string v = "v" + std::to_string(i);
    // Every local is used right after its declaration, so for i = 0 the field `v0` gets its value
    // from the local `v0`. All locals share one function body, so the number of names in scope
    // grows to `count`.
    s += "  local " + v + " = CreateFrame('F')\n  self." + v + " = " + v + "\n";
  }
  s += "end\n";
  scan_method_of_foo(state, s);
}
// Twice the locals should take at most twice the time; a scan that searched all earlier locals one
// by one for each use would take about four times as long.
BENCHMARK(BM_ManyLocals)->Arg(10000)->Arg(20000)->Apply(repeated);

}  // namespace

BENCHMARK_MAIN();
