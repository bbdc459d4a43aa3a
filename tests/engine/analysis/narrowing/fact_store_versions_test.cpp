// Narrowing versions: where they are made, what they narrow and who sees them.
#include <gtest/gtest.h>

#include "engine/analysis/names.hpp"
#include "engine/analysis/narrowing/fact_store.hpp"
#include "narrowing_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

namespace nw = narrowing;
using core::ValueType;

// Offers two viewpoints: `inside` within the branch and `after` behind it in the enclosing scope,
// which must not see what the branch narrowed.
constexpr std::string_view BRANCHED_VERSION = R"(local x = f()
if c then
  local inside = 1
end
local after = 2
)";

struct ViewCase {
  const char* name;
  // Common signature for pushes with different parameters; the lambdas fill in the type and the
  // last flag. The result is empty when no version was made.
  std::optional<std::uint64_t> (*push)(AnalysisContext&, SymbolIndex, ScopeIndex);
  ExprKind view;
};

TEST(NarrowingVersions, ViewVersionLivesInTheBranchOnly) {
  const ViewCase cases[] = {
      {"truthy", [](AnalysisContext& c, SymbolIndex s, ScopeIndex sc) { return nw::push_truthy_version(c, s, sc); },
       ExprKind::TruthyView},
      {"narrowed",
       [](AnalysisContext& c, SymbolIndex s, ScopeIndex sc) {
         // The trailing false leaves the choice of the narrowed version to the default way;
         // passing true selects it by the scope chain, which has a test of its own.
         return nw::push_narrowed_version(c, s, ValueType::string(), sc, false);
       },
       ExprKind::NarrowByType},
      {"excluded",
       [](AnalysisContext& c, SymbolIndex s, ScopeIndex sc) {
         return nw::push_excluded_version(c, s, ValueType::nil(), sc, false);
       },
       ExprKind::NarrowExcludeType},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    NarrowBuilt b = build_narrowed(BRANCHED_VERSION);
    const ScopeIndex branch = b.scope_at("inside");
    const ScopeIndex outside = b.scope_at("after");
    const SymbolIndex x = *b.symbol("x", outside);
    // Taken before the push, since this is the version the new one must be built on and the one
    // that must stay visible outside.
    const std::uint64_t before = visible_version(b.ctx, x, branch);
    // The order counter belongs to the context, not to the symbol: a new version takes its current
    // value and moves it on by one.
    const std::uint32_t order = b.ctx.next_version_order;
    const std::size_t exprs = b.ctx.exprs.size();

    const std::optional<std::uint64_t> made = c.push(b.ctx, x, branch);
    ASSERT_TRUE(made);
    const SymbolVersion& v = b.ctx.version(x, *made);
    EXPECT_EQ(v.scope, branch);
    EXPECT_EQ(v.order, order);
    EXPECT_EQ(b.ctx.next_version_order, order + 1);
    // A narrowing is not a new definition, so the definition is carried over from the version it
    // narrows.
    EXPECT_EQ(v.def, b.ctx.version(x, before).def);
    // No type is stored at the push; the version only points to its source expression, from which
    // the type has yet to be worked out.
    EXPECT_FALSE(v.resolved);
    // The reference comes first, the view over it second and is the source.
    ASSERT_EQ(b.ctx.exprs.size(), exprs + 2);
    ASSERT_TRUE(v.source);
    EXPECT_EQ(v.source->value(), exprs + 1);
    EXPECT_EQ(b.ctx.expr(*v.source).kind(), c.view);
    // The reference names the earlier version explicitly. Were it to stand for whichever version
    // is visible, it would mean the new one, and the view would be defined in terms of itself.
    EXPECT_EQ(b.ctx.expr(ExprId(exprs)), Expr(Expr::SymbolRef{x, before}));

    // Visibility follows the scope, not the order of creation: the new version is the newest of
    // all, yet `after` still sees the earlier one.
    EXPECT_EQ(visible_version(b.ctx, x, branch), *made);
    EXPECT_EQ(visible_version(b.ctx, x, outside), before);
  }
}

TEST(NarrowingVersions, TypedVersionCarriesItsTypeWithoutSource) {
  NarrowBuilt b = build_narrowed(BRANCHED_VERSION);
  const ScopeIndex branch = b.scope_at("inside");
  const SymbolIndex x = *b.symbol("x", branch);
  const std::size_t exprs = b.ctx.exprs.size();
  // Here the type is known up front, so it is stored as resolved and no reference or view is added
  // to the expressions.
  const std::optional<std::uint64_t> made = nw::push_typed_version(b.ctx, x, ValueType::number(), branch);
  ASSERT_TRUE(made);
  EXPECT_EQ(b.ctx.exprs.size(), exprs);
  EXPECT_FALSE(b.ctx.version(x, *made).source);
  EXPECT_EQ(b.ctx.version(x, *made).resolved, ValueType::number());
  EXPECT_EQ(b.ctx.version(x, *made).scope, branch);
}

TEST(NarrowingVersions, StoreSymbolsAreNeverNarrowed) {
  TestStoreBuilder store;
  const SymbolIndex shared = store.global("Shared");
  NarrowBuilt b = build_narrowed(BRANCHED_VERSION, store.build());
  const ScopeIndex branch = b.scope_at("inside");
  // Makes sure that the name in the file leads to the store's symbol; otherwise the refusals below
  // would be checked on a different one.
  ASSERT_EQ(b.symbol("Shared", branch), shared);
  const std::size_t versions = b.ctx.symbol(shared).versions.size();
  const std::size_t exprs = b.ctx.exprs.size();
  // All four pushes have to refuse, whichever way the flag is set, and before adding anything: an
  // expression lowered ahead of the refusal would show up in the count.
  EXPECT_FALSE(nw::push_truthy_version(b.ctx, shared, branch));
  EXPECT_FALSE(nw::push_narrowed_version(b.ctx, shared, ValueType::string(), branch, true));
  EXPECT_FALSE(nw::push_excluded_version(b.ctx, shared, ValueType::nil(), branch, false));
  EXPECT_FALSE(nw::push_typed_version(b.ctx, shared, ValueType::string(), branch));
  EXPECT_EQ(b.ctx.symbol(shared).versions.size(), versions);
  EXPECT_EQ(b.ctx.exprs.size(), exprs);
}

// By the scope chain, a version made in an unrelated scope is passed over; with every
// version outside the chain, version 0 is narrowed.
TEST(NarrowingVersions, ScopeChainChoiceSkipsUnrelatedScopes) {
  // Seen from `second` the scope chain is `second`, then the file's scope. The version of `x = 2`
  // is newer than the first but sits in `first`, which is not on that chain.
  NarrowBuilt b = build_narrowed(R"(local x = 1
if a then
  x = 2
  local first = 1
end
if b then
  local second = 2
end
)");
  const ScopeIndex first = b.scope_at("first");
  const ScopeIndex second = b.scope_at("second");
  const SymbolIndex x = *b.symbol("x", second);
  // x = 2 was made in `first`, a sibling of `second`.
  const std::uint64_t in_second = nw::push_narrowed_version(b.ctx, x, ValueType::number(), second, true).value();
  // Follows the new version to its source view and on to the reference inside it, which tells
  // which version was actually narrowed.
  const auto* view_of = b.ctx.expr(*b.ctx.version(x, in_second).source).as<Expr::NarrowByType>();
  const std::uint64_t narrowed = b.ctx.expr(view_of->inner).as<Expr::SymbolRef>()->version;
  EXPECT_NE(b.ctx.version(x, narrowed).scope, first);
  // Also rules out that the view refers to the new version itself.
  EXPECT_LT(narrowed, in_second);

  // A symbol whose every version sits in another branch.
  NarrowBuilt only = build_narrowed(R"(if a then
  local y = 1
  local first = 1
end
if b then
  local second = 2
end
)");
  // The symbol is looked up from the branch that declares it, then narrowed from the sibling
  // branch, where none of its versions lies on the scope chain.
  const SymbolIndex y = *only.symbol("y", only.scope_at("first"));
  const std::uint64_t made =
      nw::push_excluded_version(only.ctx, y, ValueType::nil(), only.scope_at("second"), true).value();
  const auto* view = only.ctx.expr(*only.ctx.version(y, made).source).as<Expr::NarrowExcludeType>();
  // The fallback is the first version even though its scope is not on the chain; the push neither
  // fails nor leaves the view without a reference.
  EXPECT_EQ(only.ctx.expr(view->inner).as<Expr::SymbolRef>()->version, 0u);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
