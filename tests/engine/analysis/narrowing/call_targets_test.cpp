// Tables of expressions and callees of calls, resolved off the IR before type resolution.
#include <gtest/gtest.h>

#include "call_targets_helpers.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/narrowing/call_facts.hpp"

namespace orvane::engine::analysis::narrowing {
namespace {

using core::FlavorSet;
using core::ValueType;
using testing::add_function;
using testing::add_table;
using testing::build_narrowed;
using testing::call_at;
using testing::expr_at;
using testing::field_of;
using testing::NarrowBuilt;
using testing::table_of;
using testing::TestStoreBuilder;

// The table the visible version of `name` was built from (a table constructor).
TableIndex constructed_table(const NarrowBuilt& b, std::string_view name, ScopeIndex scope) {
  const SymbolIndex s = *b.symbol(name, scope);
  // Reads the first version, so the name must be declared with a table constructor as its value.
  // Any other source makes the cast below give null, which is dereferenced unchecked.
  const SymbolVersion& v = b.ctx.symbol(s).versions.front();
  return b.ctx.expr(*v.source).as<Expr::TableConstructor>()->table;
}

// Starts from the version visible in `scope`, which after an if-chain is the merge of its
// branches, and not from the first one as constructed_table does. The name must exist and that
// version must have a source.
std::vector<TableIndex> tables_of_name(const NarrowBuilt& b, std::string_view name, ScopeIndex scope) {
  const SymbolIndex s = *b.symbol(name, scope);
  const std::uint64_t v = visible_version(b.ctx, s, scope);
  return expr_table_set(b.ctx, *b.ctx.symbol(s).versions.at(v).source, 0);
}

// The first branch assigns B, which is declared after A, so a result in branch order could differ
// from the sorted one. The min and max in the expectation spell out index order without assuming
// which table got the lower index.
TEST(ExprTableSet, BranchMergeIsSortedAndFieldsAreFollowed) {
  const NarrowBuilt b = build_narrowed(
      "local A = {}\nlocal B = {}\nlocal x\nif c then x = B else x = A end\n"
      "local t = { inner = {} }\nlocal y = t.inner\nprobe(x, y)\n");
  const ScopeIndex scope = b.scope_at("probe");
  TableIndex a = constructed_table(b, "A", scope);
  TableIndex bt = constructed_table(b, "B", scope);
  EXPECT_EQ(tables_of_name(b, "x", scope), (std::vector<TableIndex>{std::min(a, bt), std::max(a, bt)}));

  // `y` holds no constructor itself: its source is the access `t.inner`, so the walk has to find
  // t's table and go on from the value of its field.
  const TableIndex t = constructed_table(b, "t", scope);
  const FieldInfo* inner = b.ctx.table(t).fields.find("inner");
  ASSERT_NE(inner, nullptr);
  const TableIndex inner_table = b.ctx.expr(inner->value_expr).as<Expr::TableConstructor>()->table;
  EXPECT_EQ(tables_of_name(b, "y", scope), std::vector<TableIndex>{inner_table});
}

TEST(ExprTableSet, AliasChainsEndAtTheDepthLimit) {
  // Every alias is one step: a10 reaches a0's table in 11 expressions, a11 would need 12.
  std::string source = "local a0 = {}\n";
  // Counted from the source of a10: ten references, to a9 down to a0, and then the constructor of
  // a0 make 11 expressions. One more alias puts the constructor out of reach, and the result is
  // empty.
  for (int i = 1; i <= 11; ++i)
    source += "local a" + std::to_string(i) + " = a" + std::to_string(i - 1) + "\n";
  source += "probe()\n";
  const NarrowBuilt b = build_narrowed(source);
  const ScopeIndex scope = b.scope_at("probe");
  const TableIndex a0 = constructed_table(b, "a0", scope);
  EXPECT_EQ(tables_of_name(b, "a10", scope), std::vector<TableIndex>{a0});
  EXPECT_TRUE(tables_of_name(b, "a11", scope).empty());
}

// Each name's assigned value is the other name and no table is constructed anywhere, so the walk
// must both come to an end and return an empty set.
TEST(ExprTableSet, AssignmentCycleEndsWithoutAnswer) {
  const NarrowBuilt b = build_narrowed("local a, b\na = b\nb = a\nprobe()\n");
  const ScopeIndex scope = b.scope_at("probe");
  EXPECT_TRUE(tables_of_name(b, "b", scope).empty());
}

// Each callee that resolves does so by a different route: a global typed as a function, a field of
// a class table, and a table found below the namespace. The others have an unknown root, a missing
// field, a computed key or a call result as the base.
TEST(CallTargetFunction, StoreGlobalsClassMapsAndNamespace) {
  TestStoreBuilder sb;
  const FunctionIndex ready = sb.function();
  sb.global("IsReady", {ValueType::function(ready)});
  const FunctionIndex check = sb.function();
  sb.class_table("Mixin", table_of({"Mixin", {{"Check", field_of(sb.expr(Expr::FunctionLiteral{check}))}}}));
  sb.global("Mixin");
  // Only the namespace knows `Util.Run`: ns.Sub.Util.Run.
  const FunctionIndex run = sb.function();
  // Built from the inside out, because each table's field needs the index of the table it holds.
  const TableIndex util = sb.table(table_of({std::nullopt, {{"Run", field_of(sb.expr(Expr::FunctionLiteral{run}))}}}));
  const TableIndex sub = sb.table(table_of({std::nullopt, {{"Util", field_of(sb.expr(Expr::TableConstructor{util}))}}}));
  const TableIndex ns = sb.table(table_of({std::nullopt, {{"Sub", field_of(sb.expr(Expr::TableConstructor{sub}))}}}));
  sb.fields().addon_table_idx = ns;
  // The global is registered without a type, so the name is known but does not lead to `Run` by
  // itself.
  sb.global("Util");

  const NarrowBuilt b = build_narrowed(
      "IsReady()\nMixin.Check(x)\nUtil.Run()\nUnknown.Check()\nMixin.Missing()\nt[k]()\nf().Check()\n",
      sb.build());
  const ScopeIndex scope = b.scope_at("IsReady");
  struct Case {
    const char* marker;
    std::optional<FunctionIndex> expected;
  };
  // `f().Check` starts at the same offset as the inner call `f()`. The helper returns the
  // outermost call there, so it is the `Check` call that is looked up.
  const Case cases[] = {
      {"IsReady()", ready},       {"Mixin.Check", check},        {"Util.Run", run},
      {"Unknown.Check", std::nullopt}, {"Mixin.Missing", std::nullopt}, {"t[k]", std::nullopt},
      {"f().Check", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(call_target_function(b.ctx, call_at(b, c.marker), scope), c.expected) << c.marker;
}

TEST(CallTargetFunction, FileClassEntryHidesTheStoreClass) {
  TestStoreBuilder sb;
  const FunctionIndex stored = sb.function();
  sb.class_table("Mixin", table_of({"Mixin", {{"Check", field_of(sb.expr(Expr::FunctionLiteral{stored}))}}}));
  sb.global("Mixin");
  NarrowBuilt b = build_narrowed("Mixin.Check(x)\n", sb.build());
  // Added to the context after the build, in order of dependence: the function, the literal that
  // refers to it, then the class table whose field holds the literal. Both classes now offer
  // `Check`, and the expected index tells which one answered.
  const FunctionIndex own = add_function(b.ctx);
  const ExprId literal = b.ctx.push_expr(Expr::FunctionLiteral{own});
  b.ctx.classes.insert("Mixin", add_table(b.ctx, table_of({"Mixin", {{"Check", field_of(literal)}}})));
  EXPECT_EQ(call_target_function(b.ctx, call_at(b, "Mixin"), b.scope_at("Mixin")), own);
}

TEST(WalkFieldFunctions, FollowsLiteralTablesToAFunction) {
  TestStoreBuilder sb;
  const FunctionIndex fn = sb.function();
  const FunctionIndex typed = sb.function();
  const TableIndex inner = sb.table(table_of({std::nullopt,
                                              {{"f", field_of(sb.expr(Expr::FunctionLiteral{fn}))},
                                               {"g", field_of(sb.expr(Expr::Constant{ValueType::function(typed)}))}}}));
  const TableIndex other = sb.table();
  // `single` and `pair` differ only in the number of tables in the union. The second table of
  // `pair` is created without fields, so `f` exists in just one member, and the walk must still
  // give no answer.
  const TableIndex outer = sb.table(table_of(
      {std::nullopt,
       {{"single", field_of(sb.expr(Expr::Constant{ValueType::union_unchecked({ValueType::table(inner)})}))},
        {"pair", field_of(sb.expr(Expr::Constant{
                     ValueType::union_unchecked({ValueType::table(inner), ValueType::table(other)})}))},
        {"ctor", field_of(sb.expr(Expr::TableConstructor{inner}))},
        {"fn", field_of(sb.expr(Expr::FunctionLiteral{fn}))}}}));
  const NarrowBuilt b = build_narrowed("", sb.build());
  struct Case {
    std::vector<std::string> names;
    std::optional<FunctionIndex> expected;
  };
  // A path must pass through tables and end at a function: `fn` is a function where a table is
  // needed, `ctor` alone stops at a table, and an empty path names no field at all.
  const Case cases[] = {
      {{"ctor", "f"}, fn},           {{"ctor", "g"}, typed},       {{"single", "f"}, fn},
      {{"pair", "f"}, std::nullopt}, {{"fn", "f"}, std::nullopt},  {{"ctor"}, std::nullopt},
      {{"missing"}, std::nullopt},   {{}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(walk_field_functions(b.ctx, outer, c.names), c.expected);
}

// The receiver `f` comes from an unknown call, so its class gives no help. The lookup goes by
// method name over the classes and answers only if the narrowing methods it finds are one and the
// same function.
TEST(NarrowingCallTarget, UniqueNarrowingMethodOfTheClasses) {
  TestStoreBuilder sb;
  Function narrows;
  narrows.type_narrows = TypeNarrows{0, 1};
  const FunctionIndex stored = sb.function(narrows);
  sb.class_table("Region", table_of({"Region", {{"IsType", field_of(sb.expr(Expr::FunctionLiteral{stored}))}}}));
  const StoreRef store = sb.build();
  const std::string source = "local f = g()\nf:IsType(\"Button\")\nIsType(f, \"Button\")\n";

  {  // The store's index alone answers.
    const NarrowBuilt b = build_narrowed(source, store);
    EXPECT_EQ(narrowing_call_target(b.ctx, call_at(b, "f:IsType"), b.scope_at("f:")), stored);
    // The same name called as a plain function, with the receiver as an argument, is not a method
    // call and gets no answer.
    EXPECT_EQ(narrowing_call_target(b.ctx, call_at(b, "IsType(f"), b.scope_at("f:")), std::nullopt);
  }
  // A file class adds its own narrowing method: the same function agrees, another is ambiguous,
  // and a method without a narrowing declaration is passed over.
  struct Case {
    const char* label;
    bool narrowing;
    bool same_function;
    bool answers;
  };
  const Case cases[] = {
      {"different", true, false, false},
      {"same", true, true, true},
      {"plain", false, false, true},
  };
  for (const Case& c : cases) {
    // Built anew for each case, since the class inserted below stays in the context and would
    // count in the next case.
    NarrowBuilt b = build_narrowed(source, store);
    FunctionIndex own = stored;
    if (!c.same_function) {
      Function f;
      // This is a different kind of narrowing declaration from the `type_narrows` of the stored
      // function, and it is enough to make the two methods compete.
      if (c.narrowing) f.type_narrows_class = "Button";
      own = add_function(b.ctx, f);
    }
    const ExprId literal = b.ctx.push_expr(Expr::FunctionLiteral{own});
    b.ctx.classes.insert("Button", add_table(b.ctx, table_of({"Button", {{"IsType", field_of(literal)}}})));
    const std::optional<FunctionIndex> got = narrowing_call_target(b.ctx, call_at(b, "f:IsType"), b.scope_at("f:"));
    // Whenever there is an answer it is the store's function: in "same" both classes lead to it,
    // and in "plain" the file's own method does not count.
    EXPECT_EQ(got, c.answers ? std::optional<FunctionIndex>(stored) : std::nullopt) << c.label;
  }
}

// No store class takes part here. The first class alone gives an answer, and adding the second,
// with a function of its own, takes that answer away.
TEST(NarrowingCallTarget, FileClassesAloneAndTwoDifferentMethods) {
  NarrowBuilt b = build_narrowed("local f = g()\nf:IsType(\"Button\")\n");
  std::vector<FunctionIndex> own;
  for (const char* name : {"Button", "CheckButton"}) {
    Function f;
    // A third declaration that makes a method count as narrowing, besides the two used in the test
    // above.
    f.returns_class_name = true;
    own.push_back(add_function(b.ctx, f));
    const ExprId literal = b.ctx.push_expr(Expr::FunctionLiteral{own.back()});
    b.ctx.classes.insert(name, add_table(b.ctx, table_of({name, {{"IsType", field_of(literal)}}})));
    if (own.size() == 1) {
      EXPECT_EQ(narrowing_call_target(b.ctx, call_at(b, "f:IsType"), b.scope_at("f:")), own.front());
    }
  }
  EXPECT_EQ(narrowing_call_target(b.ctx, call_at(b, "f:IsType"), b.scope_at("f:")), std::nullopt);
}

TEST(CalleeFlavorGuard, FunctionsAndLiteralTablePathsOnly) {
  TestStoreBuilder sb;
  Function retail;
  retail.flavor_guard = FlavorSet::retail();
  const FunctionIndex guard = sb.function(retail);
  sb.global("IsRetail", {ValueType::function(guard)});
  // This function carries no guard, so the call resolves to a function and the result is still
  // empty.
  sb.global("IsAny", {ValueType::function(sb.function())});
  sb.class_table("Flavors", table_of({"Flavors", {{"IsRetail", field_of(sb.expr(Expr::FunctionLiteral{guard}))}}}));
  sb.global("Flavors");
  NarrowBuilt b = build_narrowed(
      "local Flavor = { IsRetail = function() end }\nIsRetail()\nIsAny()\nFlavor.IsRetail()\nFlavors.IsRetail()\n",
      sb.build());
  const ScopeIndex scope = b.scope_at("IsAny");
  const TableIndex flavor = constructed_table(b, "Flavor", scope);
  const ExprId literal = b.ctx.table(flavor).fields.find("IsRetail")->value_expr;
  // Set by hand on the function of the local table, and to classic, so that an answer taken from
  // the global `IsRetail` would show up as retail.
  b.ctx.function_mut(b.ctx.expr(literal).as<Expr::FunctionLiteral>()->function).flavor_guard = FlavorSet::classic();

  // The parentheses in the marker tell the call from the field name `IsRetail` in the constructor
  // before it.
  EXPECT_EQ(callee_flavor_guard(b.ctx, call_at(b, "IsRetail()"), scope), FlavorSet::retail());
  EXPECT_EQ(callee_flavor_guard(b.ctx, call_at(b, "IsAny"), scope), std::nullopt);
  EXPECT_EQ(callee_flavor_guard(b.ctx, call_at(b, "Flavor.IsRetail"), scope), FlavorSet::classic());
  // A class of the store is not a literal table path.
  EXPECT_EQ(callee_flavor_guard(b.ctx, call_at(b, "Flavors.IsRetail"), scope), std::nullopt);
}

TEST(PathFlavorFlag, SymbolAndFieldFlags) {
  NarrowBuilt b = build_narrowed(
      "local isRetail = x\nlocal plain = x\nlocal cfg = { retail = y, other = y }\n"
      "probe(isRetail, plain, cfg.retail, cfg.other, cfg.none)\n");
  const ScopeIndex scope = b.scope_at("probe");
  // The flags are written straight into the records as flavor bits. `plain` and `other` have the
  // same initial values as their flagged neighbours, so only the flag can make the results differ.
  b.ctx.symbol_mut(*b.symbol("isRetail", scope)).flag_a = FlavorSet::retail().bits();
  b.ctx.table_mut(constructed_table(b, "cfg", scope)).fields.find("retail")->flag_c = FlavorSet::classic().bits();
  struct Case {
    const char* marker;
    std::optional<FlavorSet> expected;
  };
  // The comma in the first two markers picks the argument of `probe` and not the declaration,
  // where the name is followed by an equals sign. `cfg.none` names a field the table does not
  // have.
  const Case cases[] = {
      {"isRetail,", FlavorSet::retail()}, {"plain,", std::nullopt},    {"cfg.retail", FlavorSet::classic()},
      {"cfg.other", std::nullopt},        {"cfg.none", std::nullopt},
  };
  for (const Case& c : cases) {
    // The outermost expression at the marker is taken, so `cfg.retail` gives the whole field
    // access and not just `cfg`, which starts at the same offset.
    std::optional<syntax::AstExpr> var = expr_at(b, c.marker);
    ASSERT_TRUE(var) << c.marker;
    EXPECT_EQ(path_flavor_flag(b.ctx, var->node(), scope), c.expected) << c.marker;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::narrowing
