// Type equivalence and structural compatibility.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/type_builders.hpp"
#include "engine/analysis/resolve/type_equivalence.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

using namespace core::test;
using core::ValueType;

// Checks two ways of comparing types that go beyond plain equality: types_equivalent, which looks
// at named tables by name, key and value type, and types_structurally_compatible, which looks into
// unnamed tables, synthetic functions, unions and intersections. The fixture's helpers put tables
// and functions into one shared context, and each call makes a new entry, so two alike types still
// have different ids. Both comparisons get a starting depth of 0 and give up with false when
// nesting goes too deep. The last test uses its own builder and passes no lookup for field values.
class TypeEquivalence : public ::testing::Test {
 protected:
  ValueType table(std::optional<std::string> name, std::optional<ValueType> key, std::optional<ValueType> value,
                  std::vector<std::pair<std::string, ValueType>> fields = {}) {
    TableInfo t;
    t.name = std::move(name);
    t.key_type = std::move(key);
    t.value_type = std::move(value);
    for (auto& [field_name, type] : fields) {
      FieldInfo f;
      // The type goes into a constant expression, not into the field's declared type, so comparing
      // fields depends on the lookup that reads value expressions.
      f.value_expr = b.constant(std::move(type));
      t.fields.insert_or_assign(field_name, f);
    }
    return Tbl(b.table(std::move(t)).value());
  }
  // A function made from an annotation (synthetic) or from code.
  ValueType function(std::vector<std::optional<ValueType>> params, std::vector<ValueType> returns,
                     bool synthetic = true, bool vararg = false) {
    Function f;
    // The two kinds differ in the definition node: one made from an annotation has no node id, one
    // from code has one.
    if (synthetic) f.def_node = DefNode{0, 2, std::nullopt};
    else f.def_node = DefNode{10, 40, core::NodeId(3)};
    f.return_annotations = std::move(returns);
    f.is_vararg = vararg;
    for (std::size_t i = 0; i < params.size(); ++i) {
      // The running number gives every parameter its own symbol name. Two functions with the same
      // signature therefore differ in their parameter names, as p0 and p1 against p2 and p3, and
      // must still compare by type.
      const SymbolIndex p = b.local("p" + std::to_string(next_param_++), b.root());
      // A parameter given as nullopt keeps its symbol but gets no type, which is how the tests
      // make an untyped parameter.
      if (params[i]) b.resolve(p, 0, *params[i]);
      f.args.push_back(p);
    }
    return Fn(b.function(std::move(f)).value());
  }
  // Field value types read from constants, as a resolver would give them.
  bool compatible(const ValueType& x, const ValueType& y) {
    const AnalysisContext& ctx = b.ctx();
    // Answers for constants only; for any other expression the field's type is unknown.
    const ExprTypeOf constants = [&ctx](ExprId id) -> std::optional<ValueType> {
      if (const auto* c = std::get_if<Expr::Constant>(&ctx.expr(id).variant())) return c->type;
      return std::nullopt;
    };
    return types_structurally_compatible(ctx, x, y, 0, constants);
  }

  testing::ContextBuilder b;
  int next_param_ = 0;
};

TEST_F(TypeEquivalence, NamedTablesByKeyAndValueTypes) {
  const ValueType frame1 = table("Frame", Str(), Num());
  const ValueType frame2 = table("Frame", Str(), Num());
  const ValueType other = table("Button", Str(), Num());
  const ValueType no_key = table("Frame", std::nullopt, Num());
  // The value types are the two separate Frame tables, so this pair can be equivalent only if the
  // comparison goes on into the value type instead of comparing ids.
  const ValueType unnamed1 = table(std::nullopt, std::nullopt, frame1);
  const ValueType unnamed2 = table(std::nullopt, std::nullopt, frame2);
  const ValueType keyed1 = table(std::nullopt, frame1, Num());
  const ValueType keyed2 = table(std::nullopt, frame2, Num());
  struct Case {
    ValueType a;
    ValueType b;
    bool equivalent;
  };
  // A name alone is not enough: frame1 and no_key are both "Frame", but one lacks a key type. A
  // table without id equals only its like, not a table that has one.
  const std::vector<Case> cases = {
      {frame1, frame2, true},
      {frame1, other, false},
      {frame1, no_key, false},
      {unnamed1, unnamed2, true},  // value types equivalent in turn
      {keyed1, keyed2, true},      // key types compared one level deeper
      {frame1, Num(), false},
      {Num(), Num(), true},
      {Tbl(), Tbl(), true},
      {Tbl(), frame1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(types_equivalent(b.ctx(), c.a, c.b, 0), c.equivalent) << D(c.a) << " " << D(c.b);
  }
  // Named tables are never structurally compatible, whatever their equivalence.
  EXPECT_FALSE(compatible(frame1, frame2));
}

TEST_F(TypeEquivalence, SelfReferringTablesEndAtTheDepthLimit) {
  TableInfo t;
  const TableIndex a = b.table(t);
  const TableIndex c = b.table(t);
  // Each table is its own value type, so comparing a with c leads straight back to comparing a
  // with c. Without a depth limit the recursion would not end, and reaching the limit counts as
  // not equivalent.
  b.ctx().table_mut(a).value_type = Tbl(a.value());
  b.ctx().table_mut(c).value_type = Tbl(c.value());
  EXPECT_FALSE(types_equivalent(b.ctx(), Tbl(a.value()), Tbl(c.value()), 0));
  // Keys referring to themselves end as well.
  b.ctx().table_mut(a).value_type.reset();
  b.ctx().table_mut(c).value_type.reset();
  // The value types were cleared first, so the key path alone has to stop the recursion here.
  b.ctx().table_mut(a).key_type = Tbl(a.value());
  b.ctx().table_mut(c).key_type = Tbl(c.value());
  EXPECT_FALSE(types_equivalent(b.ctx(), Tbl(a.value()), Tbl(c.value()), 0));
  // Structurally the pair is compared until depth 8 and refused there.
  EXPECT_FALSE(compatible(Tbl(a.value()), Tbl(c.value())));
  // The same id on both sides is accepted, although a walk through its key type would run into the
  // depth limit.
  EXPECT_TRUE(compatible(Tbl(a.value()), Tbl(a.value())));
}

TEST_F(TypeEquivalence, UnnamedTablesByStructure) {
  const ValueType t1 = table(std::nullopt, std::nullopt, std::nullopt, {{"x", Num()}, {"y", Str()}});
  // Same fields as t1 in the other order, since the order of insertion must not matter.
  const ValueType t2 = table(std::nullopt, std::nullopt, std::nullopt, {{"y", Str()}, {"x", Num()}});
  // The extra field is nil on purpose: a field with a nil value still counts as a field, so the
  // sets of names differ.
  const ValueType extra = table(std::nullopt, std::nullopt, std::nullopt, {{"x", Num()}, {"y", Str()}, {"z", Nil()}});
  const ValueType other_type = table(std::nullopt, std::nullopt, std::nullopt, {{"x", Num()}, {"y", Num()}});
  const ValueType other_name = table(std::nullopt, std::nullopt, std::nullopt, {{"x", Num()}, {"w", Str()}});
  const ValueType with_value = table(std::nullopt, std::nullopt, Num(), {{"x", Num()}, {"y", Str()}});
  const ValueType nested1 = table(std::nullopt, std::nullopt, std::nullopt, {{"inner", t1}});
  const ValueType nested2 = table(std::nullopt, std::nullopt, std::nullopt, {{"inner", t2}});
  EXPECT_TRUE(compatible(t1, t2));
  EXPECT_FALSE(compatible(t1, extra));
  // Asked the other way round as well, because a check that only looked up the left side's fields
  // on the right would catch just one of the two directions.
  EXPECT_FALSE(compatible(extra, t1));
  EXPECT_FALSE(compatible(t1, other_type));
  EXPECT_FALSE(compatible(t1, other_name));
  // The fields match, but only one side has a value type, and that is enough to refuse the pair.
  EXPECT_FALSE(compatible(t1, with_value));
  // The inner tables have different ids, so this passes only when field values are compared by
  // structure too.
  EXPECT_TRUE(compatible(nested1, nested2));
  EXPECT_FALSE(compatible(t1, Tbl()));
  EXPECT_FALSE(compatible(Tbl(), Tbl()));  // such pairs are only ever compared by equality
}

TEST_F(TypeEquivalence, SyntheticFunctions) {
  const ValueType f = function({Num(), std::nullopt}, {Str()});
  const ValueType g = function({Num(), std::nullopt}, {Str()});
  // The second parameter is untyped in both functions, which counts as a match. Untyped against
  // typed does not, as the next check shows.
  EXPECT_TRUE(compatible(f, g));
  EXPECT_FALSE(compatible(f, function({Num(), Str()}, {Str()})));  // one parameter untyped
  EXPECT_FALSE(compatible(f, function({Num(), std::nullopt}, {Num()})));
  // The first return matches, so the refusal comes from the number of returns, 1 against 2.
  EXPECT_FALSE(compatible(f, function({Num(), std::nullopt}, {Str(), Nil()})));
  EXPECT_FALSE(compatible(f, function({Num(), std::nullopt}, {Str()}, true, true)));
  EXPECT_FALSE(compatible(f, function({Num()}, {Str()})));
  // Functions from source code are compared by identity only.
  const ValueType code1 = function({Num()}, {Str()}, false);
  const ValueType code2 = function({Num()}, {Str()}, false);
  // The signatures are the same as each other, so only the node id in their definitions keeps them
  // apart.
  EXPECT_FALSE(compatible(code1, code2));
  EXPECT_FALSE(compatible(f, Fn()));
  // Returns compared structurally in turn.
  const ValueType t1 = table(std::nullopt, std::nullopt, std::nullopt, {{"x", Num()}});
  const ValueType t2 = table(std::nullopt, std::nullopt, std::nullopt, {{"x", Num()}});
  EXPECT_TRUE(compatible(function({}, {t1}), function({}, {t2})));
}

TEST_F(TypeEquivalence, UnionsAndIntersections) {
  const ValueType t1 = table(std::nullopt, std::nullopt, std::nullopt, {{"x", Num()}});
  const ValueType t2 = table(std::nullopt, std::nullopt, std::nullopt, {{"x", Num()}});
  EXPECT_TRUE(compatible(U({Num(), Str()}), U({Str(), Num()})));
  // Members are paired without regard to order and by structure: t1 finds t2, which has another id
  // but the same field x.
  EXPECT_TRUE(compatible(U({Num(), t1}), U({t2, Num()})));
  EXPECT_FALSE(compatible(U({Num(), Str()}), U({Num(), Str(), Nil()})));
  // The members are equal, yet a union does not match an intersection.
  EXPECT_FALSE(compatible(U({Num(), Str()}), I({Num(), Str()})));
  EXPECT_TRUE(compatible(I({t1, Num()}), I({Num(), t2})));
  EXPECT_TRUE(compatible(U({}), U({})));
  // Checked only from the left, this pair would pass, as Num is found on the right. Checked from
  // the right, Str finds no partner.
  EXPECT_FALSE(compatible(U({Num(), Num()}), U({Num(), Str()})));  // each side must cover the other
}

// Calls the form without a lookup, so the field types have to come from the context's own
// resolving of the value expressions.
TEST(TypeEquivalenceResolved, FieldValuesThroughTheResolver) {
  testing::ContextBuilder b;
  TableInfo t;
  FieldInfo f;
  f.value_expr = b.constant(Num());
  t.fields.insert_or_assign("x", f);
  const ValueType t1 = Tbl(b.table(t).value());
  // Replaces x with a new constant of the same type, so t1 and t2 hold different value expressions
  // and only the resolved types can make them match.
  f.value_expr = b.constant(Num());
  t.fields.insert_or_assign("x", f);
  const ValueType t2 = Tbl(b.table(t).value());
  f.value_expr = b.constant(Str());
  t.fields.insert_or_assign("x", f);
  const ValueType t3 = Tbl(b.table(t).value());
  EXPECT_TRUE(types_structurally_compatible(b.ctx(), t1, t2, 0));
  EXPECT_FALSE(types_structurally_compatible(b.ctx(), t1, t3, 0));
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve
