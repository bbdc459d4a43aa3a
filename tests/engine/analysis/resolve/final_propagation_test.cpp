// Final version propagation: which versions are re-resolved, how far a change travels
// in four passes, and the work limit.
#include <gtest/gtest.h>

#include "engine/analysis/resolve/closing_steps.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;

const ValueType STALE = ValueType::string();
const ValueType FRESH = ValueType::number();

// A head whose stored type is stale: its source, a merge, is always re-resolved and now gives FRESH.
SymbolIndex stale_head(ContextBuilder& b) {
  const SymbolIndex head = b.local("head", b.root(), b.expr(Expr::BranchMerge{{b.constant(FRESH)}}));
  b.resolve(head, 0, STALE);
  return head;
}

// A local copying `from`'s first version, stored with the stale type.
SymbolIndex stale_copy(ContextBuilder& b, SymbolIndex from, std::string name) {
  const SymbolIndex copy = b.local(std::move(name), b.root(), b.ref(from, 0));
  b.resolve(copy, 0, STALE);
  return copy;
}

std::optional<ValueType> type_of(ContextBuilder& b, SymbolIndex s) { return b.ctx().symbol(s).versions[0].resolved; }

void propagate(ContextBuilder& b) {
  resolve::size_memo(b.ctx());
  resolve::propagate_final_versions(b.ctx());
}

TEST(FinalPropagation, FlagClearedAndNothingToDo) {
  ContextBuilder b;
  const SymbolIndex a = b.local("a", b.root(), b.constant(FRESH));
  b.resolve(a, 0, STALE);
  propagate(b);
  EXPECT_FALSE(b.ctx().resolve_state.final_propagation_active);
  // A constant source is never re-resolved here.
  EXPECT_EQ(type_of(b, a), STALE);
}

TEST(FinalPropagation, ChainInVisitingOrderSettlesInOnePass) {
  ContextBuilder b;
  const SymbolIndex head = stale_head(b);
  std::vector<SymbolIndex> chain = {head};
  for (int i = 1; i <= 6; ++i) chain.push_back(stale_copy(b, chain.back(), "c" + std::to_string(i)));
  propagate(b);
  for (const SymbolIndex s : chain) EXPECT_EQ(type_of(b, s), FRESH);
}

TEST(FinalPropagation, ChainAgainstVisitingOrderAdvancesOneLinkPerPass) {
  ContextBuilder b;
  // Links are made first, so each is visited before the one it copies: c4 -> c3 -> c2 -> c1 -> head.
  std::vector<SymbolIndex> links;
  for (int i = 0; i < 4; ++i) links.push_back(b.local("c" + std::to_string(4 - i), b.root()));
  const SymbolIndex head = stale_head(b);
  SymbolIndex from = head;
  for (std::size_t i = links.size(); i-- > 0;) {
    model::SymbolVersion& v = b.ctx().symbol_mut(links[i]).versions[0];
    v.source = b.ref(from, 0);
    v.resolved = STALE;
    from = links[i];
  }
  propagate(b);
  // Pass 1 changes the head, passes 2 to 4 reach c1, c2 and c3; c4 keeps its old type.
  EXPECT_EQ(type_of(b, head), FRESH);
  EXPECT_EQ(type_of(b, links[3]), FRESH);
  EXPECT_EQ(type_of(b, links[2]), FRESH);
  EXPECT_EQ(type_of(b, links[1]), FRESH);
  EXPECT_EQ(type_of(b, links[0]), STALE);
}

TEST(FinalPropagation, CopiesOfUnchangedVersionsAreLeftAlone) {
  ContextBuilder b;
  const SymbolIndex a = b.local("a", b.root(), b.constant(FRESH));
  b.resolve(a, 0, FRESH);
  // b copies a, but a never changes here: b keeps even a type its source would not give.
  const SymbolIndex copy = stale_copy(b, a, "b");
  // A view over a reference and a same-symbol reference are re-resolved whatever changed.
  const SymbolIndex viewed = b.local("v", b.root(), b.expr(Expr::NonNilView{b.ref(a, 0)}));
  b.resolve(viewed, 0, STALE);
  propagate(b);
  EXPECT_EQ(type_of(b, copy), STALE);
  EXPECT_EQ(type_of(b, viewed), FRESH);
}

TEST(FinalPropagation, VersionReadingItselfKeepsItsType) {
  ContextBuilder b;
  // A same-symbol reference is always re-resolved; on its own cycle it gives no type or the
  // stored one, and either way the stored type stays.
  const SymbolIndex x = b.local("x", b.root());
  model::SymbolVersion& v = b.ctx().symbol_mut(x).versions[0];
  v.source = b.ref(x, 0);
  v.resolved = STALE;
  propagate(b);
  EXPECT_EQ(type_of(b, x), STALE);
}

TEST(FinalPropagation, WorkLimitStopsTheStep) {
  ContextBuilder b;
  const SymbolIndex head = stale_head(b);
  const SymbolIndex second = stale_head(b);
  b.ctx().resolve_state.resolve_expr_calls = resolve::RESOLVE_WORK_LIMIT - 1;
  propagate(b);
  EXPECT_FALSE(b.ctx().resolve_state.final_propagation_active);
  // The re-resolution that reached the limit is dropped; the second version is never visited.
  EXPECT_EQ(type_of(b, head), STALE);
  EXPECT_EQ(type_of(b, second), STALE);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
