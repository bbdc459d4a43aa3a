// Names conditions guarantee, pure conjunctions of names, and the block scans.
#include <gtest/gtest.h>

#include "engine/analysis/narrowing/syntax_scans.hpp"
#include "scans_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

// Checks what conditions and blocks establish about names: which names are not nil or truthy once
// a condition has held or failed, which conditions are nothing but names joined by `and`, and
// whether a block assigns a name, leaves, or breaks out of an enclosing loop. The helpers wrap a
// short text in a full snippet, build it and turn symbols back into names. Whether a call returns
// is not decided by the block scan but by a test the caller passes in.
constexpr std::string_view kGuaranteedLocals = "local x, y, a, b, c, t = 1, 2, 3, 4, 5, {}\n";

std::string with_guaranteed_locals(std::string_view condition) {
  return std::string(kGuaranteedLocals) + "if " + std::string(condition) + " then end\n";
}

// "name:kind" per guarantee, kind 0 not nil, 1 truthy.
std::vector<std::string> guaranteed(std::string_view condition, bool polarity) {
  const ScannedCondition s = scan(with_guaranteed_locals(condition));
  std::vector<narrowing::NameGuarantee> out;
  narrowing::collect_guaranteed_names(s.built.ctx, s.condition(), s.scope, polarity, out);
  std::vector<std::string> texts;
  // Entries stay in the order the scan appended them, so the expectations also fix that order.
  for (const auto& g : out) texts.push_back(s.name(g.symbol) + ":" + std::to_string(g.kind));
  return texts;
}

// True polarity means the condition held, false that it failed. A failed `or` means both sides
// failed, so `x == nil or y == nil` makes both names not nil, while `a or b` only shows that both
// are falsy, which is no guarantee. A failed `not x` gives kind 1, but comparisons with nil give
// kind 0, since a value that is not nil may still be false.
TEST(GuaranteedNames, WhatEachPolarityGuarantees) {
  using V = std::vector<std::string>;
  const std::tuple<std::string_view, bool, V> cases[] = {
      {"a and not b", true, V{"a:1"}},
      {"a or b", true, V{}},
      {"a or b", false, V{}},
      {"x == nil or y == nil", false, V{"x:0", "y:0"}},
      {"not (x == nil)", true, V{"x:0"}},
      {"x ~= nil", true, V{"x:0"}},
      {"x ~= nil", false, V{}},
      {"x == nil", false, V{"x:0"}},
      {"nil ~= x", true, V{"x:0"}},
      {"not x", false, V{"x:1"}},
      {"not a or not b", false, V{"a:1", "b:1"}},
      {"(a and b) and c", true, V{"a:1", "b:1", "c:1"}},
      {"a.b", true, V{}},
      {"t[1] ~= nil", true, V{}},
      {"x > 1", true, V{}},
  };
  for (const auto& [condition, polarity, expected] : cases) {
    SCOPED_TRACE(std::string(condition) + (polarity ? " true" : " false"));
    EXPECT_EQ(guaranteed(condition, polarity), expected);
  }
}

// The first list holds the bare names and the second the negated ones. One conjunct of another
// form voids the whole answer: `a and b.c` does not report `a`. Parentheses are accepted around a
// conjunct, as in `(not b)`, but not between `not` and its name.
TEST(ConjunctNames, SetsOfPureConjunctions) {
  using V = std::vector<std::string>;
  const std::tuple<std::string_view, std::optional<std::pair<V, V>>> cases[] = {
      {"a and not b and a", std::pair{V{"a"}, V{"b"}}},
      {"(a) and (not b)", std::pair{V{"a"}, V{"b"}}},
      {"not b", std::pair{V{}, V{"b"}}},
      {"a and b.c", std::nullopt},
      {"a or b", std::nullopt},
      {"not (a)", std::nullopt},
      {"a == nil", std::nullopt},
  };
  for (const auto& [condition, expected] : cases) {
    SCOPED_TRACE(condition);
    const ScannedCondition s = scan(with_guaranteed_locals(condition));
    const std::optional<narrowing::ConjunctNameSets> sets = narrowing::conjunct_name_sets(s.condition(), s.built.ctx, s.scope);
    // This has to stop the case on a mismatch, because `expected` is dereferenced below once
    // `sets` has a value.
    ASSERT_EQ(sets.has_value(), expected.has_value());
    if (!sets) continue;
    EXPECT_EQ(s.names(sets->first), expected->first);
    EXPECT_EQ(s.names(sets->second), expected->second);
  }
}

TEST(ConjunctNames, ListsAreSortedByIdWithoutRepeats) {
  // y is declared after x, so its id is larger; the condition names it first.
  const ScannedCondition s = scan(with_guaranteed_locals("y and x and y"));
  const std::optional<narrowing::ConjunctNameSets> sets = narrowing::conjunct_name_sets(s.condition(), s.built.ctx, s.scope);
  ASSERT_TRUE(sets);
  // The repeated `y` appears once, and x comes before y despite the order in the condition.
  EXPECT_EQ(sets->first, (std::vector<SymbolIndex>{s.symbol("x"), s.symbol("y")}));
}

// The first `if` branch's block of `source`.
bool assigns_or_leaves(std::string_view body, std::string_view name) {
  const ScannedCondition s = scan("local x, c\nif c then " + std::string(body) + " end\n");
  const std::optional<syntax::SyntaxNode> block = s.first_node(syntax::SyntaxKind::IfBranch).block();
  if (!block) throw std::logic_error("no block");
  // No call counts as leaving here, so in the `error('e') x = 2` case it is the assignment that
  // satisfies the branch.
  const narrowing::NoReturnTest never = [](const syntax::SyntaxNode&) { return false; };
  return narrowing::block_assigns_or_leaves(s.built.ctx, *block, name, never);
}

// An `if` counts only when it has an `else` and every branch assigns or leaves; `if c then return
// end` can be passed without doing either. A `local x` declares another variable and `x.y = 1`
// writes a field, so neither assigns `x`. The scan does not look into a `do` block, but it finds
// the name anywhere in a multiple assignment.
TEST(BlockScans, AssignsOrLeaves) {
  const std::pair<std::string_view, bool> cases[] = {
      {"x = {}", true},
      {"local x = {}", false},
      {"if c then return else x = 1 end", true},
      {"if c then return end", false},
      {"do x = 1 end", false},
      {"return", true},
      {"y, x = 1, 2", true},
      {"x.y = 1", false},
      {"if c then x = 1 elseif c then return else error('e') x = 2 end", true},
      {"if c then x = 1 elseif c then c = 1 else return end", false},
  };
  for (const auto& [body, expected] : cases) {
    SCOPED_TRACE(body);
    EXPECT_EQ(assigns_or_leaves(body, "x"), expected);
  }
}

// The block holds nothing but a call, so the answer follows the supplied test: true makes the call
// a way of leaving the block, false makes it an ordinary statement.
TEST(BlockScans, TheCallersNoReturnTestDecidesForCalls) {
  const ScannedCondition s = scan("local c\nif c then fail() end\n");
  const syntax::SyntaxNode block = *s.first_node(syntax::SyntaxKind::IfBranch).block();
  const narrowing::NoReturnTest never = [](const syntax::SyntaxNode&) { return true; };
  const narrowing::NoReturnTest returns = [](const syntax::SyntaxNode&) { return false; };
  EXPECT_TRUE(narrowing::block_assigns_or_leaves(s.built.ctx, block, "x", never));
  EXPECT_FALSE(narrowing::block_assigns_or_leaves(s.built.ctx, block, "x", returns));
}

// A break inside a loop of the scanned body belongs to that loop and is not reported. The scan
// passes through `if` and `do` blocks, and a break inside a function body is reported as well.
TEST(BlockScans, LoopBreaks) {
  const std::pair<std::string_view, bool> cases[] = {
      {"while true do break end", false},
      {"if c then break end", true},
      {"for i = 1, 2 do break end", false},
      {"repeat break until c", false},
      {"local g = function() break end", true},
      {"do if c then break end end", true},
      {"c = 1", false},
  };
  for (const auto& [body, expected] : cases) {
    SCOPED_TRACE(body);
    const ScannedCondition s = scan("local c\n" + std::string(body) + "\n");
    // The root serves as the block, so a break outside every loop in the snippet stands for one
    // that would leave a surrounding loop.
    EXPECT_EQ(narrowing::block_has_loop_break(s.built.tree->root()), expected);
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
