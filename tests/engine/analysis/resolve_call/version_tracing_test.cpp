// Version tracing to the entry value: through narrowing views and branch merges,
// never through an assignment, the falsy view or SameAs; cycles and long chains end.
#include <gtest/gtest.h>

#include <functional>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using resolve_call::version_traces_to_initial;

struct TracingCase {
  const char* what;
  // Adds versions to p (q is another symbol); answers the version asked about.
  std::function<std::uint64_t(ContextBuilder&, SymbolIndex p, SymbolIndex q)> build;
  bool expected;
};

TEST(VersionTracing, ReachesTheEntryValueOnlyThroughNarrowingsAndMerges) {
  const std::vector<TracingCase> cases = {
      {"non-nil view of the entry value",
       [](ContextBuilder& b, SymbolIndex p, SymbolIndex) {
         // Version 0 is the entry value and assign answers the number of the version it adds, so
         // this is version 1 reading version 0 through one view.
         return b.assign(p, b.root(), b.expr(Expr::NonNilView{b.ref(p, 0)}));
       },
       true},
      {"truthy view over a class narrowing",
       [](ContextBuilder& b, SymbolIndex p, SymbolIndex) {
         // Two narrowings sit inside one expression with no version between them, so the trace has
         // to peel both before it meets the reference to version 0.
         const ExprId narrowed = b.expr(Expr::ClassNarrow{b.ref(p, 0), b.constant(core::ValueType::string())});
         return b.assign(p, b.root(), b.expr(Expr::TruthyView{narrowed}));
       },
       true},
      {"a plain reference to the symbol",
       [](ContextBuilder& b, SymbolIndex p, SymbolIndex) { return b.assign(p, b.root(), b.ref(p, 0)); }, true},
      {"an assignment",
       [](ContextBuilder& b, SymbolIndex p, SymbolIndex) { return b.assign(p, b.root(), b.table_expr().second); },
       false},
      {"a narrowing of an assignment",
       [](ContextBuilder& b, SymbolIndex p, SymbolIndex) {
         // Version 1 holds a fresh table and version 2 narrows version 1. The trace goes from 2 to
         // 1 and ends at the table, so the view alone is not enough for a yes.
         const std::uint64_t assigned = b.assign(p, b.root(), b.table_expr().second);
         return b.assign(p, b.root(), b.expr(Expr::NonNilView{b.ref(p, assigned)}));
       },
       false},
      {"a version without a value",
       [](ContextBuilder& b, SymbolIndex p, SymbolIndex) { return b.assign(p, b.root()); }, false},
      {"the falsy view",
       [](ContextBuilder& b, SymbolIndex p, SymbolIndex) {
         return b.assign(p, b.root(), b.expr(Expr::FalsyView{b.ref(p, 0)}));
       },
       false},
      {"SameAs",
       [](ContextBuilder& b, SymbolIndex p, SymbolIndex) {
         return b.assign(p, b.root(), b.expr(Expr::SameAs{b.ref(p, 0)}));
       },
       false},
      {"a merge of a reassignment and a narrowing: one path suffices",
       [](ContextBuilder& b, SymbolIndex p, SymbolIndex) {
         const std::uint64_t assigned = b.assign(p, b.root(), b.table_expr().second);
         const std::uint64_t narrowed = b.assign(p, b.root(), b.expr(Expr::NonNilView{b.ref(p, 0)}));
         // Version 1 leads to a table and version 2 to the entry value. The merge reads both, and
         // the dead end at 1 must not stop the trace from following 2.
         return b.assign(p, b.root(), b.expr(Expr::BranchMerge{{b.ref(p, assigned), b.ref(p, narrowed)}}));
       },
       true},
      {"a merge of reassignments",
       [](ContextBuilder& b, SymbolIndex p, SymbolIndex) {
         const std::uint64_t assigned = b.assign(p, b.root(), b.table_expr().second);
         return b.assign(p, b.root(), b.expr(Expr::BranchMerge{{b.ref(p, assigned)}}));
       },
       false},
      {"a merge member reading another symbol",
       [](ContextBuilder& b, SymbolIndex p, SymbolIndex q) {
         // The member reads version 0, but of q. The symbol has to be compared as well as the
         // number, or this would pass for the entry value of p.
         return b.assign(p, b.root(), b.expr(Expr::BranchMerge{{b.ref(q, 0)}}));
       },
       false},
      {"merges that read each other (a loop)",
       [](ContextBuilder& b, SymbolIndex p, SymbolIndex) {
         // Versions 1 and 2 read each other.
         b.assign(p, b.root(), b.expr(Expr::BranchMerge{{b.ref(p, 2)}}));
         b.assign(p, b.root(), b.expr(Expr::BranchMerge{{b.ref(p, 1)}}));
         // The trace from 2 goes to 1 and back to 2 without meeting version 0. It has to remember
         // the versions it has seen, or it would not end.
         return std::uint64_t{2};
       },
       false},
  };
  for (const TracingCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own builder, so the version numbers start afresh and the literal numbers
    // in the loop case hold.
    ContextBuilder b;
    const SymbolIndex p = b.local("p", b.root());
    const SymbolIndex q = b.local("q", b.root());
    const std::uint64_t version = c.build(b, p, q);
    EXPECT_EQ(version_traces_to_initial(b.ctx(), p, version), c.expected);
  }
}

TEST(VersionTracing, EntryVersionAnswersWithoutReadingTheSymbol) {
  ContextBuilder b;
  // No symbol with this index was declared, so version 0 has to be answered before the symbol is
  // looked up.
  EXPECT_TRUE(version_traces_to_initial(b.ctx(), SymbolIndex(12345), 0));
}

TEST(VersionTracing, ReadVersionsOfAMergeInMemberOrder) {
  ContextBuilder b;
  const SymbolIndex p = b.local("p", b.root());
  const SymbolIndex q = b.local("q", b.root());
  // These two assignments only make versions 1 and 2 exist for the merge to refer to; they carry
  // no value.
  b.assign(p, b.root());
  b.assign(p, b.root());
  const ExprId merge = b.expr(Expr::BranchMerge{
      {b.ref(p, 2), b.expr(Expr::NonNilView{b.ref(q, 0)}), b.expr(Expr::TruthyView{b.ref(p, 1)})}});
  std::vector<std::uint64_t> worklist;
  resolve_call::collect_read_versions(b.ctx(), p, merge, worklist);
  // The read of q is left out, the view around version 1 is peeled, and the order is that of the
  // members, 2 before 1, not ascending.
  EXPECT_EQ(worklist, (std::vector<std::uint64_t>{2, 1}));
}

TEST(VersionTracing, LongChainsOfViewsAndNestedMergesEnd) {
  ContextBuilder b;
  const SymbolIndex p = b.local("p", b.root());
  ExprId views = b.ref(p, 0);
  // A walk that recursed once per view could run out of stack at this depth, so this asks for one
  // that loops.
  for (int i = 0; i < 200000; ++i) views = b.expr(Expr::NonNilView{views});
  const std::uint64_t through_views = b.assign(p, b.root(), views);
  ExprId merges = b.ref(p, 0);
  // The constant leads nowhere, so the only way to version 0 goes through the nested member at
  // each of the 50000 levels.
  for (int i = 0; i < 50000; ++i) merges = b.expr(Expr::BranchMerge{{b.constant(core::ValueType::number()), merges}});
  const std::uint64_t through_merges = b.assign(p, b.root(), merges);
  EXPECT_TRUE(version_traces_to_initial(b.ctx(), p, through_views));
  EXPECT_TRUE(version_traces_to_initial(b.ctx(), p, through_merges));
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
