// The three condition walks over names, connectives and nil comparisons, through the
// real IR build; a `B()` call marks the scope whose facts a case reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/narrowing/condition_walks.hpp"
#include "fact_view.hpp"
#include "narrowing_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;

// What a case expects of one name in the marked scope.
enum class Fact { None, Truthy, Falsy, NonNil, Nil };

// One row is one snippet, one name and the single fact expected of it, so a condition that says
// something about two names takes two rows.
struct Case {
  const char* source;
  const char* name;
  Fact fact;
};

// Several stores are reduced to one answer, and the order of the questions decides it. A truthy
// name is also expected to be non-nil, so truthy is asked first; otherwise such a name would be
// reported as merely NonNil.
Fact fact_of(const NarrowBuilt& b, const char* name) {
  const ScopeIndex scope = b.scope_at("B()");
  const std::optional<SymbolIndex> s = b.symbol(name, scope);
  // A name that does not resolve in the marked scope reads as None, the same answer as a name
  // without facts.
  if (!s) return Fact::None;
  const ScopeFacts& f = b.ctx.facts;
  const bool non_nil = holds(f.non_nil, scope, sym(*s));
  // Truthy without the matching non-nil fact is reported as None, so a row expecting Truthy fails
  // unless both stores were filled.
  if (holds(f.truthy, scope, sym(*s))) return non_nil ? Fact::Truthy : Fact::None;
  if (holds(f.falsy, scope, *s)) return Fact::Falsy;
  // Nil has no store of its own here; it is a type fact whose type is nil.
  if (entry(f.type_facts, scope, *s) == ValueType::nil()) return Fact::Nil;
  return non_nil ? Fact::NonNil : Fact::None;
}

const char* text(Fact f) {
  switch (f) {
    case Fact::None: return "none";
    case Fact::Truthy: return "truthy";
    case Fact::Falsy: return "falsy";
    case Fact::NonNil: return "non-nil";
    case Fact::Nil: return "nil";
  }
  // Reached only by a value that is none of the enumerators. Without a default label, a compiler
  // can still warn when a new enumerator is left out above.
  return "?";
}

// The facts are compared as words so that a failure prints "truthy" or "nil" next to the snippet
// and the name.
void check(const Case& k) {
  const NarrowBuilt b = build_narrowed(k.source);
  EXPECT_STREQ(text(fact_of(b, k.name)), text(k.fact)) << k.source << "\nname: " << k.name;
}

constexpr const char* kLocals = "local x, y, a, b = f()\n";

std::string with_locals(const char* body) { return std::string(kLocals) + body; }

// The walk carries the wanted truth value down the condition. A true `and` passes it to both
// sides, a false `or` does the same, and `not` turns it round. A false `and` or a true `or` cannot
// tell which side was responsible, so `not (a and b)` and `a or b` give None. Names inside
// arithmetic, concatenation or unary minus get nothing either.
TEST(ConditionWalks, BranchFacts) {
  const Case cases[] = {
      {"if x then B()\nend", "x", Fact::Truthy},
      {"if not x then B()\nend", "x", Fact::Falsy},
      {"if not not x then B()\nend", "x", Fact::Truthy},
      {"if (x) then B()\nend", "x", Fact::Truthy},
      {"if a and b then B()\nend", "a", Fact::Truthy},
      {"if a and b then B()\nend", "b", Fact::Truthy},
      {"if a and (b and x) then B()\nend", "x", Fact::Truthy},
      {"if not (a and b) then B()\nend", "a", Fact::None},
      {"if not (a and b) then B()\nend", "b", Fact::None},
      {"if not (a or b) then B()\nend", "a", Fact::Falsy},
      {"if not (a or b) then B()\nend", "b", Fact::Falsy},
      {"if a or b then B()\nend", "a", Fact::None},
      {"if a then else B()\nend", "a", Fact::Falsy},
      {"if a then elseif b then B()\nend", "a", Fact::Falsy},
      {"if a then elseif b then B()\nend", "b", Fact::Truthy},
      {"if a then elseif b then else B()\nend", "b", Fact::Falsy},
      {"while x do B()\nend", "x", Fact::Truthy},
      {"if x + 1 then B()\nend", "x", Fact::None},
      {"if x .. y then B()\nend", "x", Fact::None},
      {"if -x then B()\nend", "x", Fact::None},
      {"if x ~= nil then B()\nend", "x", Fact::NonNil},
      {"if nil ~= x then B()\nend", "x", Fact::NonNil},
      {"if not (x == nil) then B()\nend", "x", Fact::NonNil},
      {"if x == nil then B()\nend", "x", Fact::Nil},
      {"if x == nil then else B()\nend", "x", Fact::NonNil},
      {"if x ~= nil then else B()\nend", "x", Fact::Nil},
      {"if a and x ~= nil then B()\nend", "x", Fact::NonNil},
      {"if x == nil or y then B()\nend", "x", Fact::None},
      {"if x == nil or y then else B()\nend", "x", Fact::NonNil},
      {"if x == nil or y then else B()\nend", "y", Fact::Falsy},
  };
  // The string made by `with_locals` is a temporary that lives until this full statement ends, so
  // the pointer taken from it stays valid throughout `check`. Storing the Case in a variable first
  // would leave it dangling.
  for (const Case& k : cases) check(Case{with_locals(k.source).c_str(), k.name, k.fact});
}

// Code after an assert gains truthy and non-nil facts only. `assert(not x)` and `assert(x == nil)`
// leave x without a fact, although the same conditions in an `if` branch give Falsy and Nil.
TEST(ConditionWalks, FactsAfterAssert) {
  const Case cases[] = {
      {"assert(x) B()\n", "x", Fact::Truthy},
      {"assert((x)) B()\n", "x", Fact::Truthy},
      {"assert(not x) B()\n", "x", Fact::None},
      {"assert(a or b) B()\n", "a", Fact::None},
      {"assert(a and b) B()\n", "b", Fact::Truthy},
      {"assert(x ~= nil) B()\n", "x", Fact::NonNil},
      {"assert(x == nil) B()\n", "x", Fact::None},
      {"assert(a and x ~= nil, 'msg') B()\n", "x", Fact::NonNil},
  };
  for (const Case& k : cases) check(Case{with_locals(k.source).c_str(), k.name, k.fact});
}

// Past the `if`, its condition is known to be false. `a or b` false makes both names falsy, while
// `a and b` false leaves both open. Parentheses matter in one place: `not x` gives Truthy
// afterwards, but `not (x)` gives None.
TEST(ConditionWalks, FactsAfterAnExitingIf) {
  const Case cases[] = {
      {"if not x then return end B()\n", "x", Fact::Truthy},
      {"if x then return end B()\n", "x", Fact::Falsy},
      {"if (x) then return end B()\n", "x", Fact::Falsy},
      {"if a or b then return end B()\n", "a", Fact::Falsy},
      {"if a or b then return end B()\n", "b", Fact::Falsy},
      {"if a and b then return end B()\n", "a", Fact::None},
      {"if not (x) then return end B()\n", "x", Fact::None},
      {"if x == nil then return end B()\n", "x", Fact::NonNil},
      {"if nil == x then return end B()\n", "x", Fact::NonNil},
      {"if x ~= nil then return end B()\n", "x", Fact::None},
  };
  for (const Case& k : cases) {
    // The locals and the `if` sit inside a function body, so the `return` leaves g and the marked
    // scope is that body.
    const std::string source = "local function g()\n" + with_locals(k.source) + "end\n";
    check(Case{source.c_str(), k.name, k.fact});
  }
}

// Facts that hold for the rest of a scope also append a version to the symbol, and its kind shows
// what was proved: a passed assert wraps the value in a truthy view, a nil check that exits in a
// non-nil view.
TEST(ConditionWalks, AfterFactsAddVersions) {
  const NarrowBuilt truthy = build_narrowed(with_locals("assert(x)\n"));
  const SymbolIndex x = *truthy.symbol("x", truthy.scope_at("assert"));
  const Expr* view = last_version_expr(truthy.ctx, x);
  ASSERT_NE(view, nullptr);
  EXPECT_NE(view->as<Expr::TruthyView>(), nullptr);

  const NarrowBuilt non_nil =
      build_narrowed("local function g()\n" + with_locals("if x == nil then return end\nend\n"));
  const SymbolIndex x2 = *non_nil.symbol("x", non_nil.scope_at("if x"));
  const Expr* after = last_version_expr(non_nil.ctx, x2);
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after->as<Expr::NonNilView>(), nullptr);
}

TEST(ConditionWalks, UndeclaredNamesAndComputedKeysGiveNothing) {
  // The comment `--C` serves as the marker in a branch that has no statement to look for. One
  // condition uses a name that is never declared, the other a key computed by a call.
  const NarrowBuilt b = build_narrowed("local t = {}\nif undeclared_name then B()\nend\nif t[f()] then --C\nend\n");
  const ScopeFacts& f = b.ctx.facts;
  for (const char* marker : {"B()", "--C"}) {
    const ScopeIndex scope = b.scope_at(marker);
    // `at` is evaluated only after `contains` has succeeded, and an entry that exists but is empty
    // is accepted.
    EXPECT_FALSE(f.truthy.contains(scope) && !f.truthy.at(scope).empty()) << marker;
    EXPECT_FALSE(f.non_nil.contains(scope) && !f.non_nil.at(scope).empty()) << marker;
  }
}

TEST(ConditionWalks, DeepNestingDoesNotExhaustTheStack) {
  // A walk that recursed once per level would need tens of thousands of stack frames here. Getting
  // back from the build at all is the main point of the test.
  constexpr int kDepth = 20000;
  std::string condition;
  for (int i = 0; i < kDepth; ++i) condition += "not (";
  condition += "x";
  for (int i = 0; i < kDepth; ++i) condition += ")";
  // An even number of `not`s: x is truthy wherever the parser keeps the condition.
  const NarrowBuilt b = build_narrowed("local x = f()\nif " + condition + " then B()\nend\n");
  const Fact fact = fact_of(b, "x");
  EXPECT_TRUE(fact == Fact::Truthy || fact == Fact::None) << text(fact);
}

// The walk over one condition of a built file, into a fresh branch scope.
ScopeIndex walk_into_new_scope(NarrowBuilt& b, std::string_view condition_text, bool polarity) {
  // The caller's build already ran its own walk, so the condition is walked again into a new child
  // of the root scope, which keeps the facts under test apart from those of the build.
  const ScopeIndex root = b.scope_at("local");
  const ScopeIndex branch = b.ctx.open_scope(root, false);
  const std::optional<syntax::AstExpr> condition = expression(*b.tree, condition_text);
  // The ASSERT macros return from the function without a value and so cannot be used in one that
  // returns a scope. The failure is noted here and the walk skipped, which leaves the branch
  // empty.
  EXPECT_TRUE(condition) << condition_text;
  if (condition) narrowing::record_condition_facts(b.ctx, *condition, root, branch, polarity);
  return branch;
}

// The members of a group are nil together or present together. So one member proved non-nil proves
// them all, and so does `a ~= b`, since two nils would be equal. `a == b` holds in either state,
// `a ~= a` relates no two members, and d is outside the group.
TEST(ConditionWalks, CorrelatedPairsMakeTheGroupPresent) {
  struct Case {
    const char* condition;
    bool polarity;
    std::vector<const char*> present;
  };
  const Case cases[] = {
      {"a ~= nil", true, {"a", "b", "c"}},
      {"a == nil", false, {"a", "b", "c"}},
      {"a ~= b", true, {"a", "b", "c"}},
      {"b ~= a", true, {"a", "b", "c"}},
      {"a == b", false, {"a", "b", "c"}},
      {"a == b", true, {}},
      {"a ~= a", true, {}},
      {"a ~= d", true, {}},
  };
  for (const Case& k : cases) {
    // All the conditions are joined in one `if` so that each can be looked up by its text in the
    // same source.
    NarrowBuilt b = build_narrowed("local a, b, c, d = f()\nif a ~= nil or a == nil or a ~= b or b ~= a or a == b "
                                   "or a ~= a or a ~= d then end\n");
    const ScopeIndex root = b.scope_at("local");
    const auto s = [&](const char* name) { return *b.symbol(name, root); };
    // The group is set by hand after the build has finished, so only the walk below can make use
    // of it.
    b.ctx.ir_state.correlated_groups = {{s("a"), s("b"), s("c")}};
    const ScopeIndex branch = walk_into_new_scope(b, k.condition, k.polarity);
    for (const char* name : {"a", "b", "c", "d"}) {
      // Wrapping the name in a string_view makes the search compare characters; two plain `const
      // char*` would be compared by address.
      const bool expected = std::find(k.present.begin(), k.present.end(), std::string_view(name)) != k.present.end();
      EXPECT_EQ(holds(b.ctx.facts.non_nil, branch, sym(s(name))), expected) << k.condition << " " << name;
    }
    if (!k.present.empty()) {
      // No condition mentions c, so a non-nil view on it can have come only through the group. Its
      // scope must be the branch, or the narrowing would leak outside it.
      const Expr* view = last_version_expr(b.ctx, s("c"));
      ASSERT_NE(view, nullptr) << k.condition;
      EXPECT_NE(view->as<Expr::NonNilView>(), nullptr) << k.condition;
      EXPECT_EQ(b.ctx.symbol(s("c")).versions.back().scope, branch) << k.condition;
    }
  }
}

// Called directly on a nil comparison, `record_comparison_facts` must leave both the fact store
// and the expression list as they were.
TEST(ConditionWalks, ComparisonRowRecordsNothingTwice) {
  NarrowBuilt b = build_narrowed("local x = f()\nif x == nil then end\n");
  const ScopeIndex root = b.scope_at("local");
  const std::optional<syntax::AstExpr> condition = expression(*b.tree, "x == nil");
  ASSERT_TRUE(condition);
  // A full copy of the facts is compared afterwards, so a change to another name or another store
  // would show up too.
  const ScopeFacts before = b.ctx.facts;
  // The count of expressions catches a view that was pushed without a fact to go with it.
  const std::size_t exprs = b.ctx.exprs.size();
  narrowing::record_comparison_facts(b.ctx, *condition, root, root, false);
  EXPECT_EQ(b.ctx.facts, before);
  EXPECT_EQ(b.ctx.exprs.size(), exprs);
}

// For `x == nil or not y` to be false, both sides must be false: x is not nil, and y is truthy.
// The facts go straight into the scope passed in, as they would after an `if` that exits.
TEST(ConditionWalks, FalseConditionRowIsTheExitWalk) {
  NarrowBuilt b = build_narrowed("local x, y = f()\nif x == nil or not y then end\n");
  const ScopeIndex root = b.scope_at("local");
  const std::optional<syntax::AstExpr> condition = expression(*b.tree, "x == nil or not y");
  ASSERT_TRUE(condition);
  narrowing::record_false_condition_facts(b.ctx, *condition, root);
  EXPECT_TRUE(holds(b.ctx.facts.non_nil, root, sym(*b.symbol("x", root))));
  EXPECT_TRUE(holds(b.ctx.facts.truthy, root, sym(*b.symbol("y", root))));
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
