// The call resolver: what each kind of callee dispatches to, the implicit first
// argument, redirects, constructors, function shapes, forwarded arguments, the records
// kept for a called function, and the waiting generic calls.
#include <gtest/gtest.h>

#include "call_test_env.hpp"
#include "engine/analysis/resolve_call/call_frame.hpp"
#include "engine/analysis/resolve_call/callee_dispatch.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using namespace core::test;
using core::ValueType;
using resolve_call::CalleeDispatch;

// Makes a function type that is only a shape: it has returns but neither parameters nor a function
// record behind it.
ValueType sig(std::vector<ValueType> returns) {
  core::FunctionShape shape;
  shape.returns = std::move(returns);
  return ValueType::function_sig(std::move(shape));
}

// Dispatch turns a callee type into one of three outcomes: a function record to resolve further, a
// ready answer read from shapes, or nothing. The tables built first cover the two ways a table can
// lead to a function, through its call signature or through a constructor method.
TEST(CalleeDispatch, EachKindOfCallee) {
  CallEnv e;
  const FunctionIndex f = e.function({"a"});
  const FunctionIndex g = e.function({"a"});
  TableInfo callable;
  callable.call_signature = g;
  callable.call_via_metamethod = true;
  const TableIndex callable_table = e.b.table(std::move(callable));
  // A class whose constructor method `new` holds a function literal.
  const FunctionIndex ctor = e.function({"self"});
  TableInfo cls;
  cls.name = "Animal";
  // The constructor is set up in two places: its name among the declared names, and a field of
  // that name whose value is a function literal.
  cls.declared_name_set.insert("new");
  FieldInfo new_field;
  new_field.value_expr = e.b.expr(Expr::FunctionLiteral{ctor});
  cls.fields.insert_or_assign("new", new_field);
  const TableIndex class_table = e.b.table(std::move(cls));
  const TableIndex plain = e.b.table();

  struct Case {
    const char* name;
    ValueType callee;
    std::uint64_t return_index;
    CalleeDispatch::Kind kind;
    // Compared only when set, because a dispatch that finds no function has no meaningful primary.
    std::optional<FunctionIndex> primary;
    std::vector<FunctionIndex> alternatives;
    Type answer;
  };
  using K = CalleeDispatch::Kind;
  // The first function in the given order becomes the primary and the others become alternatives;
  // members that are not functions, such as the string, are passed over. Shapes count only when no
  // function record is present. A shape without the requested position adds nothing: at position
  // 1, number-string and bool give just string.
  const std::vector<Case> cases = {
      {"function record", Fn(f.value()), 0, K::Function, f, {}, {}},
      {"function without id", Fn(), 0, K::None, {}, {}, {}},
      {"table without id", Tbl(), 0, K::None, {}, {}, {}},
      {"number", Num(), 0, K::None, {}, {}, {}},
      {"callable table", Tbl(callable_table.value()), 0, K::Function, g, {}, {}},
      {"class table with constructor", Tbl(class_table.value()), 0, K::Function, ctor, {}, {}},
      {"plain table", Tbl(plain.value()), 0, K::None, {}, {}, {}},
      {"function and shape: the shape is ignored", U({Fn(f.value()), sig({Str()})}), 0, K::Function, f, {}, {}},
      {"union of functions", U({Fn(f.value()), Str(), Fn(g.value())}), 0, K::Function, f, {g}, {}},
      {"intersection of functions", I({Fn(g.value()), Fn(f.value())}), 0, K::Function, g, {f}, {}},
      {"shapes at a position only one has", U({sig({Num(), Str()}), sig({Bool()})}), 1, K::Answer, {}, {}, Str()},
      {"shapes kept as given", U({sig({Tbl()}), sig({Tbl(plain.value())})}), 0, K::Answer, {}, {},
       U({Tbl(), Tbl(plain.value())})},
      {"shapes without the position", U({sig({Num()})}), 1, K::None, {}, {}, {}},
      {"shape", sig({Num(), Str()}), 1, K::Answer, {}, {}, Str()},
      {"shape too short", sig({Num()}), 1, K::None, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CalleeDispatch d = resolve_call::dispatch_callee(e.ctx(), c.callee, c.return_index);
    EXPECT_EQ(d.kind, c.kind);
    if (c.primary) { EXPECT_EQ(d.primary, *c.primary); }
    EXPECT_EQ(d.alternatives, c.alternatives);
    // Both sides fall back to any, so a missing answer matches a missing expectation.
    EXPECT_EQ(D(d.answer.value_or(Any())), D(c.answer.value_or(Any())));
    // Compares the types themselves as well as their printed text. This matters for the row where
    // a general table and a specific one must both stay in the union.
    if (c.answer) { EXPECT_TRUE(d.answer->eq(*c.answer)); }
  }
  const CalleeDispatch callable_call = resolve_call::dispatch_callee(e.ctx(), Tbl(callable_table.value()), 0);
  // The table that led to the function is kept with the dispatch, separately for callable tables
  // and constructors, because the implicit first argument depends on which of the two it was.
  EXPECT_EQ(callable_call.callable_table, callable_table);
  EXPECT_TRUE(callable_call.call_via_metamethod);
  EXPECT_EQ(resolve_call::dispatch_callee(e.ctx(), Tbl(class_table.value()), 0).ctor_table, class_table);
}

// The result is how many parameters are filled before the written arguments: 1 shifts them by one,
// 0 leaves them in place. A function without parameters always gives 0. A __call counts even when
// the first parameter is not self, whereas other callable tables and constructors need a self.
TEST(CalleeDispatch, ImplicitFirstArgument) {
  CalleeDispatch plain;
  CalleeDispatch metamethod;
  // The index only marks the field as set; the function under test receives no context in which it
  // could look a table up.
  metamethod.callable_table = TableIndex(1);
  metamethod.call_via_metamethod = true;
  CalleeDispatch callable;
  callable.callable_table = TableIndex(1);
  CalleeDispatch ctor;
  ctor.ctor_table = TableIndex(1);
  struct Case {
    const char* name;
    const CalleeDispatch& callee;
    bool has_params, self_first, is_method;
    std::uint64_t want;
  };
  const std::vector<Case> cases = {
      {"__call passes the table", metamethod, true, false, false, 1},
      {"__call of a function without parameters", metamethod, false, false, false, 0},
      {"callable table with self", callable, true, true, false, 1},
      {"callable table without self", callable, true, false, false, 0},
      {"constructor with self", ctor, true, true, false, 1},
      {"constructor without self", ctor, true, false, false, 0},
      {"obj:m(x)", plain, true, true, true, 1},
      {"obj:m() of a function without parameters", plain, false, false, true, 0},
      {"obj.m(x): x meets self", plain, true, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(resolve_call::implicit_first_argument(c.callee, c.has_params, c.self_first, c.is_method), c.want);
  }
}

TEST(CallResolver, WrappedCalleesRedirectsAndTheRecordedFunction) {
  CallEnv e;
  const FunctionIndex f = e.function({"a"});
  const FunctionIndex g = e.function({"a"});
  // Aliases, secrets and case-insensitive layers are looked through.
  const ExprId wrapped = e.b.constant(Alias("A", Sec(CI(Fn(f.value())))));
  auto [call, c] = e.call(wrapped, {e.b.constant(Num())});
  resolve_call::resolve_call(e.ctx(), call, c);
  EXPECT_EQ(e.hooks->asked, std::vector<std::uint64_t>{f.value()});
  EXPECT_EQ(e.ctx().resolve_state.field_lookup_deps.at(call).function, f);

  // A redirected function is read in place of the one found; the record keeps the found one.
  e.hooks->asked.clear();
  // From here on a call that finds f is answered from g. Both functions have the same parameters,
  // so only the ids tell them apart.
  e.ctx().deferred.own_function_for_shared.insert_or_assign(f, g);
  auto [call2, c2] = e.call(e.b.constant(Fn(f.value())), {});
  resolve_call::resolve_call(e.ctx(), call2, c2);
  EXPECT_EQ(e.hooks->asked, std::vector<std::uint64_t>{g.value()});
  EXPECT_EQ(e.ctx().resolve_state.field_lookup_deps.at(call2).function, f);

  // Callees that name nothing answer no type and ask nothing.
  e.hooks->asked.clear();
  for (const ValueType& t : {Fn(), Tbl(), Str()}) {
    SCOPED_TRACE(D(t));
    EXPECT_FALSE(e.resolve(e.b.constant(t), {e.b.constant(Num())}));
  }
  // A parameter without a type leaves the callee unknown, which must end the same way as a callee
  // that cannot be called.
  EXPECT_FALSE(e.resolve(e.b.ref(e.param("untyped"), 0), {}));
  EXPECT_TRUE(e.hooks->asked.empty());
}

// Calling a class table runs its constructor and gives the class itself as the first value. The
// constructor declares no returns, so the class type cannot come from its signature, and a second
// value has no type.
TEST(CallResolver, ConstructorsAndShapes) {
  CallEnv e;
  const FunctionIndex ctor = e.function({"self", "name"});
  TableInfo cls;
  cls.name = "Animal";
  cls.declared_name_set.insert("new");
  FieldInfo new_field;
  new_field.value_expr = e.b.expr(Expr::FunctionLiteral{ctor});
  cls.fields.insert_or_assign("new", new_field);
  const TableIndex animal = e.b.table(std::move(cls));
  const ExprId callee = e.b.constant(Tbl(animal.value()));
  EXPECT_EQ(D(e.resolve(callee, {e.string_arg("cat")}, 0).value_or(Nil())), D(Tbl(animal.value())));
  EXPECT_FALSE(e.resolve(callee, {e.string_arg("cat")}, 1));

  // Shapes answer their returns without any other step.
  const ExprId shapes = e.b.constant(U({sig({Num(), Str()}), sig({Bool()})}));
  // Counted after the constructor calls above, so any record added by the shape call would show up
  // as a difference.
  const std::size_t records = e.ctx().calls.resolved_calls.size();
  EXPECT_EQ(D(e.resolve(shapes, {}, 1).value_or(Nil())), D(Str()));
  EXPECT_EQ(e.ctx().calls.resolved_calls.size(), records);
}

TEST(CallResolver, ForwardedArguments) {
  CallEnv e;
  // The callee returns bool, which no case expects, so a bool result would mean that the
  // forwarding entry was ignored.
  const ExprId callee = e.b.constant(sig({Bool()}));
  struct Case {
    const char* name;
    std::uint64_t position;
    Type want;
  };
  const std::vector<Case> cases = {
      {"first argument", 0, Num()},
      {"second argument", 1, Str()},
      {"past the arguments: no type, whatever the callee gives", 2, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [call, expr] = e.call(callee, {e.b.constant(Num()), e.b.constant(Str())});
    // The entry is made per call expression and counts arguments from zero; with two arguments,
    // position 2 is the first one outside.
    e.ctx().call_returns_argument.insert_or_assign(call, c.position);
    const Type got = resolve_call::resolve_call(e.ctx(), call, expr);
    EXPECT_EQ(D(got.value_or(Any())), D(c.want.value_or(Any())));
    // The text comparison above treats a missing type and any alike; this check tells them apart.
    EXPECT_EQ(got.has_value(), c.want.has_value());
  }
}

TEST(CallResolver, SetmetatableRuleRunsForTheFirstValueOnly) {
  TestStoreBuilder store;
  const FunctionIndex setmetatable = store.setmetatable();
  CallEnv e(store.build());
  const ExprId callee = e.b.constant(Fn(setmetatable.value()));
  const TableIndex mt = e.b.table();
  const auto [target, target_expr] = e.b.table_expr();
  // The first value is the target's own table, not a copy, and the metatable is recorded on it as
  // a side effect.
  const Type first = e.resolve(callee, {target_expr, e.b.constant(Tbl(mt.value()))}, 0);
  EXPECT_EQ(D(first.value_or(Nil())), D(Tbl(target.value())));
  EXPECT_EQ(e.ctx().table(target).extends, mt);

  // A second value goes through the stub's signature: the target is left alone.
  const auto [other, other_expr] = e.b.table_expr();
  e.resolve(callee, {other_expr, e.b.constant(Tbl(mt.value()))}, 1);
  EXPECT_FALSE(e.ctx().table(other).extends);
}

// An incomplete call gives no type for now and puts itself on the waiting list. The id inserted
// beforehand stands for another call already waiting, and it must survive: the set is extended,
// not replaced.
TEST(CallResolver, WaitingGenericCallsAreOnlyAdded) {
  CallEnv e;
  const FunctionIndex f = e.function({"a"});
  auto [call, c] = e.call(e.b.constant(Fn(f.value())), {});
  const ExprId earlier(12345);
  e.ctx().call_state.pending_generic_calls.insert(earlier);
  // The frame is filled by hand so that the incomplete flag can be set directly, without needing a
  // generic call that really lacks a binding.
  resolve_call::CallFrame frame;
  frame.call_id = call;
  frame.callee = c.callee;
  frame.callee_kind = resolve_call::dispatch_callee(e.ctx(), Fn(f.value()), 0);
  frame.incomplete = true;
  EXPECT_FALSE(resolve_call::call_result(e.ctx(), frame));
  EXPECT_EQ(e.ctx().call_state.pending_generic_calls, (IdSet<ExprId>{earlier, call}));
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
