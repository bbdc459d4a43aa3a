// Fact starts from the change journal: the keys a statement adds to its scope, checked
// against full copies of the scope's keys on generated files, and the journal's own cases.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "narrowing_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using model::FactKey;
using model::FactStartWindow;
using model::FactTarget;
using model::ScopeFactKind;
using model::ScopeFacts;

// Flow facts of every kind on locals and paths: guards, type tests, early exits,
// reassignments and nested blocks.
class GuardFileGenerator {
 public:
  explicit GuardFileGenerator(std::uint32_t seed) : random_(seed) {}

  std::string file(int statements) {
    std::string s = "local a, b, n = {}, {}, nil\nlocal function g() return nil end\n";
    for (int i = 0; i < statements; ++i) s += statement(0) + "\n";
    return s;
  }

 private:
  std::uint32_t pick(std::uint32_t n) { return static_cast<std::uint32_t>(random_() % n); }
  std::string name() {
    static const char* const names[] = {"a", "b", "n", "a.x", "b.y.z", "a.x.y"};
    return names[pick(6)];
  }
  std::string local() {
    static const char* const names[] = {"a", "b", "n"};
    return names[pick(3)];
  }
  std::string condition() {
    switch (pick(6)) {
      case 0: return name();
      case 1: return "not " + name();
      case 2: return "type(" + local() + ") == \"string\"";
      case 3: return "type(" + local() + ") ~= \"table\"";
      case 4: return name() + " ~= nil";
      default: return name() + " and " + name();
    }
  }
  std::string block(int depth) {
    std::string s;
    const std::uint32_t n = 1 + pick(3);
    for (std::uint32_t i = 0; i < n; ++i) s += statement(depth + 1) + "\n";
    return s;
  }
  std::string statement(int depth) {
    switch (pick(depth < 2 ? 11 : 7)) {
      case 0: return "assert(" + condition() + ")";
      case 1: return "if " + condition() + " then return end";
      case 2: return local() + " = g()";
      case 3: return local() + " = " + local() + " or {}";
      case 4: return name() + " = " + std::to_string(pick(9));
      case 5: return "local c = " + name();
      case 6: return "if not " + local() + " then " + local() + " = {} end";
      case 7: return "if " + condition() + " then\n" + block(depth) + "end";
      case 8: return "if " + condition() + " then\n" + block(depth) + "else\n" + block(depth) + "end";
      case 9: return "while " + condition() + " do\n" + block(depth) + "end";
      default: return "for i = 1, 3 do\n" + block(depth) + "end";
    }
  }

  std::mt19937 random_;
};

struct VerifyWindows {
  VerifyWindows() { FactStartWindow::verify_against_copies = true; }
  ~VerifyWindows() { FactStartWindow::verify_against_copies = false; }
};

TEST(FactStartWindow, JournalAgreesWithCopiesOfTheScopesKeys) {
  VerifyWindows verify;
  std::size_t starts = 0;
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    const std::string text = GuardFileGenerator(seed).file(14);
    SCOPED_TRACE(text);
    // A disagreement throws out of the build.
    const NarrowBuilt built = build_narrowed(text);
    for (const auto& [scope, map] : built.ctx.facts.fact_starts) starts += map.size();
  }
  // The files do give facts that start inside a scope.
  EXPECT_GT(starts, 0u);
}

TEST(FactStartWindow, OnlyKeysAbsentAtTheStartAndPresentAtTheEndStart) {
  const ScopeIndex scope(0);
  const FactTarget kept = FactTarget::symbol(SymbolIndex(1));
  const FactTarget readded = FactTarget::symbol(SymbolIndex(2));
  const FactTarget transient = FactTarget::path(SymbolIndex(3), {"x"});
  const FactTarget fresh = FactTarget::path(SymbolIndex(3), {"y"});
  ScopeFacts facts;
  facts.non_nil[scope].insert(kept);
  facts.truthy[scope].insert(readded);
  {
    FactStartWindow outer(facts, scope);
    {
      FactStartWindow inner(facts, scope);
      facts.truthy[scope].erase(readded);
      facts.truthy[scope].insert(readded);
      facts.non_nil[scope].insert(transient);
      facts.non_nil[scope].erase(transient);
      // A temporary container is logged too; its end keeps its address from counting.
      { model::FlagFacts scratch; scratch.insert(fresh); }
      facts.narrowed_types[scope].insert_or_assign(fresh, core::ValueType::string());
      facts.falsy[scope].insert(SymbolIndex(4));
      inner.close(10);
    }
    facts.non_nil[scope].insert(kept);
    outer.close(20);
  }
  const auto& starts = facts.fact_starts[scope];
  EXPECT_EQ(starts.size(), 2u);
  // The inner window's keys are new to the outer one as well, which ends later.
  EXPECT_EQ(starts.at(FactKey{ScopeFactKind::NarrowedType, fresh}), 20u);
  EXPECT_EQ(starts.at(FactKey{ScopeFactKind::Falsy, FactTarget::symbol(SymbolIndex(4))}), 20u);
}

// Short windows compare keys in the journal, long ones copy them into a map: both give
// the keys absent when the window opened and present when it closed.
TEST(FactStartWindow, ShortAndLongWindowsStartTheSameKeys) {
  for (const std::uint64_t targets : {2u, 5u, 12u, 40u}) {
    SCOPED_TRACE(targets);
    const ScopeIndex scope(0);
    ScopeFacts facts;
    auto target = [](std::uint64_t i) {
      return i % 2 == 0 ? FactTarget::symbol(SymbolIndex(i)) : FactTarget::path(SymbolIndex(i), {"f"});
    };
    // Every third target is there before; every fourth ends the window removed.
    for (std::uint64_t i = 0; i < targets; i += 3) facts.non_nil[scope].insert(target(i));
    std::size_t expected = 0;
    {
      FactStartWindow window(facts, scope);
      for (std::uint64_t i = 0; i < targets; ++i) {
        facts.non_nil[scope].erase(target(i));
        facts.non_nil[scope].insert(target(i));
        if (i % 4 == 1) facts.non_nil[scope].erase(target(i));
        expected += i % 3 != 0 && i % 4 != 1;
      }
      window.close(7);
    }
    const auto& starts = facts.fact_starts[scope];
    EXPECT_EQ(starts.size(), expected);
    for (std::uint64_t i = 0; i < targets; ++i)
      EXPECT_EQ(starts.contains(FactKey{ScopeFactKind::NonNil, target(i)}), i % 3 != 0 && i % 4 != 1) << i;
  }
}

TEST(FactStartWindow, AWindowLeftByAnExceptionRecordsNothingAndStopsTheJournal) {
  const ScopeIndex scope(0);
  ScopeFacts facts;
  try {
    FactStartWindow window(facts, scope);
    facts.non_nil[scope].insert(FactTarget::symbol(SymbolIndex(1)));
    throw std::runtime_error("broken");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(facts.fact_starts.empty());
  EXPECT_EQ(model::active_fact_journal(), nullptr);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
