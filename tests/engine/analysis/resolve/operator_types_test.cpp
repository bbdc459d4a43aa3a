// The operator table on typed operands, its operand tests, `and` / `or`, secret
// operands and the metamethod fallback.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/type_builders.hpp"
#include "engine/analysis/resolve/operator_types.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "type_text.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

using namespace core::test;
using core::ValueType;
using testing::type_text;
using Op = OperatorCode;

// One row of an operator table. An `expected` of nullopt means that operator_result_type gives no
// type for the pair, which is different from a nil result: `nil and string` expects Nil.
struct Case {
  Op op;
  ValueType left;
  ValueType right;
  std::optional<ValueType> expected;
};

// Both sides go through type_text, so an absent type and a present one compare as text. EXPECT_EQ
// does not stop the loop: one failing row still lets the later rows run, and the message names the
// operator by its numeric code with both operands.
void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(type_text(operator_result_type(c.op, c.left, c.right)), type_text(c.expected))
        << static_cast<int>(c.op) << " " << D(c.left) << " " << D(c.right);
  }
}

// The rows fix which rule wins when several could apply. Two numeric literals add to plain Num,
// not to a literal, and two numbers concatenate to Str. A table operand gives arithmetic no type
// here but is accepted by an ordered comparison, so `Tbl() >= 1` is Bool. Strings coerce for
// arithmetic only: `"10" + 1` is Num, while `1 < "2"` has no type. Equality takes unlike operands,
// such as a function and a string.
TEST(OperatorResultType, ArithmeticConcatAndComparisons) {
  // Number or nil is accepted as a whole by arithmetic and concatenation, although Nil alone is
  // refused by both. The rows with `opt_num` and with `Nil()` hold the two cases apart.
  const ValueType opt_num = Join({Num(), Nil()});
  expect_cases({
      {Op::Add, NumLit("1"), NumLit("2"), Num()},
      {Op::Concat, NumLit("1"), NumLit("2"), Str()},
      {Op::Add, Lit("10"), NumLit("1"), Num()},  // strings coerce
      {Op::Mul, Lit("a"), Lit("b"), Num()},
      {Op::Sub, Num(), Lit("3"), Num()},
      {Op::Add, Tbl(), NumLit("1"), std::nullopt},  // left to the metamethod
      {Op::Add, Tbl(4), Num(), std::nullopt},
      {Op::Add, opt_num, NumLit("1"), Num()},
      {Op::Add, Nil(), NumLit("1"), std::nullopt},
      {Op::Pow, Any(), Tbl(), Num()},  // Any on the left wins before the table test
      {Op::Mod, Bool(), Any(), Num()},
      {Op::Div, Bool(), Num(), std::nullopt},
      {Op::Add, Join({Num(), Str()}), Num(), std::nullopt},  // unions never coerce
      {Op::Sub, CI(Lit("x")), Num(), Num()},
      {Op::Less, Str(), Str(), Bool()},
      {Op::Less, NumLit("1"), Lit("2"), std::nullopt},
      {Op::GreaterEqual, Tbl(), NumLit("1"), Bool()},
      {Op::LessEqual, Num(), Any(), Bool()},
      {Op::Greater, Nil(), Num(), std::nullopt},
      {Op::Equal, Tbl(), Nil(), Bool()},
      {Op::NotEqual, Fn(), Str(), Bool()},
      {Op::Concat, Lit("n="), opt_num, Str()},
      {Op::Concat, Lit("n="), Nil(), std::nullopt},
      {Op::Concat, Lit("x"), Tbl(), std::nullopt},
      {Op::Concat, Alias("Name", Str()), Join({Bool(), Num()}), Str()},
      {Op::Not, Num(), Num(), std::nullopt},
      {Op::Len, Num(), Num(), std::nullopt},
      {Op::None, Num(), Num(), std::nullopt},
  });
}

// `or` keeps the part of the left operand that can be truthy and adds the right one only if the
// left can be falsy: `boolean or 0` would keep true and add 0. `and` does the reverse: `boolean
// and 1` gives false or 1. Two results do not follow from that alone: an Any on the left of `and`
// contributes nil, and `boolean and nil` is plain Nil, without false. Two different functions
// under `or` become the function type without an index.
TEST(OperatorResultType, LogicalOperators) {
  const ValueType opt_num = Join({Num(), Nil()});
  // Literals show that the operand's own type is carried through. `opt_num or 0` expects the
  // number type joined with the literal 0, where an arithmetic operator would answer plain Num.
  const ValueType one = NumLit("1");
  const ValueType zero = NumLit("0");
  expect_cases({
      {Op::Or, opt_num, zero, Join({Num(), zero})},
      {Op::Or, Join({Str(), Bool()}), zero, Join({Str(), True(), zero})},
      {Op::Or, Bool(), Nil(), Join({True(), Nil()})},
      {Op::Or, Bool(), False(), Bool()},
      {Op::Or, Fn(1), Fn(2), Fn()},
      {Op::Or, Fn(1), one, Fn(1)},
      {Op::Or, Any(), one, Any()},
      {Op::Or, Nil(), Str(), Str()},
      {Op::Or, False(), Str(), Str()},
      {Op::Or, True(), Str(), True()},
      {Op::Or, Join({Str(), Num()}), one, Join({Str(), Num()})},  // cannot fall through
      {Op::Or, Tbl(3), one, Tbl(3)},
      {Op::And, Join({Tbl(3), Nil()}), Str(), Join({Nil(), Str()})},
      {Op::And, Bool(), one, Join({False(), one})},
      {Op::And, Any(), one, Join({one, Nil()})},
      {Op::And, True(), Str(), Str()},
      {Op::And, Nil(), Str(), Nil()},
      {Op::And, False(), Str(), False()},
      {Op::And, Bool(), Nil(), Nil()},
      {Op::And, Bool(), True(), Bool()},
      {Op::And, Join({Num(), Bool()}), Str(), Join({False(), Str()})},
      {Op::And, Join({Num(), Str()}), Tbl(1), Tbl(1)},
      {Op::And, Num(), Tbl(1), Tbl(1)},
      // Literals stay: `and` / `or` do not widen numbers.
      {Op::Or, Alias("A", CI(Lit("x"))), one, Lit("x")},
  });
}

// Concatenation and the logical operators can pass the secret wrapper on; arithmetic and
// comparisons drop it, so a secret number plus 1 is plain Num. When a union would hold both a
// secret type and its plain form, the secret one absorbs the other: `(number or nil) or secret
// number` is just Sec(Num), and so is `secret number or 0`.
TEST(OperatorResultType, SecretOperands) {
  const ValueType secret_str = Sec(Str());
  const ValueType secret_num = Sec(Num());
  expect_cases({
      {Op::Concat, secret_str, Str(), Sec(Str())},
      {Op::Add, secret_num, NumLit("1"), Num()},
      {Op::Equal, secret_num, NumLit("1"), Bool()},
      {Op::Less, secret_num, Num(), Bool()},
      {Op::Or, secret_num, NumLit("0"), Sec(Num())},
      {Op::Or, Join({Num(), Nil()}), secret_num, Sec(Num())},
      {Op::And, Bool(), secret_str, Join({False(), Sec(Str())})},
      {Op::And, Sec(Bool()), Str(), Join({False(), Str()})},  // only the right side's payloads count for `and`
      // A boolean payload marks only a plain boolean result: the `true` left after `or` stays plain.
      {Op::Or, Sec(Bool()), Str(), Join({True(), Str()})},
      {Op::Concat, secret_str, Tbl(), std::nullopt},
      // The payload's case-insensitive wrapper is not opened: the plain string stays plain.
      {Op::Or, Sec(CI(Str())), NumLit("1"), Str()},
  });
}

// The two arithmetic predicates are checked on the same pairs, so each row also shows that one
// does not answer for the other. The ordered comparison has its own rows below because its rules
// for unions and intersections differ.
TEST(OperatorResultType, OperandTests) {
  struct Pair {
    ValueType left;
    ValueType right;
    // True if at least one side is a string and the other a string or number. Two numbers are
    // false, since nothing has to be converted, and a union with a string member is false too.
    bool coercible;
    // True if a side is a union of number and nil and the other side is numeric as well. A bare
    // nil does not qualify, nor does a union that also holds a string.
    bool nil_tolerant;
  };
  const std::vector<Pair> pairs = {
      {Lit("1"), Num(), true, false},
      {Str(), Str(), true, false},
      {Num(), Lit("x"), true, false},
      {Num(), Num(), false, false},
      {Sec(Str()), NumLit("2"), true, false},
      {Join({Str(), Nil()}), Num(), false, false},
      {Join({Num(), Nil()}), NumLit("3"), false, true},
      {Nil(), Num(), false, false},
      {Join({NumLit("1"), Nil()}), Join({Num(), Nil()}), false, true},
      {Join({Num(), Str(), Nil()}), Num(), false, false},
  };
  for (const Pair& p : pairs) {
    // No row expects both answers to be true: a nil in the union already rules out coercion, and a
    // string rules out the nil-tolerant case.
    EXPECT_EQ(string_number_coercible(p.left, p.right), p.coercible) << D(p.left) << " " << D(p.right);
    EXPECT_EQ(nil_tolerant_number_operands(p.left, p.right), p.nil_tolerant) << D(p.left) << " " << D(p.right);
  }

  struct Comparison {
    ValueType left;
    ValueType right;
    bool comparable;
  };
  // For a union every member has to compare; for an intersection one fitting member is enough.
  // With number & string on the left and number | string on the right, each right member finds its
  // partner, so the answer is true. With number & boolean, the right side's string finds none, so
  // it is false. Nil and function operands are refused unless the other side accepts anything.
  const std::vector<Comparison> comparisons = {
      {Num(), Num(), true},
      {Num(), Str(), false},
      {Str(), Join({Str(), Tbl()}), true},
      {Str(), Join({Str(), Nil()}), false},
      {Join({Num(), Str()}), Num(), false},
      {Join({}), Nil(), true},  // an empty union compares
      {I({Tbl(1), Num()}), Str(), true},  // the table member compares with anything
      {I({Num(), Bool()}), Join({Num(), Str()}), false},  // every member of a right union must compare
      {I({Num(), Str()}), Join({Num(), Str()}), true},
      {Alias("A", Num()), Num(), true},
      {Alias("A", Num()), Str(), false},
      {CI(Str()), Join({Str(), ValueType::userdata()}), true},
      {Nil(), Any(), true},
      {Bool(), TV("T"), true},
      {Fn(), Fn(), false},
      {Num(), I({Str(), Num()}), true},
  };
  for (const Comparison& c : comparisons) {
    EXPECT_EQ(ordered_comparable(c.left, c.right), c.comparable) << D(c.left) << " " << D(c.right);
  }
}

TEST(BinaryOperatorType, MetamethodOfTheLeftTableAndDeduplication) {
  testing::ContextBuilder b;
  TableInfo vector_class;
  vector_class.name = "Vector";
  const TableIndex vector_id = b.table(vector_class);
  Function add;
  add.return_annotations.push_back(Tbl(vector_id.value()));
  const FunctionIndex add_id = b.function(add);
  // The metatable is an ordinary table whose "__add" field holds a function literal. The result
  // type is read from that function's return annotation, here the Vector table.
  TableInfo meta;
  FieldInfo add_field;
  add_field.value_expr = b.expr(Expr::FunctionLiteral{add_id});
  meta.fields.insert_or_assign("__add", add_field);
  const TableIndex meta_id = b.table(meta);
  TableInfo with_meta;
  // `extends` is the link through which the metamethod lookup gets from the operand's table to its
  // metatable.
  with_meta.extends = meta_id;
  const TableIndex a = b.table(with_meta);
  const TableIndex plain = b.table();
  const AnalysisContext& ctx = b.ctx();

  // The context is held by reference, so the table added further down for the last check is
  // visible to this lambda too.
  const auto type = [&](Op op, const ValueType& l, const ValueType& r) {
    return type_text(binary_operator_type(ctx, op, l, r));
  };
  const ValueType ta = Tbl(a.value());
  EXPECT_EQ(type(Op::Add, ta, NumLit("1")), type_text(Tbl(vector_id.value())));
  EXPECT_EQ(type(Op::Add, NumLit("1"), ta), type_text(Tbl(vector_id.value())));  // the right table when the left is none
  EXPECT_EQ(type(Op::Add, Tbl(plain.value()), ta), type_text(std::nullopt));    // only the left table is asked
  EXPECT_EQ(type(Op::Sub, ta, Num()), type_text(std::nullopt));                  // no "__sub"
  // No "__lt" exists on the metatable. The operator table already answers Bool for an ordered
  // comparison with a table, so the fallback is not needed.
  EXPECT_EQ(type(Op::Less, ta, NumLit("1")), type_text(Bool()));
  EXPECT_EQ(type(Op::Add, Num(), Num()), type_text(Num()));

  // Two tables of one class name: the union keeps the first.
  TableInfo vector_copy;
  vector_copy.name = "Vector";
  const TableIndex copy_id = b.table(vector_copy);
  // The nil lets `or` reach its right operand. With a plain table on the left the right side would
  // not enter the result, and nothing would be left to deduplicate.
  const ValueType both = Join({Tbl(vector_id.value()), Nil()});
  EXPECT_EQ(type(Op::Or, both, Tbl(copy_id.value())), type_text(Tbl(vector_id.value())));
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve
