// The per-variant rules of resolve_expr_uncached: the simple variants, the three
// views (through the fast path over a symbol and through the rule), the type
// wrappers and the call rule with its result table and widening.
#include <gtest/gtest.h>

#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/guarded.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using resolve::resolve_expr;
using Type = std::optional<ValueType>;

// Each test builds expressions in a small context and compares the type that resolve_expr gives
// them, with std::nullopt meaning no type. Types reach the expressions through constants, through
// symbol versions set with `resolve`, or, for calls, through the hooks stored in resolve_state.
// The call tests replace those hooks with a fixed answer, then fill call_tables and
// call_result_widenings to see how the answer is shaped. This helper makes the two-member unions
// used in the case tables.
ValueType either(ValueType a, ValueType b) { return ValueType::union_pair(std::move(a), std::move(b)); }

TEST(VariantRules, SimpleVariants) {
  ContextBuilder b;
  const FunctionIndex f = b.function();
  const auto [t, te] = b.table_expr();
  const SymbolIndex x = b.local("x", b.root());
  const SymbolIndex y = b.local("y", b.root());
  // Only x gets a type. Version 0 of y exists without one, so a reference to it resolves to no
  // type and does not stop the work.
  b.resolve(x, 0, ValueType::string());
  struct Case {
    const char* name;
    ExprId expr;
    Type want;
  };
  const Case cases[] = {
      {"constant", b.constant(ValueType::number()), ValueType::number()},
      {"typed version", b.ref(x, 0), ValueType::string()},
      {"untyped version", b.ref(y, 0), std::nullopt},
      {"function literal", b.expr(Expr::FunctionLiteral{f}), ValueType::function(f)},
      {"table constructor", te, ValueType::table(t)},
      {"same as", b.expr(Expr::SameAs{b.constant(ValueType::boolean())}), ValueType::boolean()},
      {"unknown", b.expr(Expr::Unknown{}), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_expr(b.ctx(), c.expr), c.want) << c.name;
    // The uncached rule is asked after resolve_expr has already answered for the same expression,
    // and both must agree.
    EXPECT_EQ(resolve::resolve_expr_uncached(b.ctx(), c.expr), c.want) << c.name;
  }
}

TEST(VariantRules, BadIdsStopTheUnitOfWork) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root());
  const ExprId bad_version = b.ref(x, 5);
  // Computed after bad_version was added, and no expression follows, so the id stays beyond the
  // end of `exprs`.
  const ExprId past_end(b.ctx().exprs.size() + 3);
  // A reference to a version that does not exist is a broken id and stops the work, unlike a
  // reference to an existing version that has no type yet.
  EXPECT_TRUE(stop_message([&] { return resolve_expr(b.ctx(), bad_version); }));
  EXPECT_TRUE(stop_message([&] { return resolve::resolve_expr_uncached(b.ctx(), bad_version); }));
  EXPECT_TRUE(stop_message([&] { return resolve_expr(b.ctx(), past_end); }));
}

TEST(VariantRules, ViewsOverASymbolAndOverAnyOtherExpression) {
  const ValueType secret_boolean = ValueType::secret(ValueType::boolean());
  struct Case {
    ExprKind view;
    ValueType inner;
    Type want;
  };
  // A non-nil or truthy view that removes everything gives no type, as with nil or the literal
  // false, and not an empty union. A falsy view differs: an inner type without a falsy part, such
  // as string or the literal true, comes back unchanged. The truthy view also reaches inside a
  // secret wrapper, where boolean becomes the literal true.
  const Case cases[] = {
      {ExprKind::NonNilView, ValueType::nil(), std::nullopt},
      {ExprKind::NonNilView, either(ValueType::nil(), ValueType::string()), ValueType::string()},
      {ExprKind::NonNilView, ValueType::number(), ValueType::number()},
      {ExprKind::TruthyView, ValueType::boolean(), ValueType::boolean_literal(true)},
      {ExprKind::TruthyView, ValueType::boolean_literal(false), std::nullopt},
      {ExprKind::TruthyView, secret_boolean, ValueType::secret(ValueType::boolean_literal(true))},
      {ExprKind::TruthyView, either(ValueType::nil(), ValueType::number()), ValueType::number()},
      {ExprKind::FalsyView, ValueType::string(), ValueType::string()},
      {ExprKind::FalsyView, either(ValueType::string(), ValueType::nil()), ValueType::nil()},
      {ExprKind::FalsyView, ValueType::boolean(), ValueType::boolean_literal(false)},
      {ExprKind::FalsyView, ValueType::boolean_literal(true), ValueType::boolean_literal(true)},
  };
  for (const Case& c : cases) {
    // Each row gets its own context, so the type set for x in one row cannot reach the next.
    ContextBuilder b;
    const SymbolIndex x = b.local("x", b.root());
    b.resolve(x, 0, c.inner);
    const SymbolIndex untyped = b.local("u", b.root());
    // The default branch stands for FalsyView, the one remaining kind in the table.
    auto view = [&](ExprId inner) {
      switch (c.view) {
        case ExprKind::NonNilView: return b.expr(Expr::NonNilView{inner});
        case ExprKind::TruthyView: return b.expr(Expr::TruthyView{inner});
        default: return b.expr(Expr::FalsyView{inner});
      }
    };
    const ExprId over_symbol = view(b.ref(x, 0));
    // SameAs has the same inner type but is not a symbol reference, so this view cannot be
    // answered by the path over a symbol. Both paths must give the same result.
    const ExprId over_other = view(b.expr(Expr::SameAs{b.constant(c.inner)}));
    const ExprId over_untyped = view(b.ref(untyped, 0));
    const std::string label = core::to_debug_string(c.inner) + " view " + std::to_string(int(c.view));
    EXPECT_EQ(resolve_expr(b.ctx(), over_symbol), c.want) << label;
    EXPECT_EQ(resolve_expr(b.ctx(), over_other), c.want) << label;
    // Without an inner type every view is untyped, even the falsy one that otherwise hands back
    // what it cannot narrow.
    EXPECT_FALSE(resolve_expr(b.ctx(), over_untyped)) << label;
  }
}

