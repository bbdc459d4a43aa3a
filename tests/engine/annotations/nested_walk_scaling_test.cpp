// The nested walk stays linear: many methods assigning `self` fields inside nested `if`s, and
// function bodies nested thousands deep, cost about as many times more as the input grows.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/scan_state.hpp"

namespace orvane::engine::annotations {
namespace {

// This thread's CPU time in seconds: a walk preempted by other test binaries on a loaded
// machine is not charged for the time it waited.
double thread_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The best of `runs` nested walks over the parsed text, the phases before it run untimed, in
// CPU seconds; the walk's record count through `records`.
double nested_best_walk_seconds(const std::string& source, int runs, std::size_t* records) {
  testing::Lua lua(source);
  const GlobalCreators creators;
  double best = 1e9;
  for (int run = 0; run < runs; ++run) {
    ScanState state(lua.tree, lua.root(), std::nullopt, false, creators);
    run_prepass(state);
    run_local_declaration_pass(state);
    run_alias_pass(state);
    run_file_level_facts(state);
    run_top_level_pass(state);
    copy_table_local_members(state);
    build_function_body_locals(state);
    const std::size_t before = state.globals.size();
    const double start = thread_cpu_seconds();
    run_nested_walk(state);
    best = std::min(best, thread_cpu_seconds() - start);
    *records = state.globals.size() - before;
  }
  return best;
}

// Linear work grows `growth` times from n to growth * n; work quadratic in the input would grow
// growth² times. `bound` lies between the two, and it and the best of several runs leave room
// for a loaded machine (a test run shares it with other test binaries). The records are large,
// so a first untimed walk of the larger text readies the heap: otherwise only the smaller one
// might find its memory already mapped.
void expect_nested_walk_linear(const std::function<std::string(int)>& make, int n, int growth, double bound,
                               int runs, std::size_t records_per_unit) {
  std::size_t small_records = 0;
  std::size_t large_records = 0;
  const std::string small_text = make(n);
  const std::string large_text = make(growth * n);
  (void)nested_best_walk_seconds(large_text, 1, &large_records);
  // Alternating the two sizes spreads a burst of load on the machine over both.
  double small = 1e9;
  double large = 1e9;
  for (int run = 0; run < runs; ++run) {
    small = std::min(small, nested_best_walk_seconds(small_text, 1, &small_records));
    large = std::min(large, nested_best_walk_seconds(large_text, 1, &large_records));
  }
  EXPECT_GE(small_records, records_per_unit * static_cast<std::size_t>(n));
  EXPECT_GE(large_records, records_per_unit * static_cast<std::size_t>(growth) * static_cast<std::size_t>(n));
  EXPECT_GT(small_records, 0u);
  ::testing::Test::RecordProperty("ratio", std::to_string(large / small));
#if !defined(__SANITIZE_ADDRESS__)
  // Under the address sanitizer, fresh shadow memory for the larger text's records costs more
  // than the walk itself, so only the release build's times say anything about the walk.
  EXPECT_LT(large / small, bound) << small << "s for " << n << ", " << large << "s for " << growth * n;
#endif
}

TEST(NestedWalkScaling, MethodsAssigningSelfFieldsInNestedIfs) {
  // Each method adds large records, whose memory makes even linear work cost more than twice as
  // much at twice the size on a busy machine: four times the methods, against a bound of 8
  // (linear about 4, quadratic 16), keeps the two apart.
  expect_nested_walk_linear(
      [](int n) {
        std::string s = "local _, NS = ...\n";
        for (int i = 0; i < n; ++i) {
          const std::string k = std::to_string(i);
          s += "function Widget" + k + ":Init(a, b)\n  if a then\n    if b then\n      self.f" + k +
               " = CreateFrame(\"Frame\")\n      self.g = a\n    end\n  end\nend\n";
        }
        return s;
      },
      2500, 4, 8.0, 7, 2);
}

TEST(NestedWalkScaling, DeeplyNestedFunctionBodies) {
  // Twelve chains of bodies nested n / 12 deep (the parser analyses about 500 levels): doubling
  // doubles the depth, so a walk up the ancestors of each statement would show. Every body asks
  // the rules (a call local, a parameter's field, `self` outside methods, a local table) and the
  // innermost one records a field of a method's `self`; few records, so the walk is what is timed.
  expect_nested_walk_linear(
      [](int n) {
        std::string s = "local _, NS = ...\n---@class Foo\nlocal obj = {}\n";
        for (int chain = 0; chain < 12; ++chain) {
          s += "function Widget:Init()\n";
          for (int i = 0; i < n / 12; ++i) {
            s += "function f" + std::to_string(i) +
                 "(p)\nlocal c = New()\np.x = c\nif p then self.v, p.y = 1, 2 end\nlocal t = {}\nt.z = p\n"
                 "p.a = 1 p.b = 1 p.c = 1 p.d = 1 p.e = 1 p.f = 1\n";
          }
          s += "self.deep = c\nfunction obj.deep() end\n";
          for (int i = 0; i < n / 12; ++i) s += "end\n";
          s += "end\n";
        }
        return s;
      },
      // Fifteen runs: each walk takes only milliseconds, so a burst of load can cover nine.
      2400, 2, 3.0, 15, 0);
}

TEST(NestedWalkScaling, AsksPastAClosedRunOfRedeclarations) {
  // A block that redeclares a call local n times, then n members of the outer one after the
  // block: each lookup of the outer local must pass the closed run at once, not link by link.
  expect_nested_walk_linear(
      [](int n) {
        std::string s = "function F()\nlocal x = New()\ndo\n";
        for (int i = 0; i < n; ++i) s += "local x = New()\n";
        s += "end\n";
        for (int i = 0; i < n; ++i) s += "x.f" + std::to_string(i) + " = 1\n";
        return s + "end\n";
      },
      4000, 2, 3.0, 15, 0);
}

}  // namespace
}  // namespace orvane::engine::annotations
