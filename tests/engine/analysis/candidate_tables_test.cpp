// The file's own tables an expression may evaluate to, field name sets with the
// file's additions, and where the call behind a first result starts.
#include <gtest/gtest.h>

#include "engine/analysis/candidate_tables.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/table_fixtures.hpp"

namespace orvane::engine::analysis {
namespace {

using core::ValueType;
using testing::ContextBuilder;
using testing::field_of;
using testing::table_of;
using testing::TestStoreBuilder;

// Each case pairs an expression with the exact tables expected, in order. An empty list means the
// expression gives no own table, which covers both nil and values the query declines to follow.
TEST(CandidateTables, EveryWayYieldsNilOrAnOwnTable) {
  TestStoreBuilder sb;
  // Made through the store builder, so its id lies in the shared id space. The "shared table" case
  // expects nothing for it, although the constant does name a table.
  const TableIndex stub = sb.table();
  ContextBuilder b(sb.build());
  const auto [t1, c1] = b.table_expr();
  const auto [t2, c2] = b.table_expr();
  const SymbolIndex assigned = b.local("assigned", b.root(), c1);
  const SymbolIndex unassigned = b.local("unassigned", b.root());
  const SymbolIndex param = b.local("param", b.root());
  b.ctx().param_symbols.insert(param);
  const ExprId nil = b.constant(ValueType::nil());
  struct Case {
    const char* what;
    ExprId expr;
    std::vector<TableIndex> tables;
  };
  // Order counts for "or": c1 or c2 gives {t2, t1}, the right operand before the left, while "and"
  // gives nothing even with two constructors. The wrapper pair pins the depth limit: a chain of
  // eight still reaches t1, a ninth link gives an empty list.
  const std::vector<Case> cases = {
      {"assigned local", b.ref(assigned, 0), {t1}},
      {"local without value", b.ref(unassigned, 0), {}},
      {"nil", nil, {}},
      {"parameter", b.ref(param, 0), {}},
      {"or of two tables: right first", b.expr(Expr::Binary{OperatorCode::Or, c1, c2}), {t2, t1}},
      {"and", b.expr(Expr::Binary{OperatorCode::And, c1, c2}), {}},
      {"eight wrappers", b.same_as_chain(c1, 8), {t1}},
      {"nine wrappers", b.same_as_chain(c1, 9), {}},
      {"shared table", b.constant(ValueType::table(stub)), {}},
      {"falsy view", b.expr(Expr::FalsyView{c1}), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(expr_candidate_tables(b.ctx(), c.expr), c.tables) << c.what;
}

TEST(CandidateTables, FieldsAndMergesWithTheirCycles) {
  ContextBuilder b;
  const auto [t1, c1] = b.table_expr();
  const auto [t2, c2] = b.table_expr();
  const auto [holder, holder_ctor] = b.table_expr();
  const SymbolIndex h = b.local("h", b.root(), holder_ctor);
  // The read is built before holder has a field "f", so the expression's id exists in time to be
  // listed among that field's own assignments below.
  const ExprId read = b.field(b.ref(h, 0), "f");
  FieldInfo two = field_of(c1);
  two.other_exprs = {c2, read};  // the second assignment reads the field again
  b.ctx().table_mut(holder).fields.insert_or_assign("f", two);
  // Its expression is the constructor c1, just as for "f", but the field also carries a type. That
  // alone makes the query return nothing for it.
  b.ctx().table_mut(holder).fields.insert_or_assign("typed", field_of(c1, ValueType::table(t1)));
  // The trace goes h, holder, field "f": c1 gives t1, c2 gives t2, and the read met again adds
  // nothing and does not loop.
  EXPECT_EQ(expr_candidate_tables(b.ctx(), read), (std::vector<TableIndex>{t1, t2}));
  EXPECT_EQ(expr_candidate_tables(b.ctx(), b.field(b.ref(h, 0), "typed")), std::vector<TableIndex>{});
  EXPECT_EQ(expr_candidate_tables(b.ctx(), b.field(b.ref(h, 0), "none")), std::vector<TableIndex>{});

  const ExprId merge = b.expr(Expr::BranchMerge{{c2, b.constant(ValueType::nil())}});
  EXPECT_EQ(expr_candidate_tables(b.ctx(), merge), std::vector<TableIndex>{});
  // The same merge gave nothing one line earlier. Being listed in merge_exprs is what lets its
  // branches be followed, and the nil branch then adds no table.
  b.ctx().merge_exprs.insert(merge);
  EXPECT_EQ(expr_candidate_tables(b.ctx(), merge), std::vector<TableIndex>{t2});
  // The merge becomes one of its own branches. The expected result is t1 once, so the walk must
  // stop when it comes back to an expression already being followed.
  b.ctx().expr_mut(merge) = Expr::BranchMerge{{c1, merge}};
  EXPECT_EQ(expr_candidate_tables(b.ctx(), merge), std::vector<TableIndex>{t1});
}

TEST(CandidateTables, FieldNamesWithTheFilesAdditionsAndCallStarts) {
  TestStoreBuilder sb;
  const ExprId v = sb.expr(Expr::Constant{ValueType::nil()});
  const TableIndex shared = sb.table(table_of({std::nullopt, {{"a", field_of(v)}, {"b", field_of(v)}}}));
  ContextBuilder b(sb.build());
  // "b" is in both the shared table and the overlay, "c" in the overlay alone. The set therefore
  // holds three names, with "b" counted once.
  b.ctx().field_overlay[shared].insert_or_assign("b", field_of(v));
  b.ctx().field_overlay[shared].insert_or_assign("c", field_of(v));
  EXPECT_EQ(table_field_name_set(b.ctx(), shared), (StringSet{"a", "b", "c"}));
  EXPECT_EQ(table_field_name_set(b.ctx(), b.table()), StringSet{});

  Expr::Call call;
  call.range = TextRange{40, 50};
  const ExprId first = b.expr(call);
  // The same call object is pushed again with another result index, so the two expressions differ
  // in nothing but which result they stand for.
  call.result_index = 1;
  const ExprId second = b.expr(call);
  EXPECT_EQ(first_return_call_start(b.ctx(), first), 40u);
  EXPECT_EQ(first_return_call_start(b.ctx(), second), std::nullopt);
  // An override is enough to give the second result a start: 12 replaces the earlier nullopt,
  // though the call's range still begins at 40.
  b.ctx().call_start_overrides.emplace(second, 12);
  EXPECT_EQ(first_return_call_start(b.ctx(), second), 12u);
  EXPECT_EQ(first_return_call_start(b.ctx(), v), std::nullopt);
}

}  // namespace
}  // namespace orvane::engine::analysis