TEST(VariantRules, TypeWrappersNeedTheirInnerType) {
  ContextBuilder b;
  const SymbolIndex untyped = b.local("u", b.root());
  // This untyped reference serves two roles below: an inner expression without a type, and a
  // class-narrow witness that may be nil.
  const ExprId none = b.ref(untyped, 0);
  const ExprId maybe_string = b.constant(either(ValueType::nil(), ValueType::string()));
  struct Case {
    const char* name;
    ExprId expr;
    Type want;
  };
  // An untyped inner expression wins over whatever the wrapper carries: widening it with string
  // gives no type, not string. With a typed inner, number widened with string gives the union of
  // both.
  const Case cases[] = {
      {"widen", b.expr(Expr::WidenWith{b.constant(ValueType::number()), ValueType::string()}),
       either(ValueType::number(), ValueType::string())},
      {"widen untyped", b.expr(Expr::WidenWith{none, ValueType::string()}), std::nullopt},
      {"exclude nil", b.expr(Expr::NarrowExcludeType{maybe_string, ValueType::nil()}), ValueType::string()},
      {"exclude untyped", b.expr(Expr::NarrowExcludeType{none, ValueType::nil()}), std::nullopt},
      {"narrow to string", b.expr(Expr::NarrowByType{maybe_string, ValueType::string()}), ValueType::string()},
      {"narrow untyped", b.expr(Expr::NarrowByType{none, ValueType::string()}), std::nullopt},
      // The witness may be nil: the inner type stays as it is.
      {"class narrow", b.expr(Expr::ClassNarrow{maybe_string, none}), either(ValueType::nil(), ValueType::string())},
      // A constant witness is never nil: nil goes.
      {"class narrow, witness never nil", b.expr(Expr::ClassNarrow{maybe_string, b.constant(ValueType::number())}),
       ValueType::string()},
      {"class narrow untyped", b.expr(Expr::ClassNarrow{none, b.constant(ValueType::number())}), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_expr(b.ctx(), c.expr), c.want) << c.name;
}

// Gives the same answer to whatever call it is asked about and logs the ids, so a test can check
// both the resulting type and how often the hook was reached.
struct FixedCall final : resolve::ResolveHooks {
  Type answer;
  // Mutable because resolve_call is a const override and still has to append here.
  mutable std::vector<ExprId> asked;
  Type resolve_call(AnalysisContext&, ExprId id, Expr::Call&) const override {
    asked.push_back(id);
    return answer;
  }
};

TEST(VariantRules, CallsTakeTheirResultTableThenTheWidening) {
  struct Case {
    const char* name;
    Type answer;
    bool table;
    std::optional<ValueType> widening;
    Type want;
  };
  // Filled per case: the result table is the context's first table.
  const TableIndex m(0);
  // The hook's answer comes first: without one, neither a result table nor a widening supplies a
  // type. A result table replaces only the plain table in the answer, so nil or table becomes nil
  // or table(m) and the nil member stays.
  const Case cases[] = {
      {"no type", std::nullopt, true, ValueType::string(), std::nullopt},
      {"plain", ValueType::number(), false, std::nullopt, ValueType::number()},
      {"result table", ValueType::table(), true, std::nullopt, ValueType::table(m)},
      {"table in a union", either(ValueType::nil(), ValueType::table()), true, std::nullopt,
       either(ValueType::nil(), ValueType::table(m))},
      {"widened", ValueType::number(), false, ValueType::string(), either(ValueType::number(), ValueType::string())},
      // Shaped first, then widened: the plain table of the widening absorbs the result table
      // (the other order would give the result table alone).
      {"both", ValueType::table(), true, ValueType::table(), ValueType::table()},
  };
  for (const Case& c : cases) {
    ContextBuilder b;
    // The expected types above were built with index 0 before this context existed, so the first
    // table must really get that index or the comparisons would mean nothing.
    ASSERT_EQ(b.table(), m);
    Expr::Call call;
    call.callee = b.constant(ValueType::function());
    const ExprId id = b.expr(std::move(call));
    // Both maps are keyed by the call's expression id, so they can be filled only after b.expr has
    // returned it, and must be filled before the call is resolved.
    if (c.table) b.ctx().call_tables.emplace(id, m);
    if (c.widening) b.ctx().resolve_state.call_result_widenings.emplace(id, *c.widening);
    auto hooks = std::make_shared<FixedCall>();
    hooks->answer = c.answer;
    // The test keeps its own shared pointer to the hooks in order to read `asked` afterwards.
    b.ctx().resolve_state.hooks = hooks;
    EXPECT_EQ(resolve_expr(b.ctx(), id), c.want) << c.name;
    // The hook is asked exactly once, with the id of the call and not that of its callee.
    EXPECT_EQ(hooks->asked, std::vector<ExprId>{id}) << c.name;
  }
}

TEST(VariantRules, TheDefaultHooksLeaveCallsUntyped) {
  ContextBuilder b;
  Expr::Call call;
  call.callee = b.constant(ValueType::function());
  const ExprId id = b.expr(std::move(call));
  // The callee has a function type, but without a hook that answers, this alone gives the call no
  // result type.
  EXPECT_FALSE(resolve_expr(b.ctx(), id));
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
