// The diagnostic rules over finished analyses: the runner per 1,000 syntax nodes of a
// generated file dense with annotations, classes, fields, loops and calls; each rule on its
// own; the runner's share of the per-file pipeline; adversarial inputs at n and 2n.
#include <benchmark/benchmark.h>

#include <time.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/diagnostics/rule_tables.hpp"
#include "engine/diagnostics/run_diagnostics.hpp"
#include "syntax/parser.hpp"

namespace {

using namespace orvane::engine;

// Thread CPU time: other work on a shared machine does not count in the figures.
struct Clock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<Clock>;
  static constexpr bool is_steady = true;
  // Readings count only the CPU time of the calling thread, so a difference is meaningful only
  // when both readings come from the same thread, and work handed to other threads would not show
  // in it.
  static time_point now() noexcept {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Seconds and nanoseconds fold into one count: 2 s and 5 ns become 2,000,000,005. The cast to
    // the 64-bit rep comes before the multiplication, so the product is formed in that type.
    return time_point(duration(static_cast<rep>(t.tv_sec) * 1'000'000'000 + t.tv_nsec));
  }
};

// Keeps the syntax tree beside the analysis made from it, because the runner takes both. Members
// are destroyed in reverse order, so the analysis goes before this handle on the tree.
struct Analysed {
  std::shared_ptr<const orvane::syntax::SyntaxTree> tree;
  analysis::FileAnalysis file;
};

Analysed analyse(const std::string& text) {
  auto tree = std::make_shared<const orvane::syntax::SyntaxTree>(orvane::syntax::parser::parse(text));
  // The file is analysed with an empty set of pre-resolved globals, so the figures depend on the
  // generated text alone. The tree handle is passed as a copy here and moved into the result only
  // afterwards.
  analysis::FileAnalysis file = analysis::pipeline::analyze_file(
      tree, std::make_shared<const analysis::PreResolvedGlobals>(analysis::PreResolvedGlobals::empty()), {});
  return Analysed{std::move(tree), std::move(file)};
}

// One unit of the dense file: a class with fields and a method, a loop, calls, a table
// literal, guarded and unguarded reads.
std::string dense_unit(int i) {
  // The unit's number goes into each top-level name, so units never redefine each other: unit 3
  // declares Unit3, u3 and t3.
  const std::string n = std::to_string(i);
  const std::string c = "Unit" + n;
  std::string s;
  s += "---@class " + c + "\n---@field hp number\n---@field name string?\n---@field tags string[]\nlocal " + c + " = {}\n";
  s += "---@param amount number\n---@param who string?\n---@return number\nfunction " + c + ":heal(amount, who)\n";
  s += "  for i = 1, amount do self.hp = self.hp + i end\n";
  s += "  if who and self.name == who then return 0 end\n";
  s += "  local list = self.tags\n  for _, tag in ipairs(list) do print(tag:upper()) end\n";
  s += "  return self.hp\nend\n";
  s += "---@type " + c + "\nlocal u" + n + " = { hp = 1, name = \"x\", tags = {} }\n";
  s += "u" + n + ":heal(5, \"a\")\nu" + n + ".hp = u" + n + ".hp * 2\n";
  s += "local t" + n + " = { a = 1, b = \"x\", [1] = true }\n";
  s += "while t" + n + ".a < 10 do t" + n + ".a = t" + n + ".a + 1 end\n";
  // The literal above has no field c, so this condition mixes a read of a present key with one of
  // an absent key.
  s += "if t" + n + ".b ~= nil and not t" + n + ".c then print(t" + n + ".b, #t" + n + ") end\n";
  return s;
}

std::string dense_file(int units) {
  std::string s;
  for (int i = 0; i < units; ++i) s += dense_unit(i);
  return s;
}

std::size_t node_count(const orvane::syntax::SyntaxTree& tree) { return tree.nodes().size(); }

// Runs the production runner on a prepared analysis.
// Sets `us_per_1000_nodes` from the loop's own clock.
void per_1000_nodes(benchmark::State& state, Clock::duration spent, std::size_t nodes) {
  // Worked through: 2,000,000 us over 100 iterations is 20,000 us a run; with 50,000 nodes that is
  // divided by 50, giving 400 us per 1,000 nodes. Call it after the loop, when the iteration count
  // is final, and with a nonzero node count.
  const double us = std::chrono::duration<double, std::micro>(spent).count();
  state.counters["us_per_1000_nodes"] =
      us / static_cast<double>(state.iterations()) / (static_cast<double>(nodes) / 1000.0);
}

// Runs the production runner on a prepared analysis.
void run_on(benchmark::State& state, const Analysed& a) {
  std::size_t found = 0;
  // The analysis is finished before this reading, so neither parsing nor analysis enters the
  // figure.
  const auto start = Clock::now();
  for (auto _ : state) {
    found = diagnostics::run_diagnostics(a.file, *a.tree).size();
    benchmark::DoNotOptimize(found);
  }
  per_1000_nodes(state, Clock::now() - start, node_count(*a.tree));
  state.counters["nodes"] = static_cast<double>(node_count(*a.tree));
  state.counters["diagnostics"] = static_cast<double>(found);
}

// The two sizes differ by a factor of four, while the counter is per 1,000 nodes: a cost linear in
// file size gives about the same value for both, and a rising value shows faster growth.
void BM_RunnerPer1000Nodes(benchmark::State& state) {
  const Analysed a = analyse(dense_file(static_cast<int>(state.range(0))));
  run_on(state, a);
}
BENCHMARK(BM_RunnerPer1000Nodes)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// Parse, analysis and rules of one file, each timed; `rules_share` is the rules' part.
void BM_PipelineShare(benchmark::State& state) {
  const std::string text = dense_file(static_cast<int>(state.range(0)));
  double parse_s = 0;
  double analysis_s = 0;
  double rules_s = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // The tree is parsed again on each pass, so the three stages are measured equally often and
    // their sums can be compared.
    auto tree = std::make_shared<const orvane::syntax::SyntaxTree>(orvane::syntax::parser::parse(text));
    const auto t1 = Clock::now();
    analysis::FileAnalysis file = analysis::pipeline::analyze_file(
        tree, std::make_shared<const analysis::PreResolvedGlobals>(analysis::PreResolvedGlobals::empty()), {});
    const auto t2 = Clock::now();
    auto found = diagnostics::run_diagnostics(file, *tree);
    // The last reading comes before the tree, analysis and findings go out of scope, so freeing
    // them counts in none of the three stages, though it does count in the benchmark's own time.
    const auto t3 = Clock::now();
    benchmark::DoNotOptimize(found);
    parse_s += std::chrono::duration<double>(t1 - t0).count();
    analysis_s += std::chrono::duration<double>(t2 - t1).count();
    rules_s += std::chrono::duration<double>(t3 - t2).count();
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["parse_ms"] = parse_s * 1000 / iterations;
  state.counters["analysis_ms"] = analysis_s * 1000 / iterations;
  state.counters["rules_ms"] = rules_s * 1000 / iterations;
  // A fraction from 0 to 1 of the three summed stages: 1 s parsing, 6 s analysis and 3 s rules
  // give 0.3. The iteration count cancels out.
  state.counters["rules_share"] = rules_s / (parse_s + analysis_s + rules_s);
}
BENCHMARK(BM_PipelineShare)->Arg(200)->Unit(benchmark::kMillisecond);

// Each rule alone on the dense file, named by its table and place in it.
// Analysed on first use, so that a filtered run does not pay for it.
const Analysed& dense_analysis() {
  static const Analysed dense = analyse(dense_file(200));
  return dense;
}

void register_rule_benchmarks() {
  // The number passed as `which` selects the table that receives the rule in the lambda below, so
  // it must agree with the list given beside it: 0 for file, 1 for syntax, 2 for type.
  const auto add = [](const char* table, std::span<const diagnostics::RuleAccessor> rules, int which) {
    for (std::size_t i = 0; i < rules.size(); ++i) {
      char name[64];
      // The zero-padded index keeps names in table order when sorted: the eighth file rule is
      // BM_Rule/file/07. Inserting a rule into a list shifts the names of those after it.
      std::snprintf(name, sizeof name, "BM_Rule/%s/%02zu", table, i);
      // The lambda runs after this function has returned, so it captures by value. The span is
      // only a view, which works because the rule lists outlive the registration.
      benchmark::RegisterBenchmark(name, [rules, i, which](benchmark::State& state) {
        const std::span<const diagnostics::RuleAccessor> one = rules.subspan(i, 1);
        diagnostics::RuleTables tables;
        if (which == 0) tables.file_rules = one;
        if (which == 1) tables.syntax_rules = one;
        if (which == 2) tables.type_rules = one;
        // Fetched before the clock starts, so the first rule benchmark to run does not have the
        // shared analysis counted in its time.
        const Analysed& dense = dense_analysis();
        std::size_t found = 0;
        const auto start = Clock::now();
        for (auto _ : state) {
          found = diagnostics::run_diagnostics_with_rules(dense.file, *dense.tree, tables).size();
          benchmark::DoNotOptimize(found);
        }
        per_1000_nodes(state, Clock::now() - start, node_count(*dense.tree));
        state.counters["diagnostics"] = static_cast<double>(found);
      })->Unit(benchmark::kMicrosecond);
    }
  };
  add("file", diagnostics::FILE_RULES, 0);
  add("syntax", diagnostics::SYNTAX_RULES, 1);
  add("type", diagnostics::TYPE_RULES, 2);
}

// Adversarial inputs: each generator takes n; the benchmarks run n and 2n.
std::string scopes_and_reads(int scopes) {
  std::string s = "local g = 1\n";
  for (int i = 0; i < scopes; ++i) {
    const std::string n = std::to_string(i);
    // Five reads of the scope's own local alternate with five of the shared `g`. At 10,000 scopes
    // `g` gathers 50,000 reads, while no other local has more than five.
    s += "do local a" + n + " = " + n + " print(a" + n + ", g, a" + n + ", g, a" + n + ", g, a" + n + ", g, a" + n +
         ", g) end\n";
  }
  return s;
}

// A single read sits under `depth` identical conditions, which stresses work that grows with the
// number of enclosing guards.
std::string nested_guards(int depth) {
  std::string s = "local a = { b = {} }\n";
  for (int i = 0; i < depth; ++i) s += "if a.b then\n";
  s += "print(a.b)\n";
  for (int i = 0; i < depth; ++i) s += "end\n";
  return s;
}

std::string one_line(int kilobytes) {
  std::string s = "local x = 0;";
  // The size is checked before each append, so the text passes the target by less than one
  // appended piece. No newline is ever added, so column offsets grow to the whole length of the
  // text.
  for (int i = 0; s.size() < static_cast<std::size_t>(kilobytes) * 1024; ++i)
    s += " x = x + " + std::to_string(i) + "; print(x);";
  return s;
}

std::string meta_classes(int classes) {
  std::string s = "---@meta\n";
  for (int i = 0; i < classes; ++i) {
    const std::string n = std::to_string(i);
    // The classes have no parent. Field `f` is unique to each class, while `g` recurs in all of
    // them.
    s += "---@class Meta" + n + "\n---@field f" + n + " number\n---@field g string\nlocal Meta" + n + " = {}\n";
  }
  return s;
}

// Every class names an undefined parent: one finding per class, each placed on its line.
std::string meta_class_findings(int classes) {
  std::string s = "---@meta\n";
  for (int i = 0; i < classes; ++i) {
    const std::string n = std::to_string(i);
    s += "---@class Meta" + n + " : Missing" + n + "\n---@field f" + n + " number\nlocal Meta" + n + " = {}\n";
  }
  return s;
}

// Nil-keyed table types on class parents, class fields and aliases: one finding per
// declaration, each placed on its own comment line.
std::string nil_key_findings(int classes) {
  std::string s;
  for (int i = 0; i < classes; ++i) {
    const std::string n = std::to_string(i);
    // The nil key is spelled three ways: bare `nil`, the optional `string?`, and the union
    // `nil|string`.
    s += "---@class Keyed" + n + " : table<nil, number>\n---@field f" + n + " table<string?, number>\n---@field g" + n +
         " table<nil, string>\nlocal Keyed" + n + " = {}\n---@alias KeyMap" + n + " table<nil|string, number>\n";
  }
  return s;
}

std::string logic_chain(int terms) {
  std::string s = "local function v(i) return i end\nlocal x = ";
  for (int i = 0; i < terms; ++i) {
    // Odd positions get `and`, even ones `or`, so four terms read v(0) and v(1) or v(2) and v(3).
    // In Lua `and` binds tighter, so the chain becomes a long `or` over pairs.
    if (i > 0) s += (i % 2 == 0) ? " or " : " and ";
    s += "v(" + std::to_string(i) + ")";
  }
  return s + "\n";
}

std::string field_writes(int writes) {
  std::string s = "local t = {}\n";
  // Names wrap at 100, so the table stops growing at f99 while writes continue: 10,000 writes put
  // 100 on each field.
  for (int i = 0; i < writes; ++i) s += "t.f" + std::to_string(i % 100) + " = " + std::to_string(i) + "\n";
  return s;
}

std::string checked_calls(int calls) {
  std::string s = "---@param x number\n---@param y string\nlocal function f(x, y) end\n";
  // Even calls match the annotations; odd ones swap the two argument types, so both arguments
  // mismatch and half the calls have something to report.
  for (int i = 0; i < calls; ++i) s += (i % 2 == 0) ? "f(" + std::to_string(i) + ", \"s\")\n" : "f(\"s\", 1)\n";
  return s;
}

std::string reassigned_conditions(int n) {
  std::string s = "---@type number?\nlocal v = nil\n";
  // One variable is written and tested n times in the same scope, so each condition follows a
  // fresh assignment of a number to an optional type.
  for (int i = 0; i < n; ++i) s += "v = " + std::to_string(i) + "\nif v then print(v) end\n";
  return s;
}

std::string class_hierarchy(int levels) {
  std::string s = "---@class K0\n---@field f0 number\n";
  for (int i = 1; i < levels; ++i)
    s += "---@class K" + std::to_string(i) + " : K" + std::to_string(i - 1) + "\n---@field f" + std::to_string(i) +
         " number\n";
  // Needs at least one level. With 200 levels this is K199, and the 50 literals below supply only
  // f0, the field declared at the far end of the parent chain.
  const std::string last = "K" + std::to_string(levels - 1);
  for (int i = 0; i < 50; ++i) s += "---@type " + last + "\nlocal k" + std::to_string(i) + " = { f0 = 1 }\n";
  return s;
}

std::string wide_unions(int members) {
  std::string s;
  for (int u = 0; u < 4; ++u) {
    s += "---@alias U" + std::to_string(u) + " ";
    // Literals carry the alias number, as in "u0m0" and "u1m0", so the four unions share no
    // member. Each is later returned where a number is declared.
    for (int m = 0; m < members; ++m) s += std::string(m ? "|" : "") + "\"u" + std::to_string(u) + "m" + std::to_string(m) + "\"";
    s += "\n";
  }
  s += "---@param a U0\n---@param b U1\n---@param c U2\n---@param d U3\n---@return number, number, number, number\n";
  s += "local function f(a, b, c, d)\n  return a, b, c, d\nend\n";
  return s;
}

// `n` is the smaller of the two sizes run, in the generator's own unit: kilobytes for one_line,
// members per alias for wide_unions, and so on.
struct Adversarial {
  const char* name;
  std::function<std::string(int)> make;
  int n;
};

void register_adversarial_benchmarks() {
  // Static because the lambdas below hold references to these elements and run only after this
  // function has returned.
  static const std::array<Adversarial, 12> cases = {{
      {"scopes_and_reads", scopes_and_reads, 10000},
      {"nested_guards", nested_guards, 2000},
      {"one_line_kb", one_line, 512},
      {"meta_classes", meta_classes, 5000},
      {"meta_class_findings", meta_class_findings, 2000},
      {"nil_key_findings", nil_key_findings, 2000},
      {"logic_chain", logic_chain, 1000},
      {"field_writes", field_writes, 10000},
      {"checked_calls", checked_calls, 5000},
      {"reassigned_conditions", reassigned_conditions, 1000},
      {"class_hierarchy", class_hierarchy, 200},
      {"wide_unions", wide_unions, 32},
  }};
  for (const Adversarial& c : cases) {
    const std::string name = std::string("BM_Adversarial/") + c.name;
    benchmark::RegisterBenchmark(name.c_str(), [&c](benchmark::State& state) {
      // The text is built and analysed before the timed loop. Comparing the time at n and 2n shows
      // the growth: about double suggests linear cost, about four times suggests quadratic.
      const Analysed a = analyse(c.make(static_cast<int>(state.range(0))));
      run_on(state, a);
    })->Arg(c.n)->Arg(2 * c.n)->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Both registrations must come before RunSpecifiedBenchmarks, which picks from the benchmarks
  // known by then.
  register_rule_benchmarks();
  register_adversarial_benchmarks();
  benchmark::Initialize(&argc, argv);
  // Initialize removes the flags it knows from argv, so whatever is left is an unknown argument
  // and ends the program with status 1 before anything runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
