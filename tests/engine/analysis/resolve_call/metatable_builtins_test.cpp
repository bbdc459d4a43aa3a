// setmetatable and getmetatable: what a metatable writes into its targets (metatable,
// index table, class name, call function and its self), and what the calls answer.
#include <gtest/gtest.h>

#include "call_test_env.hpp"
#include "engine/analysis/resolve_call/callee_dispatch.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using namespace core::test;
using core::ValueType;
using namespace resolve_call;

// Adds builders for named tables and metatables to the call environment. The rule under test
// returns a type but also writes into the context's tables, so most tests run set and then look at
// the target.
struct MetaEnv : CallEnv {
  using CallEnv::CallEnv;
  TableIndex named(std::string name) {
    TableInfo t;
    t.name = std::move(name);
    return b.table(std::move(t));
  }
  // A metatable whose fields hold values of the given types.
  TableIndex metatable(std::vector<std::pair<std::string, ValueType>> fields, std::optional<std::string> name = {}) {
    TableInfo t;
    t.name = std::move(name);
    for (auto& [field, type] : fields) {
      FieldInfo info;
      // The field gets no type of its own, only a value expression, so a metatable field has to be
      // read through the type of its value.
      info.value_expr = b.constant(type);
      t.fields.insert_or_assign(field, info);
    }
    return b.table(std::move(t));
  }
  Type set(std::vector<ExprId> args) { return setmetatable_rule(ctx(), args); }
  ExprId of(const ValueType& t) { return b.constant(t); }
};

// The target's name has an order of preference: its own, then that of the index table, then that
// of the metatable. An unnamed target with the metatable Meta and the index table Base becomes
// Base, while one named Own stays Own and still gets Base as its index table.
TEST(Setmetatable, IndexTableAndClassName) {
  MetaEnv e;
  const TableIndex base = e.named("Base");
  struct Case {
    const char* name;
    std::optional<std::string> target_name;
    std::optional<std::string> metatable_name;
    std::optional<TableIndex> want_index;
    std::optional<std::string> want_name;
  };
  const std::vector<Case> cases = {
      {"index table gives the name", {}, "Meta", base, "Base"},
      {"a named target keeps its name", "Own", "Meta", base, "Own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableInfo info;
    info.name = c.target_name;
    const auto [target, target_expr] = e.b.table_expr(std::move(info));
    const TableIndex mt = e.metatable({{"__index", Tbl(base.value())}}, c.metatable_name);
    const Type got = e.set({target_expr, e.of(Tbl(mt.value()))});
    // The call answers with its first argument. A missing result is compared as nil, so it fails
    // the check without an empty optional being read.
    EXPECT_EQ(D(got.value_or(Nil())), D(Tbl(target.value())));
    const TableInfo& t = e.ctx().table(target);
    // The metatable and the index table are kept apart: extends is the table passed as second
    // argument, which getmetatable answers with, and base is what its __index leads to.
    EXPECT_EQ(t.extends, mt);
    EXPECT_EQ(t.base, c.want_index);
    EXPECT_EQ(t.name, c.want_name);
  }
  // Without an index table the metatable's own name is taken.
  const auto [target, target_expr] = e.b.table_expr();
  e.set({target_expr, e.of(Tbl(e.metatable({}, "Meta").value()))});
  EXPECT_EQ(e.ctx().table(target).name, "Meta");
  EXPECT_FALSE(e.ctx().table(target).base);
}

// Here __index is a function without return annotations, so the index table cannot be read from a
// declared type. It is found by following the return symbol to its source expression and taking
// the table that is indexed there, Base.
TEST(Setmetatable, IndexFunctionReturningAClassField) {
  MetaEnv e;
  const TableIndex base = e.named("Base");
  // function(t, k) return Base[k] end, without return annotations.
  Function index;
  const SymbolIndex ret = e.b.local("ret", e.b.root());
  index.rets = {ret};
  const FunctionIndex index_fn = e.b.function(std::move(index));
  const ExprId read = e.b.expr(Expr::BracketIndex{e.of(Tbl(base.value())), e.of(Str()), std::nullopt});
  // The read is wrapped in a view, so the search has to look through that wrapper before it meets
  // the bracket index.
  e.ctx().symbol_mut(ret).versions.back().source = e.b.expr(Expr::NonNilView{read});
  const auto [target, target_expr] = e.b.table_expr();
  e.set({target_expr, e.of(Tbl(e.metatable({{"__index", Fn(index_fn.value())}}).value()))});
  EXPECT_EQ(e.ctx().table(target).name, "Base");
  EXPECT_EQ(e.ctx().table(target).base, base);
}

TEST(Setmetatable, CallFunctionAndItsSelf) {
  MetaEnv e;
  const FunctionIndex call = e.function({"self", "a"});
  // The value of __call is a union of string and a function, and the function has to be picked out
  // of it.
  const TableIndex mt = e.metatable({{"__call", U({Str(), Fn(call.value())})}});
  const auto [target, target_expr] = e.b.table_expr();
  e.set({target_expr, e.of(Tbl(mt.value()))});
  EXPECT_EQ(e.ctx().table(target).call_signature, call);
  EXPECT_TRUE(e.ctx().table(target).call_via_metamethod);
  // The target's type is written into the first version of the function's first parameter, so that
  // reads of self in its body see the table being called.
  const SymbolIndex self = e.ctx().function(call).args.front();
  EXPECT_EQ(D(*e.ctx().symbol(self).versions.front().resolved), D(Tbl(target.value())));

  // A call of the table then passes the table as the first argument: `t(1)` meets `a`.
  const auto d = dispatch_callee(e.ctx(), Tbl(target.value()), 0);
  // The result is the shift between arguments and parameters: argument 0 of the call meets
  // parameter 1, which is a.
  EXPECT_EQ(implicit_first_argument(d, true, true, false), 1u);

  // A union of two targets: self reads both.
  const FunctionIndex call2 = e.function({"self"});
  const TableIndex mt2 = e.metatable({{"__call", Fn(call2.value())}});
  const TableIndex t1 = e.b.table();
  const TableIndex t2 = e.b.table();
  // The string member is passed over, both tables get the metatable, and self becomes the join of
  // the two table types and not just the last one.
  e.set({e.of(U({Tbl(t1.value()), Str(), Tbl(t2.value())})), e.of(Tbl(mt2.value()))});
  EXPECT_EQ(e.ctx().table(t1).extends, mt2);
  EXPECT_EQ(e.ctx().table(t2).extends, mt2);
  const SymbolIndex self2 = e.ctx().function(call2).args.front();
  EXPECT_EQ(D(*e.ctx().symbol(self2).versions.front().resolved), D(Join({Tbl(t1.value()), Tbl(t2.value())})));
}

// The metatable and the index table follow the latest call, whereas the name and the call function
// are set once. After the second call the target extends mt2 and has Two as its index table, but
// it is still named One and called through first_call.
TEST(Setmetatable, LaterCallsMoveTheMetatableButKeepNameAndCallFunction) {
  MetaEnv e;
  const FunctionIndex first_call = e.function({"self"});
  const FunctionIndex second_call = e.function({"self"});
  const TableIndex base1 = e.named("One");
  const TableIndex base2 = e.named("Two");
  const TableIndex mt1 = e.metatable({{"__index", Tbl(base1.value())}, {"__call", Fn(first_call.value())}});
  const TableIndex mt2 = e.metatable({{"__index", Tbl(base2.value())}, {"__call", Fn(second_call.value())}});
  const auto [target, target_expr] = e.b.table_expr();
  e.set({target_expr, e.of(Tbl(mt1.value()))});
  e.set({target_expr, e.of(Tbl(mt2.value()))});
  const TableInfo& t = e.ctx().table(target);
  EXPECT_EQ(t.extends, mt2);
  EXPECT_EQ(t.base, base2);
  EXPECT_EQ(t.name, "One");
  EXPECT_EQ(t.call_signature, first_call);
}

// The answer depends on the first argument alone: its type if that is a table, otherwise none.
// This holds even where nothing can be written, because the second argument is missing or no
// table, or because the target is shared.
TEST(Setmetatable, NothingToWrite) {
  TestStoreBuilder store;
  const TableIndex shared = store.table();
  // The store has to be built first, with the shared table in it, because the environment receives
  // it at construction.
  MetaEnv e(store.build());
  const TableIndex mt = e.metatable({}, "Meta");
  const auto [target, target_expr] = e.b.table_expr();
  struct Case {
    const char* name;
    std::vector<ExprId> args;
    Type want;
  };
  const std::vector<Case> cases = {
      {"no argument", {}, std::nullopt},
      {"one argument: its type, nothing written", {target_expr}, Tbl(target.value())},
      {"a metatable that is no table", {target_expr, e.of(Str())}, Tbl(target.value())},
      {"a first argument that is no table", {e.of(Str()), e.of(Tbl(mt.value()))}, std::nullopt},
      // Shared tables are never written; the answer stays the argument's type.
      {"a shared target", {e.of(Tbl(shared.value())), e.of(Tbl(mt.value()))}, Tbl(shared.value())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Type got = e.set(c.args);
    EXPECT_EQ(got.has_value(), c.want.has_value());
    // The check above does not end the test when it fails, so both sides are tested again before
    // they are read.
    if (got && c.want) { EXPECT_EQ(D(*got), D(*c.want)); }
  }
  // The cases share one target, so a single check after the loop is enough to catch a metatable or
  // name written by one of them.
  EXPECT_FALSE(e.ctx().table(target).extends);
  EXPECT_FALSE(e.ctx().table(target).name);
  EXPECT_FALSE(e.ctx().table(shared).extends);
}

// A table without a metatable still gets an answer, a plain table type without an id. Only an
// argument that is no table, or no argument, leaves the call without a type.
TEST(Getmetatable, Answers) {
  MetaEnv e;
  const TableIndex mt = e.b.table();
  TableInfo with;
  with.extends = mt;
  const TableIndex has_mt = e.b.table(std::move(with));
  const TableIndex without = e.b.table();
  struct Case {
    const char* name;
    std::vector<ExprId> args;
    Type want;
  };
  const std::vector<Case> cases = {
      {"table with metatable", {e.of(Tbl(has_mt.value()))}, Tbl(mt.value())},
      {"table without metatable", {e.of(Tbl(without.value()))}, Tbl()},
      {"string", {e.of(Str())}, std::nullopt},
      {"no argument", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Type got = getmetatable_result(e.ctx(), c.args);
    EXPECT_EQ(got.has_value(), c.want.has_value());
    if (got && c.want) { EXPECT_EQ(D(*got), D(*c.want)); }
  }
}

// Wrappers around the whole type are peeled off, here an alias and a secret, but a secret inside a
// union is not opened. A union is searched in member order, so y is found before x. A function
// stands for the table in its return annotation, and a table type without an id names no table.
TEST(Metatables, TableOfType) {
  MetaEnv e;
  const TableIndex x = e.b.table();
  const TableIndex y = e.b.table();
  Function returns_table;
  returns_table.return_annotations = {Tbl(x.value())};
  const FunctionIndex f = e.b.function(std::move(returns_table));
  struct Case {
    const char* name;
    ValueType type;
    std::optional<TableIndex> want;
  };
  const std::vector<Case> cases = {
      {"table", Tbl(x.value()), x},
      {"table without id", Tbl(), std::nullopt},
      {"first table member of a union", U({Str(), Tbl(y.value()), Tbl(x.value())}), y},
      {"union members are not unwrapped", U({Sec(Tbl(x.value()))}), std::nullopt},
      {"function returning a table", Fn(f.value()), x},
      {"wrappers", Alias("A", Sec(Tbl(x.value()))), x},
      {"string", Str(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(table_of_type(e.ctx(), c.type), c.want);
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
