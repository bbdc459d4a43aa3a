// Lowering of binary operators: sites, and the facts of an `and`/`or` left operand
// applied around the right operand and taken back after it.
#include <gtest/gtest.h>

#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/names.hpp"
#include "expr_printer.hpp"
#include "fake_narrowing.hpp"
#include "lowering_fixture.hpp"
#include "symbol_lookup.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using syntax::SyntaxKind;

// Lowers binary expressions with a fake that supplies the facts of the left operand. For `and` and
// `or` these facts are put in force after the left side is lowered, seen by the right side, and
// withdrawn again. A fact about a symbol makes a viewing version before the right operand and a
// restoring one after it, whereas a fact about a path only wraps the reads of that path. The tests
// compare the printed expression, count the versions and check that no fact stays behind at the
// root scope.
LoweringSetup with_fake(std::shared_ptr<FakeNarrowing> fake) { return LoweringSetup{.hooks = std::move(fake)}; }

TEST(LowerBinary, OperatorsAndSites) {
  Lowered l = lower_returned("local a, b return a + b");
  EXPECT_EQ(l.text(), "Bin(Ref(a@0) + Ref(b@0))");
  ASSERT_EQ(l.ctx().binary_op_sites.size(), 1u);
  const BinaryOpSite& site = l.ctx().binary_op_sites[0];
  EXPECT_EQ(site.expr, l.value);
  // Ranges are half-open: `a + b` covers offsets 18 to 23 and the operator 20 to 21.
  EXPECT_EQ((TextRange{site.start, site.end}), (TextRange{18, 23}));
  EXPECT_EQ((TextRange{site.op_start, site.op_end}), (TextRange{20, 21}));
  EXPECT_TRUE(l.ctx().conditional_exprs.empty());

  Lowered compare = lower_returned("local a, b return a == b");
  EXPECT_EQ(compare.ctx().binary_op_sites.size(), 1u);
  // `not` is unary and leaves no site, while a comparison leaves one just as arithmetic does.
  Lowered negation = lower_returned("local a return not a");
  EXPECT_TRUE(negation.ctx().binary_op_sites.empty());
}

TEST(LowerBinary, AndSeesTheLeftOperandTruthyThenTheEarlierVersion) {
  Lowered l = lower_returned("local x return x and x.y", with_fake(std::make_shared<FakeNarrowing>()));
  const SymbolIndex x = root_symbol(l.ctx(), "x");
  // The left operand reads version 0. The right one reads version 1, the view, and is wrapped in
  // Truthy as well because the flag fact is in force at that moment.
  EXPECT_EQ(l.text(), "Bin(Ref(x@0) and Field(Truthy(Ref(x@1)).y))");
  // Version 1 views version 0; version 2 reads version 0 again after the expression.
  EXPECT_EQ(show(l.ctx(), *l.ctx().version(x, 1).source), "Truthy(Ref(x@0))");
  EXPECT_EQ(show(l.ctx(), *l.ctx().version(x, 2).source), "Ref(x@0)");
  // Code after the expression must not see the narrowed x, so the restoring version has to be the
  // visible one.
  EXPECT_EQ(visible_version(l.ctx(), x, ScopeIndex(0)), 2u);
  // The flag facts were taken back.
  EXPECT_FALSE(l.ctx().facts.find_flag_fact(l.ctx().facts.truthy, l.ctx().scopes, x, ScopeIndex(0)));
  EXPECT_FALSE(l.ctx().facts.find_flag_fact(l.ctx().facts.non_nil, l.ctx().scopes, x, ScopeIndex(0)));
  // x.y reads a receiver the left operand guards.
  const ExprId access = l.ctx().expr(l.value).as<Expr::Binary>()->rhs;
  // The read of `x.y` happens only when x is truthy, and the guard is recorded on the access, not
  // on x.
  EXPECT_TRUE(l.ctx().guarded_accesses.contains(access));
}

TEST(LowerBinary, GuardedCalleesAndConditionalEntries) {
  Lowered call = lower_returned("local f return f and f()", with_fake(std::make_shared<FakeNarrowing>()));
  const auto* rhs = call.ctx().expr(call.ctx().expr(call.value).as<Expr::Binary>()->rhs).as<Expr::Call>();
  // The callee is read through this pointer below, so a right side that is not a call has to end
  // the test here.
  ASSERT_NE(rhs, nullptr);
  EXPECT_TRUE(call.ctx().guarded_callees.contains(rhs->callee));

  Lowered alternative = lower_returned("local x return x or 1", with_fake(std::make_shared<FakeNarrowing>()));
  const ExprId one = alternative.ctx().expr(alternative.value).as<Expr::Binary>()->rhs;
  // The literal is evaluated only if x is falsy, so it is conditional; the whole `or` expression
  // is evaluated in any case.
  EXPECT_TRUE(alternative.ctx().conditional_exprs.contains(one));
  EXPECT_FALSE(alternative.ctx().conditional_exprs.contains(alternative.value));
}

TEST(LowerBinary, PathFactsApplyOnlyToTheRightOperand) {
  auto fake = std::make_shared<FakeNarrowing>();
  // The fake's own facts about names are switched off, so that the path fact below is the only one
  // in play.
  fake->name_facts = false;
  fake->and_path_facts = [](const AnalysisContext& ctx, const syntax::AstExpr&) {
    return std::vector<ir::PathFact>{{{"a"}, root_symbol(ctx, "t"), ir::CondFactKind::NonNil, std::nullopt}};
  };
  Lowered l = lower_returned("local t return t.a and t.a.b", with_fake(fake));
  // The left `t.a` prints without a view and the same read on the right with NonNil. The version
  // of t stays 0, since a path fact makes none.
  EXPECT_EQ(l.text(), "Bin(Field(Ref(t@0).a) and Field(NonNil(Field(Ref(t@0).a)).b))");
  // The scope's entry still exists after the expression but holds nothing, so an emptied set
  // counts as no fact.
  EXPECT_TRUE(l.ctx().facts.non_nil.at(ScopeIndex(0)).empty());
  // The access whose receiver is the fact's path is guarded; the path itself is not.
  const ExprId rhs = l.ctx().expr(l.value).as<Expr::Binary>()->rhs;
  EXPECT_TRUE(l.ctx().guarded_accesses.contains(rhs));
}

// Narrowing and guard calls of the left operand add facts of their own.
class CallFacts final : public FakeNarrowing {
 public:
  // Both lists are filled after the parse, because their facts need symbol indices that do not
  // exist earlier.
  ir::FactLists from_arguments;
  ir::FactLists from_guards;
  // The arguments are ignored: the same list is returned for whatever expression is asked about.
  ir::FactLists narrow_call_arguments(AnalysisContext&, const syntax::AstExpr&, ScopeIndex, bool) const override {
    return from_arguments;
  }
  ir::FactLists guard_facts_for_call(AnalysisContext&, const syntax::AstExpr&, ScopeIndex, bool) const override {
    return from_guards;
  }
};

// The facts of both kinds of call join the condition's own for the right operand, on
// either side, whichever of their lists are empty, and are taken back after it.
TEST(LowerBinary, CallFactsJoinTheConditionsOwn) {
  struct Case {
    const char* op;
    bool symbols_from_arguments;
    bool paths_from_guards;
  };
  // The rows cover the four ways to divide one symbol fact and one path fact between the two
  // sources. In the first, arguments give the symbol and guards the path; in the second, arguments
  // give both and the guards' lists are empty; the third is the reverse of the second, and the
  // fourth the reverse of the first.
  const Case cases[] = {{"and", true, true}, {"or", true, false}, {"and", false, true}, {"or", false, false}};
  for (const Case& c : cases) {
    auto fake = std::make_shared<CallFacts>();
    fake->name_facts = false;
    // The comparison binds tighter than `and` and `or`, so `x.a == t.b` as a whole is the right
    // operand.
    const std::string source = std::string("local t, x, y return y ") + c.op + " x.a == t.b";
    Lowered l = lower_returned(source, {.hooks = fake, .before = [&](ParsedContext& p) {
                                          const ir::ConditionFact x{root_symbol(p.ctx(), "x"), ir::CondFactKind::NonNil,
                                                                    std::nullopt};
                                          const ir::PathFact b{{"b"}, root_symbol(p.ctx(), "t"), ir::CondFactKind::NonNil,
                                                               std::nullopt};
                                          (c.symbols_from_arguments ? fake->from_arguments : fake->from_guards)
                                              .symbols.push_back(x);
                                          (c.paths_from_guards ? fake->from_guards : fake->from_arguments)
                                              .paths.push_back(b);
                                        }});
    // x moves to version 1 because its fact is about the symbol; t stays at version 0 and only its
    // field read is wrapped.
    EXPECT_EQ(l.text(), std::string("Bin(Ref(y@0) ") + c.op +
                            " Bin(Field(NonNil(Ref(x@1)).a) == NonNil(Field(Ref(t@0).b))))")
        << source << " " << c.symbols_from_arguments << c.paths_from_guards;
    EXPECT_TRUE(l.ctx().facts.non_nil.at(ScopeIndex(0)).empty()) << source;
  }
}

TEST(LowerBinary, FlavorsOfTheRightOperand) {
  auto fake = std::make_shared<FakeNarrowing>();
  fake->name_facts = false;
  // Only flavors that are both named by the condition and in force for the file remain: retail
  // here, as forever is not in force by default.
  fake->flavors = core::FlavorSet::retail() | core::FlavorSet::forever();
  Lowered l = lower_returned("local a, b return a and b", with_fake(fake));
  const ExprId rhs = l.ctx().expr(l.value).as<Expr::Binary>()->rhs;
  // In force without configuration: retail, classic and classic era.
  EXPECT_EQ(l.ctx().expr_flavors.at(rhs), core::FlavorSet::retail());
  ASSERT_EQ(l.ctx().flavor_guarded_ranges.size(), 1u);
  // The guarded range starts at the right operand, which is at offset 24.
  EXPECT_EQ(l.ctx().flavor_guarded_ranges[0].start, 24u);

  Lowered configured = lower_returned("local a, b return a and b", {.hooks = fake, .before = [](ParsedContext& p) {
                                        p.ctx().file_flavors = core::FlavorSet::forever();
                                      }});
  const ExprId b = configured.ctx().expr(configured.value).as<Expr::Binary>()->rhs;
  // With forever configured for the file, the same condition leaves forever and drops retail.
  EXPECT_EQ(configured.ctx().expr_flavors.at(b), core::FlavorSet::forever());
}

// The own symbol's narrowed name version steps aside for the right operand and is back after.
TEST(LowerBinary, NarrowedNameVersionIsRestored) {
  auto fake = std::make_shared<FakeNarrowing>();
  Lowered l = lower_returned("local x return x and x", {.hooks = fake, .before = [](ParsedContext& p) {
                               const SymbolIndex x = root_symbol(p.ctx(), "x");
                               // The cache is filled by hand with version 0, so the left operand
                               // reuses it and no version is made for the narrowed type.
                               p.ctx().facts.narrowed_versions.insert_or_assign({ScopeIndex(0), x}, 0);
                               p.builder.facts().narrowed(ScopeIndex(0), sym(x), core::ValueType::number());
                             }});
  const SymbolIndex x = root_symbol(l.ctx(), "x");
  // Left: the cached narrowed version; right: the truthy version, no narrowed type.
  EXPECT_EQ(l.text(), "Bin(Ref(x@0) and Truthy(Ref(x@1)))");
  EXPECT_EQ(l.ctx().facts.narrowed_versions.at({ScopeIndex(0), x}), 0u);
  // The narrowed type has to come back together with the cached version, or later reads would lose
  // it.
  EXPECT_TRUE(l.ctx().facts.find_narrowed_type(l.ctx().scopes, x, ScopeIndex(0)));
}

TEST(LowerBinary, LongAndChainComputesFactsOncePerLevel) {
  auto fake = std::make_shared<FakeNarrowing>();
  fake->name_facts = false;
  fake->and_facts = [](const AnalysisContext& ctx, const syntax::AstExpr&) {
    return std::vector<ir::ConditionFact>{{root_symbol(ctx, "x"), ir::CondFactKind::NonNil, std::nullopt}};
  };
  std::string source = "local x return x";
  // `and` groups to the left, so a thousand repeats give a tree a thousand levels deep on its left
  // side.
  for (int i = 0; i < 1000; ++i) source += " and x";
  Lowered l = lower_returned(source, with_fake(fake));
  const SymbolIndex x = root_symbol(l.ctx(), "x");
  // One computation per level keeps the cost linear; computing the facts of each left chain again
  // at every level would make it quadratic.
  EXPECT_EQ(fake->computed, 1000);
  // One non-nil version and one restoring copy per level.
  EXPECT_EQ(l.ctx().symbol(x).versions.size(), 2001u);
  EXPECT_EQ(l.ctx().binary_op_sites.size(), 1000u);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
