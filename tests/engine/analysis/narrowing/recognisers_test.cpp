// Calls and tests that tell tables apart: method type splits, the field-path split and
// the class-name arguments of class tests.
#include <gtest/gtest.h>

#include "call_targets_helpers.hpp"
#include "engine/analysis/narrowing/call_facts.hpp"

namespace orvane::engine::analysis::narrowing {
namespace {

using core::ValueType;
using testing::add_function;
using testing::add_table;
using testing::build_narrowed;
using testing::call_at;
using testing::field_of;
using testing::NarrowBuilt;
using testing::returning_literal;
using testing::table_of;
using testing::TestStoreBuilder;

// Checks which calls and field tests divide the tables a variable may hold into those possible
// when the test succeeds and those possible when it fails, and which calls give no class test at
// all. The snippets assign a different table to `x` in each branch, so at `probe` it may be any of
// them. The split tests then add methods or field types to the built context and only afterwards
// ask for the split, so the answer comes from the edited tables and not from the snippet's text.
constexpr const char* kThreeTables =
    "local A = {}\nlocal B = {}\nlocal C = {}\nlocal x\n"
    "if c then x = A elseif d then x = B else x = C end\n"
    "probe(x:IsA(), x.h)\n";
constexpr const char* kTwoTables =
    "local A = {}\nlocal B = {}\nlocal x\nif c then x = A else x = B end\nprobe(x:IsA())\n";

// Follows the name's first version back to the table constructor it was assigned. Nothing is
// checked on the way, so the name must be visible at `probe` and initialised with a `{}`
// expression, as `A`, `B`, `C` and `ns` are in these snippets.
TableIndex table_at_probe(const NarrowBuilt& b, std::string_view name) {
  const SymbolIndex s = *b.symbol(name, b.scope_at("probe"));
  return b.ctx.expr(*b.ctx.symbol(s).versions.front().source).as<Expr::TableConstructor>()->table;
}

// The function has to be registered first, because the literal expression stored in the field
// refers to it by id. An existing field of the same name is replaced.
void add_method(NarrowBuilt& b, TableIndex table, std::string name, Function f) {
  const FunctionIndex id = add_function(b.ctx, std::move(f));
  b.ctx.table_mut(table).fields.insert_or_assign(std::move(name), field_of(b.ctx.push_expr(Expr::FunctionLiteral{id})));
}

ValueType tables(std::initializer_list<TableIndex> ids) {
  std::vector<ValueType> members;
  for (TableIndex t : ids) members.push_back(ValueType::table(t));
  return ValueType::union_of(std::move(members));
}

TEST(TypeSplitOfName, MethodsReturningLiteralsSplitTheTables) {
  // What B's IsA is: none (no method), or a function with that first return.
  struct Case {
    const char* label;
    std::optional<ValueType> b_returns;
    // Whether a split is expected. A's method returns literal true in every case, so this holds
    // just where B returns literal false.
    bool answers;
  };
  const Case cases[] = {
      {"literal false", ValueType::boolean_literal(false), true},
      {"literal true", ValueType::boolean_literal(true), false},
      {"plain boolean", ValueType::boolean(), false},
      {"no method", std::nullopt, false},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh build, since adding methods changes the context and would carry over
    // into the next case.
    NarrowBuilt b = build_narrowed(kTwoTables);
    const TableIndex a = table_at_probe(b, "A");
    const TableIndex bt = table_at_probe(b, "B");
    add_method(b, a, "IsA", returning_literal(true));
    // Without a value B gets no `IsA` at all, which differs from a method with an imprecise
    // return: both give no split, but for different reasons.
    if (c.b_returns) {
      Function f;
      f.return_annotations.push_back(*c.b_returns);
      add_method(b, bt, "IsA", f);
    }
    const ScopeIndex scope = b.scope_at("probe");
    const std::optional<TypeSplit> split = type_split_of_name(b.ctx, call_at(b, "x:IsA"), scope);
    if (!c.answers) {
      EXPECT_EQ(split, std::nullopt) << c.label;
      continue;
    }
    // The parts are the root symbol, the field path below it (empty because `x` itself is split),
    // the tables left when the call is true, and those left when it is false. Here that is A on
    // one side and B on the other.
    EXPECT_EQ(split, (TypeSplit{*b.symbol("x", scope), {}, tables({a}), tables({bt})})) << c.label;
  }
}

// The method has a literal return, but `x` can only be A, so there is no second table to tell it
// from.
TEST(TypeSplitOfName, OneTableIsNoSplit) {
  NarrowBuilt b = build_narrowed("local A = {}\nlocal x = A\nprobe(x:IsA())\n");
  add_method(b, table_at_probe(b, "A"), "IsA", returning_literal(true));
  EXPECT_EQ(type_split_of_name(b.ctx, call_at(b, "x:IsA"), b.scope_at("probe")), std::nullopt);
}

TEST(TypeSplitOfPath, DeclaredUnionOfTheField) {
  for (bool two_members : {true, false}) {
    NarrowBuilt b = build_narrowed("local ns = { current = {} }\nprobe(ns.current:IsFrame())\n");
    const TableIndex t1 = add_table(b.ctx);
    const TableIndex t2 = add_table(b.ctx);
    add_method(b, t1, "IsFrame", returning_literal(true));
    add_method(b, t2, "IsFrame", returning_literal(false));
    const TableIndex ns = table_at_probe(b, "ns");
    // The field's type is overwritten after the build, so the split must come from this type and
    // not from the `{}` in the snippet. A table or nil contains a single table and therefore gives
    // no split, although its method returns a literal.
    b.ctx.table_mut(ns).fields.find("current")->ty =
        two_members ? tables({t1, t2}) : ValueType::union_of({ValueType::table(t1), ValueType::nil()});
    const ScopeIndex scope = b.scope_at("probe");
    const std::optional<TypeSplit> split = type_split_of_path(b.ctx, call_at(b, "ns.current"), scope);
    if (two_members) {
      // The split is recorded on the path `ns.current`: root symbol `ns` with one field name below
      // it.
      EXPECT_EQ(split, (TypeSplit{*b.symbol("ns", scope), {"current"}, tables({t1}), tables({t2})}));
    } else {
      EXPECT_EQ(split, std::nullopt);
    }
  }
}

TEST(FieldPathSplit, PresentMaybeNilAndAbsentTables) {
  NarrowBuilt b = build_narrowed(kThreeTables);
  const TableIndex a = table_at_probe(b, "A");
  const TableIndex bt = table_at_probe(b, "B");
  const TableIndex c = table_at_probe(b, "C");
  const ExprId value = b.ctx.push_expr(Expr::Unknown{});
  b.ctx.table_mut(a).fields.insert_or_assign("h", field_of(value, ValueType::function()));
  b.ctx.table_mut(bt).fields.insert_or_assign(
      "h", field_of(value, ValueType::union_of({ValueType::function(), ValueType::nil()})));
  const ScopeIndex scope = b.scope_at("probe");
  const std::vector<std::string> names{"x", "h"};
  // A's `h` is a function, B's is a function or nil, and C has no `h`. A is therefore possible
  // only when the test succeeds, C only when it fails, and B on both sides, so the two unions
  // overlap.
  EXPECT_EQ(field_path_split(b.ctx, names, 2, scope),
            (TypeSplit{*b.symbol("x", scope), {}, tables({a, bt}), tables({bt, c})}));
  // A count of 3 exceeds the two names in the path, and the answer is no split.
  EXPECT_EQ(field_path_split(b.ctx, names, 3, scope), std::nullopt);

  // Every table may hold nil there: the test tells none apart.
  for (TableIndex t : {a, c}) b.ctx.table_mut(t).fields.insert_or_assign("h", field_of(value, ValueType::nil()));
  EXPECT_EQ(field_path_split(b.ctx, names, 2, scope), std::nullopt);
}

TEST(ClassTestOfCall, ClassNameArgumentsThatGiveNoTest) {
  TestStoreBuilder sb;
  Function narrows;
  // IsType narrows argument 1 by the class named in argument 2, with positions counted from one.
  // NoClass below has 0 in the second place, so it has no class argument to read.
  narrows.type_narrows = TypeNarrows{1, 2};
  sb.global("IsType", {ValueType::function(sb.function(narrows))});
  Function no_class;
  no_class.type_narrows = TypeNarrows{1, 0};
  sb.global("NoClass", {ValueType::function(sb.function(no_class))});
  sb.global("Plain", {ValueType::function(sb.function())});
  // The class exists in the store, so NoClass and Plain give no test because of how they are
  // declared, not because the name is unknown.
  sb.class_table("Frame", table_of({"Frame"}));
  const NarrowBuilt b = build_narrowed(
      "local obj = f()\nIsType(obj, Unknown)\nIsType(obj, 5)\nIsType(obj)\nNoClass(obj, \"Frame\")\n"
      "Plain(obj, \"Frame\")\n",
      sb.build());
  const ScopeIndex scope = b.scope_at("IsType");
  // Three calls begin with `IsType(obj`, so their markers run on to the text that tells them
  // apart. They cover an unresolved name, a number and a missing argument in the class position.
  for (const char* marker : {"IsType(obj, Unknown", "IsType(obj, 5", "IsType(obj)", "NoClass", "Plain"})
    EXPECT_EQ(class_test_of_call(b.ctx, call_at(b, marker), scope), std::nullopt) << marker;
}

}  // namespace
}  // namespace orvane::engine::analysis::narrowing
