// The table behind a symbol version or an expression, and types from memoised results only.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/table_fixtures.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "short_types.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

using core::ValueType;
using namespace testing::short_types;
using testing::ContextBuilder;
using testing::TestStoreBuilder;

ExprId or_expr(ContextBuilder& b, ExprId lhs, ExprId rhs) {
  Expr::Binary e;
  e.op = OperatorCode::Or;
  e.lhs = lhs;
  e.rhs = rhs;
  return b.expr(e);
}

// A table constructor counts as a source only as an operand of an or; asked about directly, it
// gives nothing. That keeps the expected results tied to the walk through operators and views.
TEST(ExprTableSource, LooksThroughOrAndViews) {
  ContextBuilder b;
  const auto [left, left_expr] = b.table_expr();
  const auto [right, right_expr] = b.table_expr();
  const ExprId either_table = or_expr(b, left_expr, right_expr);
  const ExprId untyped = b.expr(Expr::Unknown{});
  struct Case {
    const char* what;
    ExprId expr;
    std::optional<TableIndex> table;
  };
  // In the nested row the outer right operand is itself an or, whose own right operand gives the
  // left table. The bracket read has that same table as its receiver, but reading from a table
  // does not make the table the source of the result.
  const std::vector<Case> cases{
      {"the right operand first", either_table, right},
      {"the left when the right has none", or_expr(b, left_expr, untyped), left},
      {"a nested or", or_expr(b, untyped, or_expr(b, untyped, left_expr)), left},
      {"a bracket read gives none", or_expr(b, untyped, b.expr(Expr::BracketIndex{left_expr, b.constant(N), {}})),
       std::nullopt},
      {"through a view", b.expr(Expr::NonNilView{b.expr(Expr::SameAs{either_table})}), right},
      {"a table constructor alone is no source", left_expr, std::nullopt},
      {"nor another operator", b.expr(Expr::Binary{OperatorCode::None, left_expr, right_expr}), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(expr_table_source(b.ctx(), c.expr), c.table) << c.what;
}

TEST(SymbolVersionTable, TablesOfDefinitionsAndTypes) {
  ContextBuilder b;
  const auto [t, t_expr] = b.table_expr();
  const TableIndex other = b.table();
  const SymbolIndex x = b.local("x", b.root(), t_expr);
  // x = keep(x): a call that returns its first argument.
  Expr::Call call;
  call.callee = b.constant(ValueType::function());
  call.args = ArgumentBlock(std::vector<ExprId>{b.ref(x, 0)});
  const ExprId call_expr = b.expr(call);
  // The entry maps the call to the position of the argument it returns. The lookup for the later
  // version of x goes from the call to argument 0, which is x at version 0, and from there to the
  // constructor's table.
  b.ctx().call_returns_argument[call_expr] = 0;
  const std::uint64_t passed = b.assign(x, b.root(), call_expr);
  // y is typed only: a union, then a bracket read of a table-typed value.
  const SymbolIndex y = b.local("y", b.root(), b.constant(N));
  b.resolve(y, 0, either(N, ValueType::table(other)));
  const std::uint64_t read = b.assign(y, b.root(), b.expr(Expr::BracketIndex{t_expr, b.constant(S), {}}));
  // This version is resolved to a table type just as version 0 of y has one in its union, yet the
  // expected answer is none: the bracket read that defines the version rules out using its type.
  b.resolve(y, read, ValueType::table(other));
  const ExprId value = b.constant(N);
  EXPECT_EQ(symbol_version_table(b.ctx(), x, 0, "f", value), t) << "the constructor";
  EXPECT_EQ(symbol_version_table(b.ctx(), x, passed, "f", value), t) << "through the call returning x";
  EXPECT_EQ(symbol_version_table(b.ctx(), y, 0, "f", value), other) << "a union's first table";
  EXPECT_EQ(symbol_version_table(b.ctx(), y, read, "f", value), std::nullopt) << "a bracket read skips the type";
}

TEST(SymbolVersionTable, IntersectionsWithSharedClasses) {
  TestStoreBuilder store;
  TableInfo cls;
  cls.name = "Shared";
  const TableIndex shared = store.class_table("Shared", cls);
  const TableIndex excluded = store.table();
  StoreRef built = store.build();
  // The exclusion is added to a copy of the built store, and the context is built from that copy,
  // so the lookups below see the table as excluded.
  auto with_excluded = std::make_shared<PreResolvedGlobals>(*built);
  with_excluded->excluded_tables.insert(excluded);
  ContextBuilder b(with_excluded);
  TableInfo has_field;
  has_field.fields.insert_or_assign("f", testing::field_of(b.constant(N)));
  const TableIndex local_with_field = b.table(has_field);
  const TableIndex local = b.table();
  const TableIndex other_local = b.table();
  const ExprId value = b.constant(N);
  const ExprId nil_value = b.constant(NIL);
  struct Case {
    const char* what;
    ValueType type;
    ExprId value;
    std::optional<TableIndex> table;
  };
  // The row order follows the cases of the choice. Excluded tables and any are dropped first, and
  // a single remaining table is the answer. With several left, a table that already has "f" means
  // no answer, even beside a shared one. Otherwise the shared table is chosen although the file's
  // table is listed first, unless the value written is nil.
  const std::vector<Case> cases{
      {"the one table beside excluded ones and any",
       ValueType::intersection({ValueType::table(excluded), ValueType::table(local), ANY}), value, local},
      {"a table that has the field already", ValueType::intersection({ValueType::table(shared),
                                                                      ValueType::table(local_with_field)}),
       value, std::nullopt},
      {"else the shared table", ValueType::intersection({ValueType::table(local), ValueType::table(shared)}), value,
       shared},
      {"not for a nil value", ValueType::intersection({ValueType::table(local), ValueType::table(shared)}), nil_value,
       std::nullopt},
      {"file tables only when the declaration types the symbol so",
       ValueType::intersection({ValueType::table(local), ValueType::table(other_local)}), value, std::nullopt},
  };
  for (const Case& c : cases) {
    // Each symbol is declared without a defining expression, so the resolved type alone has to
    // supply the answer.
    const SymbolIndex s = b.local("s", b.root());
    b.resolve(s, 0, c.type);
    EXPECT_EQ(symbol_version_table(b.ctx(), s, 0, "f", c.value), c.table) << c.what;
  }
  // The same two file tables gave no answer in the last row. Here the declaring expression has
  // exactly the resolved type, and the first member of the intersection is returned.
  const ValueType two_locals = ValueType::intersection({ValueType::table(local), ValueType::table(other_local)});
  const SymbolIndex declared = b.local("d", b.root(), b.constant(two_locals));
  b.resolve(declared, 0, two_locals);
  EXPECT_EQ(symbol_version_table(b.ctx(), declared, 0, "f", value), local) << "declared with exactly that type";
}

TEST(MemoOnlyType, ReadsOnlyWhatIsKnown) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", b.root(), b.constant(N));
  // The resolved type differs on purpose from the defining constant: N or nil against plain N. A
  // result with nil can therefore come only from the version's record, not from looking at the
  // definition.
  b.resolve(x, 0, or_nil(N));
  const SymbolIndex unresolved = b.local("u", b.root(), b.constant(S));
  const ExprId x_ref = b.ref(x, 0);
  ExprId deep = x_ref;
  // Eight aliases exceed the depth the lookup follows, while one is within it. The exact limit is
  // not pinned by this test.
  for (int i = 0; i < 8; ++i) deep = b.expr(Expr::SameAs{deep});
  struct Case {
    const char* what;
    ExprId expr;
    std::optional<ValueType> type;
  };
  // No expression has a memoised type in this test, so the constant gives nothing although its
  // type is written in it. The unresolved version likewise gives nothing despite its string
  // constant, and the field read stops at its receiver.
  const std::vector<Case> cases{
      {"a version's resolved type", x_ref, or_nil(N)},
      {"through one alias", b.expr(Expr::SameAs{x_ref}), or_nil(N)},
      {"not through eight", deep, std::nullopt},
      {"without nil", b.expr(Expr::NonNilView{x_ref}), N},
      {"its truthy part", b.expr(Expr::TruthyView{x_ref}), N},
      {"an unresolved version", b.ref(unresolved, 0), std::nullopt},
      {"a constant is never resolved here", b.constant(S), std::nullopt},
      {"a field of an unmemoised receiver", b.field(b.constant(S), "f"), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(memo_only_type(b.ctx(), c.expr, 0), c.type) << c.what;
}

TEST(MemoOnlyType, MemoisedTypesAnswerFirst) {
  ContextBuilder b;
  const ExprId constant = b.constant(S);
  // The memo is sized after the constant exists and before its entry is set, so that there is a
  // slot for its id.
  size_memo(b.ctx());
  set_memo(b.ctx(), constant, ValueType::string_literal("m"));
  EXPECT_EQ(memo_only_type(b.ctx(), constant, 0), ValueType::string_literal("m"));
  // The view has no memo entry of its own, so the literal "m" must come from the constant beneath
  // it; that type has no nil to remove and passes through unchanged.
  EXPECT_EQ(memo_only_type(b.ctx(), b.expr(Expr::NonNilView{constant}), 0), ValueType::string_literal("m"));
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve
