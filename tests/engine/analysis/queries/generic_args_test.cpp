// Generic argument lists of expressions: recorded for the expression, for the symbol
// version it reads, through views, for a field access; a cycle of views gives none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/type_builders.hpp"
#include "engine/analysis/queries/generic_args.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using namespace core::test;
using core::ValueType;
using testing::ContextBuilder;
using Args = std::vector<ValueType>;

TEST(GenericArgsOfExpr, RecordedListsFollowedBack) {
  ContextBuilder b;
  // The three lists differ, so a wrong result shows which record it was taken from.
  const Args strings = {Str()};
  const Args numbers = {Num(), Bool()};
  const Args bound = {Lit("x")};
  const ExprId call = b.constant(Tbl());
  b.ctx().call_candidate_types[call] = strings;
  const ExprId made = b.constant(Tbl());
  b.ctx().call_candidate_types[made] = numbers;
  // The local starts out with made as its value, so a read of version 0 has to be followed back to
  // made to find a list.
  const SymbolIndex local = b.local("list", b.root(), made);
  const ExprId read = b.ref(local, 0);
  const ExprId same = b.expr(Expr::SameAs{read});
  const ExprId non_nil = b.expr(Expr::NonNilView{same});
  const ExprId truthy = b.expr(Expr::TruthyView{non_nil});
  // The narrowing holds two expressions, and both lead to a list. The expected result is numbers,
  // so the search follows the narrowed value and not call, which would give strings.
  const ExprId narrowed = b.expr(Expr::ClassNarrow{truthy, call});
  const ExprId access = b.field(read, "items");
  b.ctx().calls.bound_field_self_type_args[access] = bound;
  // The base of this access has a list of its own, but the access does not inherit it: with no
  // entry for the access itself the answer is none.
  const ExprId plain_access = b.field(read, "other");
  const ExprId constant = b.constant(Num());
  struct Case {
    const char* what;
    ExprId expr;
    std::optional<Args> args;
  };
  const std::vector<Case> cases = {
      {"recorded for the expression", call, strings},
      {"the symbol version read", read, numbers},
      {"through a chain of views", narrowed, numbers},
      {"bound for the field access", access, bound},
      {"a field access with nothing recorded", plain_access, std::nullopt},
      {"another expression", constant, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(generic_args_of_expr(b.ctx(), c.expr), c.args) << c.what;
}

TEST(GenericArgsOfExpr, ACycleOfViewsEnds) {
  ContextBuilder b;
  // The operand is a placeholder. second needs the id of first before first can be pointed at
  // second, so the entry is overwritten below.
  const ExprId first = b.expr(Expr::SameAs{ExprId(0)});
  const ExprId second = b.expr(Expr::NonNilView{first});
  // This closes the loop first, second, first. No expression in it has a recorded list, so the
  // search has to notice the repetition to end at all.
  b.ctx().exprs[first.value()] = Expr(Expr::SameAs{second});
  EXPECT_EQ(generic_args_of_expr(b.ctx(), second), std::nullopt);
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
