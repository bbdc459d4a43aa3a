// The newest version in a scope chain through links to older versions, against the plain
// scan: generated nestings with versions appended between the queries, and nested ifs.
#include "engine/analysis/ir/chain_versions.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::testing {
namespace {

void expect_same_answers(ir::ChainVersionIndex& index, const AnalysisContext& ctx,
                         const std::vector<SymbolIndex>& symbols) {
  for (const SymbolIndex symbol : symbols) {
    for (std::size_t s = 0; s < ctx.scopes.size(); ++s) {
      const ScopeIndex scope(s);
      ASSERT_EQ(index.newest_in_chain(ctx, symbol, scope), ir::version_in_chain_plain(ctx, symbol, scope))
          << "symbol " << symbol.value() << ", scope " << s;
    }
  }
}

TEST(ChainVersions, GeneratedNestingsMatchThePlainScan) {
  for (std::uint32_t seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    ContextBuilder b;
    std::vector<SymbolIndex> symbols{b.local("a", b.root()), b.local("b", b.root())};
    std::vector<ScopeIndex> open{b.root()};
    // One index for the whole run: it takes in what was appended since its last answer.
    ir::ChainVersionIndex index;
    for (int step = 1; step <= 240; ++step) {
      switch (pick(6)) {
        case 0:
        case 1:
          // Mostly deeper under the newest open scope; sometimes a sibling further up.
          open.push_back(b.scope(pick(3) == 0 ? open[pick(open.size())] : open.back()));
          break;
        case 2:
          if (open.size() > 1) open.pop_back();
          break;
        case 3:
          symbols.push_back(b.local("l" + std::to_string(step), open[pick(open.size())]));
          break;
        default:
          b.assign(symbols[pick(symbols.size())], open[pick(open.size())]);
          break;
      }
      if (step % 20 == 0) {
        expect_same_answers(index, b.ctx(), symbols);
        if (HasFatalFailure()) return;
      }
    }
  }
}

TEST(ChainVersions, FewVersionsAndManyAnswerAlike) {
  // Below and above the count where the links start, with versions on and off the chain.
  for (int count : {1, 5, 8, 9, 30}) {
    ContextBuilder b;
    const SymbolIndex v = b.local("v", b.root());
    const ScopeIndex left = b.scope(b.root());
    const ScopeIndex deep = b.scope(b.scope(left));
    const ScopeIndex right = b.scope(b.root());
    const ScopeIndex scopes[] = {left, deep, right, b.root()};
    ir::ChainVersionIndex index;
    for (int i = 1; i < count; ++i) {
      b.assign(v, scopes[i % 4]);
      expect_same_answers(index, b.ctx(), {v});
      if (HasFatalFailure()) return;
    }
  }
}

TEST(ChainVersions, JoinsOfNestedIfsFromTheInsideOut) {
  // Each level assigns `x` in its branch; the joins then run innermost first, each adding
  // a version in its enclosing scope, as the walk does.
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root());
  std::vector<ScopeIndex> enclosing{b.root()};
  std::vector<ScopeIndex> branches;
  for (int depth = 0; depth < 40; ++depth) {
    branches.push_back(b.scope(enclosing.back()));
    b.assign(x, branches.back());
    enclosing.push_back(branches.back());
  }
  ir::ChainVersionIndex index;
  for (int depth = 39; depth >= 0; --depth) {
    const ScopeIndex scope = enclosing[static_cast<std::size_t>(depth)];
    const std::uint64_t expected = ir::version_in_chain_plain(b.ctx(), x, scope);
    ASSERT_EQ(index.newest_in_chain(b.ctx(), x, scope), expected) << depth;
    // The level's own assignment is the newest one in its chain until its join lands.
    EXPECT_EQ(expected, depth == 0 ? 0u : static_cast<std::uint64_t>(depth));
    b.assign(x, scope);
  }
  // A sibling branch opened last sees the outermost join, not the inner branches.
  const ScopeIndex sibling = b.scope(b.root());
  EXPECT_EQ(index.newest_in_chain(b.ctx(), x, sibling), b.ctx().symbol(x).versions.size() - 1);
  EXPECT_EQ(index.newest_in_chain(b.ctx(), x, sibling), ir::version_in_chain_plain(b.ctx(), x, sibling));
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
