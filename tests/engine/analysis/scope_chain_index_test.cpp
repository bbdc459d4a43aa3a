// Lookups through the context's skip links against the plain parent-by-parent walk:
// generated nestings with empty scopes, shadowing at several depths, and scopes that
// get their first name after their children exist; the same for the local an assignment
// versions.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/analysis/names.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis {
namespace {

using testing::ContextBuilder;
using testing::TestStoreBuilder;

const AnalysisData& plain_data(const AnalysisContext& ctx) { return ctx; }

SymbolNameRef key_of(std::string_view text) { return SymbolNameRef::name(text); }

// Every query of names.hpp that the skip links serve, at every scope, both ways.
void expect_same_answers(const AnalysisContext& ctx, const std::vector<std::string>& names, TextSize offset) {
  const std::size_t scopes = ctx.scopes.size();
  for (std::size_t i = 0; i < scopes; ++i) {
    const ScopeIndex scope(i);
    for (const std::string& n : names) {
      SCOPED_TRACE("scope " + std::to_string(i) + ", name " + n);
      const std::optional<SymbolIndex> hit = lookup_name(plain_data(ctx), key_of(n), scope);
      ASSERT_EQ(lookup_name(ctx, key_of(n), scope), hit);
      if (hit) {
        ASSERT_EQ(lookup_name(ctx, key_of(n), scope, true, *hit), lookup_name(plain_data(ctx), key_of(n), scope, true, *hit));
      }
      ASSERT_EQ(lookup_name_at(ctx, key_of(n), scope, offset), lookup_name_at(plain_data(ctx), key_of(n), scope, offset));
      // The walk an assignment makes to find the local it versions.
      ASSERT_EQ(nearest_file_local(ctx, key_of(n), scope), nearest_file_local(plain_data(ctx), key_of(n), scope));
    }
    for (std::size_t s = 0; s < ctx.symbols.size(); ++s) {
      SCOPED_TRACE("scope " + std::to_string(i) + ", symbol " + std::to_string(s));
      ASSERT_EQ(visible_version(ctx, SymbolIndex(s), scope), visible_version(plain_data(ctx), SymbolIndex(s), scope));
    }
    for (std::size_t j = 0; j < scopes; ++j)
      ASSERT_EQ(scope_at_or_inside(ctx, scope, ScopeIndex(j)), scope_at_or_inside(plain_data(ctx), scope, ScopeIndex(j)))
          << i << " inside " << j;
  }
}

TEST(ScopeChainIndex, AScopeGettingItsFirstNameAfterItsChildrenShadowsForThem) {
  TestStoreBuilder store;
  const SymbolIndex stub_x = store.global("x");
  ContextBuilder b(store.build());
  const ScopeIndex outer = b.scope(b.root());
  const ScopeIndex middle = b.scope(outer);
  // Deeper than the few parents a lookup takes plainly before it follows the links.
  ScopeIndex inner = middle;
  for (int i = 0; i < 6; ++i) inner = b.scope(inner);
  const ScopeIndex sibling = b.scope(middle);
  const AnalysisContext& ctx = b.ctx();
  // Only empty scopes: the walk passes them all and reaches the store through the root.
  EXPECT_EQ(lookup_name(ctx, key_of("x"), inner), stub_x);
  const SymbolIndex outer_x = b.local("x", outer);
  EXPECT_EQ(lookup_name(ctx, key_of("x"), inner), outer_x);
  EXPECT_EQ(lookup_name(ctx, key_of("x"), sibling), outer_x);
  const SymbolIndex middle_x = b.local("x", middle);
  EXPECT_EQ(lookup_name(ctx, key_of("x"), inner), middle_x);
  EXPECT_EQ(lookup_name(ctx, key_of("x"), sibling), middle_x);
  EXPECT_EQ(lookup_name(ctx, key_of("x"), inner, true, middle_x), outer_x);
  EXPECT_EQ(lookup_name(ctx, key_of("x"), outer), outer_x);
  // An assignment deep down versions the nearest local, past the empty scopes between.
  EXPECT_EQ(declare_symbol_version(b.ctx(), SymbolName::name("x"), inner, DefNode{}, false), middle_x);
  EXPECT_EQ(declare_symbol_version(b.ctx(), SymbolName::name("x"), outer, DefNode{}, false), outer_x);
  EXPECT_EQ(ctx.symbol(middle_x).versions.back().scope, inner);
  // A name of another scope still makes it one the walk looks at; its parent's hit stays.
  b.local("y", inner);
  EXPECT_EQ(lookup_name(ctx, key_of("x"), inner), middle_x);
  EXPECT_EQ(lookup_name(ctx, key_of("y"), sibling), std::nullopt);
  expect_same_answers(ctx, {"x", "y"}, 0);
}

TEST(ScopeChainIndex, VersionsDeepInNestedScopesMatchThePlainWalk) {
  // Deeper than the plain walk keeps on its stack, versions made at several depths.
  ContextBuilder b;
  const SymbolIndex v = b.local("v", b.root());
  std::vector<ScopeIndex> chain{b.root()};
  for (int depth = 1; depth <= 70; ++depth) {
    chain.push_back(b.scope(chain.back(), depth % 9 == 0));
    if (depth % 7 == 0) b.assign(v, chain.back());
  }
  const ScopeIndex off_chain = b.scope(chain[20]);
  b.assign(v, off_chain);
  b.assign(v, chain[35]);
  expect_same_answers(b.ctx(), {"v"}, 0);
}

TEST(ScopeChainIndex, GeneratedNestingsMatchThePlainWalk) {
  const std::vector<std::string> names{"a", "b", "c", "g"};
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    TestStoreBuilder store;
    store.global("g");
    ContextBuilder b(store.build());
    std::vector<SymbolIndex> locals;
    for (TextSize step = 1; step <= 160; ++step) {
      const std::size_t scopes = b.ctx().scopes.size();
      // Half the new scopes open under the newest one, so chains grow deep.
      const ScopeIndex any(pick(scopes));
      const DefNode def{step * 10, step * 10 + 5, std::nullopt};
      switch (pick(10)) {
        case 0:
        case 1:
        case 2:
          b.scope(pick(2) == 0 ? ScopeIndex(scopes - 1) : any, pick(4) == 0);
          break;
        case 3:
        case 4:
          locals.push_back(b.local(names[pick(3)], any, std::nullopt, def));
          break;
        case 5:
          b.global(names[pick(names.size())]);
          break;
        case 6:
          declare_symbol_version(b.ctx(), SymbolName::name(names[pick(names.size())]), any, def, false);
          break;
        default:
          if (!locals.empty()) b.assign(locals[pick(locals.size())], any, std::nullopt, def);
          break;
      }
      if (step % 16 == 0) {
        expect_same_answers(b.ctx(), names, step * 5);
        if (HasFatalFailure()) return;
      }
    }
  }
}

TEST(ScopeChainIndex, OtherListsMovedInOrParentsOpenedLateAreNotTrusted) {
  ContextBuilder b;
  const ScopeIndex block = b.scope(b.root());
  const SymbolIndex x = b.local("x", b.root());
  EXPECT_EQ(lookup_name(b.ctx(), key_of("x"), block), x);
  // Another context's lists moved in, as many scopes and symbols as were taken in: its
  // block holds a name where the first one's held none.
  ContextBuilder other;
  const ScopeIndex shallow = other.scope(other.root());
  const SymbolIndex y = other.local("y", shallow);
  static_cast<AnalysisData&>(b.ctx()) = std::move(static_cast<AnalysisData&>(other.ctx()));
  EXPECT_EQ(lookup_name(b.ctx(), key_of("y"), shallow), y);
  EXPECT_EQ(lookup_name(b.ctx(), key_of("x"), shallow), std::nullopt);
  // A copy takes in its own lists, and a name declared in it stays its own.
  AnalysisContext copy = b.ctx();
  const SymbolIndex copy_x = declare_symbol(copy, SymbolName::name("x"), shallow, DefNode{}).first;
  EXPECT_EQ(lookup_name(copy, key_of("x"), shallow), copy_x);
  EXPECT_EQ(lookup_name(b.ctx(), key_of("x"), shallow), std::nullopt);
  // A parent listed after its child: the index declines and the plain walk answers.
  ContextBuilder odd;
  const ScopeIndex child = odd.scope(odd.root());
  const ScopeIndex later = odd.scope(odd.root());
  odd.ctx().scope_mut(child).parent = later;
  const SymbolIndex z = odd.local("z", later);
  EXPECT_EQ(lookup_name(odd.ctx(), key_of("z"), child), z);
  EXPECT_EQ(nearest_file_local(odd.ctx(), key_of("z"), child), z);
  EXPECT_TRUE(scope_at_or_inside(odd.ctx(), child, later));
  EXPECT_EQ(visible_version(odd.ctx(), z, child), 0u);
}

}  // namespace
}  // namespace orvane::engine::analysis
