// Binary expressions: untyped operands, the optional-field step of `and` / `or`,
// and whole expressions of Lua snippets.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/type_builders.hpp"
#include "engine/analysis/resolve/binary_expressions.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "resolve_fixture.hpp"
#include "type_text.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

using namespace core::test;
using core::ValueType;
using testing::type_text;
using Op = OperatorCode;

// Tests the typing of binary expressions at three levels. Operator results are checked on bare
// operand types, the nil that an optional field adds is checked on hand-built field accesses, and
// whole Lua snippets run through the expression resolver. Types are compared as text, so a missing
// type is an ordinary expected value and a failure prints readable types.
TEST(BinaryExpressionType, UntypedOperands) {
  testing::ContextBuilder b;
  // An empty operand stands for an expression whose type is not known, and an empty expected value
  // for an operator that gives no type. Neither is the same as the Lua type nil, which is written
  // Nil().
  struct Case {
    Op op;
    std::optional<ValueType> left;
    std::optional<ValueType> right;
    std::optional<ValueType> expected;
  };
  const std::optional<ValueType> none;
  // With the right side untyped, `or` answers only if the left type can't be falsy: "a" is kept,
  // while string|nil, false and any give nothing. With the left side untyped, a right type of only
  // nil or false gives nothing, but string|nil is kept whole, nil included. Comparisons give
  // boolean with no typed operand at all, while arithmetic and concatenation need one operand that
  // fits: Add with a number gives number, Add with a string gives nothing.
  const std::vector<Case> cases = {
      {Op::Or, Lit("a"), none, Lit("a")},  // a string is always truthy
      {Op::Or, Sec(Alias("A", Num())), none, Sec(Alias("A", Num()))},
      {Op::Or, False(), none, none},
      {Op::Or, Join({Str(), Nil()}), none, none},
      {Op::Or, Any(), none, none},
      {Op::Or, none, Lit("x"), Lit("x")},
      {Op::Or, none, Nil(), none},
      {Op::Or, none, CI(False()), none},
      {Op::Or, none, Join({Str(), Nil()}), Join({Str(), Nil()})},
      {Op::Or, none, none, none},
      {Op::And, Num(), none, none},
      {Op::And, none, Num(), none},
      {Op::Equal, none, none, Bool()},
      {Op::Less, Num(), none, Bool()},
      {Op::NotEqual, none, Tbl(), Bool()},
      {Op::Add, Num(), none, Num()},
      {Op::Add, Str(), none, none},
      {Op::Pow, none, Join({NumLit("1"), NumLit("2")}), Num()},
      {Op::Mod, none, none, none},
      {Op::Concat, Join({Str(), Nil()}), none, Str()},
      {Op::Concat, Nil(), none, none},
      {Op::Concat, none, Num(), Str()},
      {Op::Concat, none, none, none},
      {Op::Not, Num(), none, none},
      {Op::Len, none, none, none},
      {Op::None, none, none, none},
      // Both typed: the operator table.
      {Op::Add, Num(), NumLit("1"), Num()},
      {Op::Or, Join({Num(), Nil()}), Str(), Join({Num(), Str()})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(type_text(binary_expression_type(b.ctx(), c.op, c.left, c.right)), type_text(c.expected))
        << static_cast<int>(c.op) << " " << type_text(c.left) << " " << type_text(c.right);
  }
}

// t.f where f is flagged optional on t's table (or one of a union's tables).
class OptionalField : public ::testing::Test {
 protected:
  void SetUp() override {
  }

  // The field's declared type and its value are both string, so tables made with flags 1 and 0
  // differ in the flag alone.
  TableIndex table_with(std::string name, std::uint8_t flag) {
    TableInfo t;
    FieldInfo f;
    f.ty = Str();
    f.value_expr = b.constant(Str());
    f.flag_c = flag;
    t.fields.insert_or_assign(name, f);
    return b.table(std::move(t));
  }
  // The expression `receiver.name` over a local of the given type, wrapped in `wrap` views.
  ExprId access(const ValueType& receiver, std::string name, int views = 0) {
    // The counter gives each access its own local (t0, t1, ...), so the receiver type set for one
    // case can't reach the next.
    const SymbolIndex s = b.local("t" + std::to_string(next_++), b.root());
    b.resolve(s, 0, receiver);
    ExprId e = b.field(b.ref(s, 0), std::move(name));
    // Even steps add a non-nil view and odd steps an alias, so three views give a non-nil view
    // around an alias around a non-nil view.
    for (int i = 0; i < views; ++i) e = i % 2 ? b.expr(Expr::SameAs{e}) : b.expr(Expr::NonNilView{e});
    return e;
  }

  testing::ContextBuilder b;
  int next_ = 0;
};

TEST_F(OptionalField, LeftOperandAdmitsNil) {
  const ValueType flagged = Tbl(table_with("f", 1).value());
  const ValueType unflagged = Tbl(table_with("f", 0).value());
  const ValueType with_nil = Join({Str(), Nil()});
  struct Case {
    ValueType receiver;
    std::string field;
    int views;
    ValueType left;
    ValueType expected;
  };
  // The left type is handed in rather than read from the field, which is how a string field can be
  // tried with string|boolean. That one stays unchanged because a boolean may be false. A secret
  // wrapper is opened when it is the whole receiver, but not when it sits on a union member, so
  // that case gains no nil.
  const std::vector<Case> cases = {
      {flagged, "f", 0, Str(), with_nil},
      {flagged, "f", 3, Str(), with_nil},  // through views and aliases
      {Sec(flagged), "f", 0, Str(), with_nil},
      {Join({unflagged, I({Num(), flagged})}), "f", 0, Str(), with_nil},
      {Join({Sec(flagged), Nil()}), "f", 0, Str(), Str()},  // members' wrappers stay closed
      {unflagged, "f", 0, Str(), Str()},
      {flagged, "g", 0, Str(), Str()},
      {flagged, "f", 0, Join({Str(), Bool()}), Join({Str(), Bool()})},  // not always truthy
  };
  for (const Case& c : cases) {
    const ExprId e = access(c.receiver, c.field, c.views);
    EXPECT_EQ(D(with_optional_field_nil(b.ctx(), e, c.left)), D(c.expected)) << D(c.receiver) << " " << c.field;
  }
  // The left operand is no field access.
  EXPECT_EQ(D(with_optional_field_nil(b.ctx(), b.constant(Str()), Str())), D(Str()));
}

// The type of the value a snippet's last `local v = ...` assigns.
std::string value_type_of(std::string_view source) {
  testing::Resolved r = testing::build_only(source);
  const std::optional<SymbolIndex> v = r.symbol_named("v");
  // The two marker texts tell a snippet that defines no `v`, or gives it no source, from one whose
  // expression was resolved and has no type.
  if (!v) return "<no v>";
  const std::optional<ExprId> expr = r.ctx.last_version(*v).source;
  if (!expr) return "<no source>";
  return type_text(resolve_expr(r.ctx, *expr));
}

TEST(BinaryExpressions, LuaSnippets) {
  struct Case {
    const char* source;
    std::optional<ValueType> expected;
  };
  // Arithmetic takes the string '10' as a number, and concatenation takes numbers. Ordering needs
  // operands of one kind, so 1 < '2' has no type, whereas equality is boolean even for a table and
  // a number. For `(true and 1) + 1` the inner `and` must first give the number 1, and `nil and 1`
  // stops at its falsy left side and stays nil.
  const std::vector<Case> cases = {
      {"local v = 1 + 2", Num()},
      {"local v = 1 .. 2", Str()},
      {"local v = '10' + 1", Num()},
      {"local v = {} + 1", std::nullopt},
      {"local v = nil + 1", std::nullopt},
      {"local v = 1 < '2'", std::nullopt},
      {"local v = 'a' < 'b'", Bool()},
      {"local v = {} == 1", Bool()},
      {"local v = 'n=' .. nil", std::nullopt},
      {"local v = (true and 1) + 1", Num()},
      {"local v = (false or 'a') .. 1", Str()},
      {"local v = (nil or {}) .. 1", std::nullopt},
      {"local v = nil and 1", Nil()},
      {"local v = -'x'", std::nullopt},
      {"local v = -4", Num()},
      {"local v = #'abc'", Num()},
      {"local v = not nil", Bool()},
  };
  for (const Case& c : cases) EXPECT_EQ(value_type_of(c.source), type_text(c.expected)) << c.source;
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve
