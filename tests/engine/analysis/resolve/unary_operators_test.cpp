// Unary operators and the metamethod lookup on tables and their metatables.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/type_builders.hpp"
#include "engine/analysis/resolve/metamethods.hpp"
#include "engine/analysis/resolve/unary_operators.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "type_text.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

using namespace core::test;
using core::ValueType;
using testing::type_text;
using Op = OperatorCode;

// Checks how a metamethod is found on a table and its metatable, and what type a unary operator
// gives as a result. The fixture builds tables whose fields hold a function in one of two ways, as
// a literal value or as a declared type, and links a metatable through `extends`.
// metamethod_return_type is tested by itself first; the operator cases then build on the same
// lookup for length and negation. Results are compared as text, so that a missing type is compared
// and printed like any other.
class Metamethods : public ::testing::Test {
 protected:
  // A function returning `returns` (none: no declared return).
  FunctionIndex function_returning(std::optional<ValueType> returns) {
    Function f;
    if (returns) f.return_annotations.push_back(*returns);
    return b.function(f);
  }
  // A field holding the function as its value (a function literal).
  FieldInfo literal_field(FunctionIndex f) {
    FieldInfo field;
    field.value_expr = b.expr(Expr::FunctionLiteral{f});
    return field;
  }
  // A field declared with the function's type and a value that is no function.
  FieldInfo typed_field(FunctionIndex f) {
    FieldInfo field;
    field.ty = ValueType::function(f);
    // The value is a number, so the function can be found only through the declared type.
    field.value_expr = b.constant(Num());
    return field;
  }
  FieldInfo value_field(ValueType type) {
    FieldInfo field;
    field.value_expr = b.constant(std::move(type));
    return field;
  }
  TableIndex table(std::string_view name, FieldInfo field, std::optional<TableIndex> metatable = std::nullopt) {
    TableInfo t;
    t.fields.insert_or_assign(name, std::move(field));
    t.extends = metatable;
    return b.table(std::move(t));
  }

  testing::ContextBuilder b;
};

TEST_F(Metamethods, MetatableFirstThenOwnField) {
  // The two functions return different types, so the result tells which was used: string from the
  // metatable, boolean from the table itself.
  const TableIndex meta_len = table("__len", typed_field(function_returning(Str())));
  const TableIndex with_meta = table("__len", literal_field(function_returning(Bool())), meta_len);
  EXPECT_EQ(type_text(metamethod_return_type(b.ctx(), with_meta, "__len")), type_text(Str()));

  // The metatable's field holds no function: the table's own function answers.
  const TableIndex meta_value = table("__len", value_field(Num()));
  const TableIndex own = table("__len", literal_field(function_returning(Bool())), meta_value);
  EXPECT_EQ(type_text(metamethod_return_type(b.ctx(), own, "__len")), type_text(Bool()));

  // Only the first declared return counts; none declared gives no type.
  Function two;
  two.return_annotations = {Num(), Str()};
  const TableIndex first = table("__unm", literal_field(b.function(two)));
  EXPECT_EQ(type_text(metamethod_return_type(b.ctx(), first, "__unm")), type_text(Num()));
  const TableIndex bare = table("__unm", literal_field(function_returning(std::nullopt)));
  EXPECT_EQ(type_text(metamethod_return_type(b.ctx(), bare, "__unm")), type_text(std::nullopt));
  // The table has `__unm` but no `__len`, and no metatable to ask, so there is no type.
  EXPECT_EQ(type_text(metamethod_return_type(b.ctx(), bare, "__len")), type_text(std::nullopt));

  // The metatable's parents are not searched.
  TableInfo derived;
  // The parent does have a `__len` returning a string, so finding no type shows that the search
  // stops at the metatable itself.
  derived.parents.push_back(meta_len);
  const TableIndex derived_meta = b.table(derived);
  TableInfo user;
  user.extends = derived_meta;
  EXPECT_EQ(type_text(metamethod_return_type(b.ctx(), b.table(user), "__len")), type_text(std::nullopt));
}

TEST_F(Metamethods, UnaryOperators) {
  const ValueType vector = Tbl(b.table().value());
  const TableIndex meta = table("__len", literal_field(function_returning(Str())));
  TableInfo with_meta;
  with_meta.extends = meta;
  // `__unm` sits on the table itself and `__len` on its metatable, so one operand covers both
  // places of the lookup.
  with_meta.fields.insert_or_assign("__unm", literal_field(function_returning(vector)));
  const ValueType t = Tbl(b.table(with_meta).value());
  const ValueType plain = Tbl(b.table().value());

  struct Case {
    Op op;
    std::optional<ValueType> operand;
    std::optional<ValueType> expected;
  };
  // `not` gives a boolean even for an unknown operand, while length and negation need a type to
  // start from. Length falls back to number where no metamethod answers, as for the plain table;
  // negation has no such fallback and gives no type. Negation looks through an alias and accepts a
  // union if its members are all numbers, so number or 2 works and number or nil does not. Add is
  // not a unary operator and gives nothing.
  const std::vector<Case> cases = {
      {Op::Not, std::nullopt, Bool()},
      {Op::Not, Num(), Bool()},
      {Op::Len, std::nullopt, std::nullopt},
      {Op::Sub, std::nullopt, std::nullopt},
      {Op::Len, t, Str()},
      {Op::Len, Sec(t), Str()},
      {Op::Len, plain, Num()},
      {Op::Len, Str(), Num()},
      {Op::Len, Tbl(), Num()},
      {Op::Sub, NumLit("3"), Num()},
      {Op::Sub, Sec(Num()), Num()},  // not secret again
      {Op::Sub, Alias("N", Join({Num(), NumLit("2")})), Num()},
      {Op::Sub, Join({Num(), Nil()}), std::nullopt},
      {Op::Sub, t, vector},
      {Op::Sub, plain, std::nullopt},
      {Op::Sub, Str(), std::nullopt},
      {Op::Add, Num(), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(type_text(unary_operator_type(b.ctx(), c.op, c.operand)), type_text(c.expected))
        << static_cast<int>(c.op) << " " << type_text(c.operand);
  }
}

TEST(BinaryMetamethodNames, ByOperator) {
  EXPECT_EQ(binary_metamethod_name(Op::Concat), "__concat");
  // The same operator code stands for subtraction and negation; the binary lookup must give
  // `__sub`, not the `__unm` used for the unary form.
  EXPECT_EQ(binary_metamethod_name(Op::Sub), "__sub");
  EXPECT_EQ(binary_metamethod_name(Op::Pow), "__pow");
  EXPECT_EQ(binary_metamethod_name(Op::Len), std::nullopt);
  // Equality is a binary operator but gets no name here, so callers must handle a missing name for
  // more than unary codes.
  EXPECT_EQ(binary_metamethod_name(Op::Equal), std::nullopt);
  EXPECT_EQ(binary_metamethod_name(Op::None), std::nullopt);
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve
