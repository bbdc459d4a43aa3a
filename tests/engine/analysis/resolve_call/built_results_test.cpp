// Built classes, enum tables and return projections: the results that no return
// annotation spells out.
#include <gtest/gtest.h>

#include "call_test_env.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using namespace core::test;
using core::ValueType;
using namespace resolve_call;

// An enum table gets one field per distinct string argument, whose value is the argument's
// position counted from one. With "A", "B", "A", the third argument claims the name A again, so A
// holds 3 while B keeps 2, and two fields remain.
TEST(EnumTables, FieldsNumberedFromOneAndBuiltOnce) {
  CallEnv e;
  const std::vector<ExprId> args = {e.string_arg("A"), e.string_arg("B"), e.string_arg("A")};
  auto [call, c] = e.call(e.b.constant(Fn()), args);
  const Type first = enum_table_result(e.ctx(), call, c.args, c.args.ranges());
  ASSERT_TRUE(first && first->table_index());
  const TableIndex table = *first->table_index();
  const TableInfo& t = e.ctx().table(table);
  ASSERT_EQ(t.fields.size(), 2u);
  // A later equal text replaces the earlier field.
  const FieldInfo* a = t.fields.find("A");
  const FieldInfo* b = t.fields.find("B");
  ASSERT_TRUE(a && b);
  // The numbers are kept as text in a side map keyed by the field's value expression, so the
  // constant itself only says that the type is number.
  EXPECT_EQ(e.ctx().number_values.at(a->value_expr), "3");
  EXPECT_EQ(e.ctx().number_values.at(b->value_expr), "2");
  EXPECT_EQ(D(e.ctx().expr(b->value_expr).as<Expr::Constant>()->type), D(Num()));
  EXPECT_EQ(b->name_range, (TextRange{11, 15}));
  // A field's declared type stays empty unless a declared table supplies one, which
  // DeclaredTableAtTheFirstArgumentGivesItsFields covers.
  EXPECT_FALSE(b->ty);

  // The count is taken after the first call, so the checks below show that a second request for
  // the same call expression returns the existing table and adds none.
  const std::size_t tables = e.ctx().tables.size();
  const Type again = enum_table_result(e.ctx(), call, c.args, c.args.ranges());
  EXPECT_EQ(again->table_index(), table);
  EXPECT_EQ(e.ctx().tables.size(), tables);
}

TEST(EnumTables, ArgumentsAndVisibility) {
  struct Case {
    const char* name;
    bool protected_prefix;
    bool variable_argument;
    bool applies;
    // Not read when applies is false, because the loop moves on before any field is looked up; the
    // 0 in that row carries no expectation.
    std::uint8_t underscore_visibility;
  };
  const std::vector<Case> cases = {
      {"a variable argument: the rule does not apply", false, true, false, 0},
      {"underscore names public by default", false, false, true, VISIBILITY_PUBLIC},
      {"underscore names protected with the prefix option", true, false, true, VISIBILITY_PROTECTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallEnv e;
    e.ctx().implicit_protected_prefix = c.protected_prefix;
    std::vector<ExprId> args = {e.string_arg("_hidden"), e.string_arg("Shown")};
    // The variable comes after two string arguments that would be accepted, so the case shows that
    // one unsuitable argument withdraws the whole result rather than leaving a shorter table.
    if (c.variable_argument) args.push_back(e.b.ref(e.param("v", Str()), 0));
    auto [call, expr] = e.call(e.b.constant(Fn()), args);
    const Type got = enum_table_result(e.ctx(), call, expr.args, expr.args.ranges());
    ASSERT_EQ(got.has_value(), c.applies);
    // Needed before the dereference below: a case where the rule does not apply has no table to
    // inspect.
    if (!got) continue;
    const TableInfo& t = e.ctx().table(*got->table_index());
    EXPECT_EQ(t.fields.find("_hidden")->visibility, c.underscore_visibility);
    // The prefix option reaches only names that start with an underscore; "Shown" stays public in
    // both settings.
    EXPECT_EQ(t.fields.find("Shown")->visibility, VISIBILITY_PUBLIC);
  }
}

// Field names come from the arguments alone, while a declared table can add types to them. B is in
// both and takes the declared string type, A is only an argument and stays untyped, and Z is only
// declared and must not appear.
TEST(EnumTables, DeclaredTableAtTheFirstArgumentGivesItsFields) {
  CallEnv e;
  const std::vector<ExprId> args = {e.string_arg("A"), e.string_arg("B")};
  auto [call, c] = e.call(e.b.constant(Fn()), args);
  TableInfo declared;
  FieldInfo typed;
  typed.ty = Str();
  typed.value_expr = e.b.constant(Str());
  declared.fields.insert_or_assign("B", typed);
  declared.fields.insert_or_assign("Z", typed);
  // The declared table is found through the text range of the first argument, not through an
  // expression id, so it has to be registered under that exact range before the rule runs.
  e.ctx().table_constructor_ranges.insert_or_assign(c.args.ranges()[0], e.b.table(std::move(declared)));
  const Type got = enum_table_result(e.ctx(), call, c.args, c.args.ranges());
  const TableInfo& t = e.ctx().table(*got->table_index());
  EXPECT_EQ(D(*t.fields.find("B")->ty), D(Str()));
  EXPECT_FALSE(t.fields.find("A")->ty);
  EXPECT_FALSE(t.fields.find("Z"));
}

// A function marked as returning a built class answers with the table that the receiver's builder
// entry points to. The callee must therefore be a field access on a table: the receiver is where
// the builder is found, and the function record only contributes the parent's name.
TEST(BuiltClasses, ResultAndInheritedParent) {
  TestStoreBuilder store;
  const TableIndex base = store.class_table("Base");
  CallEnv e(store.build());
  Function finish;
  finish.returns_built = true;
  finish.returns_built_parent = "Base";
  const FunctionIndex f = e.b.function(std::move(finish));
  const TableIndex built = e.b.table();
  TableInfo builder;
  // The builder entry stores the raw index of the built table, which is why value() is taken here
  // and the expected type below is made from the same number.
  builder.builder = built.value();
  const TableIndex with_class = e.b.table(std::move(builder));
  const TableIndex without_class = e.b.table();

  const ExprId callee = e.b.field(e.b.constant(Tbl(with_class.value())), "Build");
  // The second run guards against repeated effects: the answer must stay the same, and Base must
  // still be listed once among the parents.
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(D(built_class_result(e.ctx(), f, callee).value_or(Nil())), D(Tbl(built.value())));
  }
  EXPECT_EQ(e.ctx().table(built).parents, std::vector<TableIndex>{base});

  // A table receiver without a builder entry still answers, but with the general table type that
  // carries no id.
  EXPECT_EQ(D(built_class_result(e.ctx(), f, e.b.field(e.b.constant(Tbl(without_class.value())), "Build"))
                  .value_or(Nil())),
            D(Tbl()));
  // No answer at all, as opposed to a general table, when the receiver is not a table or when the
  // callee is not a field access.
  EXPECT_FALSE(built_class_result(e.ctx(), f, e.b.field(e.b.constant(Str()), "Build")));
  EXPECT_FALSE(built_class_result(e.ctx(), f, e.b.constant(Fn(f.value()))));
}

// Sets up a caller whose second return is projected from the function bound to F, with the
// argument passed for n choosing where in that function's returns to start. Tests may change the
// bindings or the declared returns between construction and project().
struct ProjectionEnv : CallEnv {
  FunctionIndex g;       // returns number, string
  FunctionIndex caller;  // fun(f: F, n: integer): returns<F>
  CallBindings bindings;
  ProjectionEnv() {
    Function target;
    target.return_annotations = {Num(), Str()};
    g = b.function(std::move(target));
    caller = function({"f", "n"});
    Function& f = ctx().function_mut(caller);
    // Only position 1 has a projection entry. Position 0 has none, and position 2 is reached as
    // the continuation of the entry at 1.
    f.return_projections.emplace(1, annotations::UtilityReturns{"F", std::string("n")});
    // Both declared returns are any, which adds nothing to a projected type, so a test sees the
    // projection alone unless it replaces one of them.
    f.return_annotations = {Any(), Any()};
    bindings.bindings.emplace("F", Fn(g.value()));
  }
  // Adds a new call expression each time, with g as the argument for f and the selector as a
  // number literal for n, then asks for a single return position.
  Type project(std::string selector, std::uint64_t return_index) {
    auto [call, c] = this->call(b.constant(Fn(caller.value())), {b.constant(Fn(g.value())), number_arg(selector)});
    return projection_result(ctx(), caller, caller, call, c.callee, c.args, return_index, 0, bindings);
  }
};

// A selector counts returns from one, and a leading plus is accepted: "2" and "+2" pick the
// string. Zero, a negative number, trailing letters, a lone sign and a value too large for 64 bits
// all fall back to the first return, the number.
TEST(ReturnProjections, SelectorPicksTheReturn) {
  struct Case {
    const char* selector;
    ValueType want;
  };
  const std::vector<Case> cases = {
      {"2", Str()},
      {"+2", Str()},
      {"1", Num()},
      {"0", Num()},
      {"2a", Num()},
      {"-2", Num()},
      {"+", Num()},
      {"99999999999999999999", Num()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    ProjectionEnv e;
    EXPECT_EQ(D(e.project(c.selector, 1).value_or(Any())), D(c.want));
  }
}

TEST(ReturnProjections, TailModeAndTheRecords) {
  ProjectionEnv e;
  // Past the projected function's returns, without a vararg return: nil.
  EXPECT_EQ(D(e.project("2", 2).value_or(Any())), D(Nil()));
  // No entry for the position, or no function bound: the general rule runs.
  EXPECT_FALSE(e.project("2", 0));
  e.bindings.bindings.clear();
  EXPECT_FALSE(e.project("2", 1));

  // A new environment is needed because the bindings of the first were cleared. The call is built
  // by hand instead of through project(), since the checks need the call and callee ids.
  ProjectionEnv r;
  auto [call, c] = r.call(r.b.constant(Fn(r.caller.value())), {r.b.constant(Fn(r.g.value())), r.number_arg("1")});
  r.ctx().calls.resolved_calls.emplace(call, ResolvedCall{});
  r.ctx().calls.callee_bindings.emplace(c.callee, std::vector<GenericBinding>{});
  // The returned type is ignored; what matters is that the projected function and the binding of F
  // are written into the two records prepared above.
  projection_result(r.ctx(), r.caller, r.caller, call, c.callee, c.args, 1, 0, r.bindings);
  EXPECT_EQ(r.ctx().calls.resolved_calls.at(call).projected_function, r.g);
  EXPECT_EQ(r.ctx().calls.callee_bindings.at(c.callee),
            (std::vector<GenericBinding>{{"F", Fn(r.g.value()), std::nullopt, {}}}));
}

TEST(ReturnProjections, DeclaredReturnJoinsAtDirectPositions) {
  struct Case {
    const char* name;
    ValueType declared;
    ValueType want;
  };
  const std::vector<Case> cases = {
      {"any adds nothing", Any(), Str()},
      {"nil adds nothing", Nil(), Str()},
      {"a union adds its other members", Join({Bool(), Nil()}), Join({Str(), Bool()})},
      {"another type is joined", Num(), Join({Str(), Num()})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectionEnv e;
    // Index 1 is the position that carries the projection, so this declared type meets the
    // projected string directly. For the union row, bool or nil joined to string gives string or
    // bool: the nil is dropped.
    e.ctx().function_mut(e.caller).return_annotations[1] = c.declared;
    EXPECT_EQ(D(e.project("2", 1).value_or(Any())), D(c.want));
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
