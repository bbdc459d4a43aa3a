// Generic binding from one call argument, rule by rule: plain names, arrays, key
// and value tables, alias expansion, backtick class names, callbacks.
#include <gtest/gtest.h>

#include "engine/analysis/generic_binding.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/fake_services.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/table_fixtures.hpp"

namespace orvane::engine::analysis {
namespace {

using annotations::AnnotationType;
using core::ValueType;
using testing::ContextBuilder;
using testing::FakeServices;
using testing::field_of;
using testing::table_of;

// Each test gets a fresh fixture, but inside a test the bindings carry over from one bind call to
// the next until reset is called. Several tests rely on this to show which of two calls wins.
class GenericBinding : public ::testing::Test {
 protected:
  // Members are built in declaration order, so b has to stay declared before fake: the services
  // are installed into its context here.
  GenericBinding() : fake(testing::install_fake_services(b.ctx())) {}

  // The type is registered with the fake services, which is how the binding code learns it; tests
  // that build items by hand fill fake->resolved themselves.
  ExprId typed(ValueType type) { return testing::expr_of_type(b, fake->resolved, std::move(type)); }
  // Binds from `argument` against the declared type text with fresh bindings unless kept.
  void bind(std::string_view declared, ExprId argument, std::optional<std::string> defclass = std::nullopt) {
    bind_generics_from_argument(b.ctx(), annotations::parse_annotation_type(declared), names, callee_generics,
                                defclass, argument, bindings, element_bound);
  }
  std::optional<ValueType> bound(const std::string& name) const {
    auto it = bindings.find(name);
    return it == bindings.end() ? std::nullopt : std::optional<ValueType>(it->second);
  }
  // Only the results are cleared. Tables, registered classes and callee_generics stay, which the
  // class-making test needs when it binds the same name again.
  void reset() {
    bindings.clear();
    element_bound.clear();
  }

  ContextBuilder b;
  std::shared_ptr<FakeServices> fake;
  std::vector<std::string> names{"T", "U", "K", "V"};
  std::vector<GenericParam> callee_generics;
  GenericBindingMap bindings;
  GenericNameSet element_bound;
};

TEST_F(GenericBinding, PlainNamesTakeTheArgumentWithoutNil) {
  bind("T", typed(ValueType::union_of({ValueType::string(), ValueType::nil()})));
  EXPECT_EQ(bound("T"), ValueType::string());
  reset();
  // Nil is removed before binding. Nothing is left of a plain nil argument, so T stays unbound and
  // a later argument can still fix it.
  bind("T", typed(ValueType::nil()));
  EXPECT_EQ(bound("T"), std::nullopt);
  bind("T!", typed(ValueType::number()));
  EXPECT_EQ(bound("T"), ValueType::number());
  // The first argument that fixes a name wins.
  bind("T", typed(ValueType::string()));
  EXPECT_EQ(bound("T"), ValueType::number());
  bind("NotGeneric", typed(ValueType::string()));
  EXPECT_EQ(bindings.size(), 1u);
}

TEST_F(GenericBinding, ArraysBindTheElementType) {
  TableInfo numbers;
  numbers.items = {b.constant(ValueType::number()), b.constant(ValueType::number()), b.constant(ValueType::number())};
  // Item types are asked of the services, so each constant needs an entry although its own type
  // already says number.
  for (ExprId item : numbers.items) fake->resolved[item] = ValueType::number();
  bind("T[]", b.table_expr(numbers).second);
  EXPECT_EQ(bound("T"), ValueType::number());
  // Besides the binding, the name is noted as coming from an element type. The number argument
  // further down has no elements, so it leaves both the map and this set empty.
  EXPECT_TRUE(element_bound.contains("T"));
  reset();
  bind("T[]", typed(ValueType::number()));
  EXPECT_EQ(bound("T"), std::nullopt);
  EXPECT_TRUE(element_bound.empty());
}

TEST_F(GenericBinding, KeyAndValueTables) {
  const ExprId n = b.constant(ValueType::number());
  fake->resolved[n] = ValueType::number();
  // "a" has just a value, which resolves to number, and "b" has a declared string type that takes
  // precedence over its number value. V becomes the union of the two, and K is string because
  // field names are strings.
  TableInfo fields = table_of({std::nullopt, {{"a", field_of(n)}, {"b", field_of(n, ValueType::string())}}});
  bind("table<K, V>", b.table_expr(fields).second);
  EXPECT_EQ(bound("K"), ValueType::string());
  EXPECT_EQ(bound("V"), ValueType::union_of({ValueType::number(), ValueType::string()}));
  reset();
  bind("table<K, V>", b.table_expr().second);
  EXPECT_TRUE(bindings.empty());

  // A union of tables: key types in order, a keyless table with fields gives string.
  TableInfo by_number;
  by_number.key_type = ValueType::number();
  by_number.value_type = ValueType::boolean();
  // The first table gives number and boolean, the second has neither a key nor a value type. Its
  // fields still add string to K, but they add nothing to V, unlike when that table is the whole
  // argument.
  const ValueType both = ValueType::union_of({ValueType::table(b.table(by_number)), ValueType::table(b.table(fields))});
  bind("table<K, V>", typed(both));
  EXPECT_EQ(bound("K"), ValueType::union_of({ValueType::number(), ValueType::string()}));
  EXPECT_EQ(bound("V"), ValueType::boolean());
  reset();
  // Only unbound generic names are bound; one name on both sides takes the value.
  bindings["K"] = ValueType::thread();
  bind("table<K, V>", b.table_expr(by_number).second);
  EXPECT_EQ(bound("K"), ValueType::thread());
  EXPECT_EQ(bound("V"), ValueType::boolean());
  reset();
  bind("table<T, T>", b.table_expr(by_number).second);
  EXPECT_EQ(bound("T"), ValueType::boolean());
  reset();
  // A part that is not a generic name is not compared with the table: by_number has number keys,
  // the declaration says string, and V is bound all the same.
  bind("table<string, V>", b.table_expr(by_number).second);
  EXPECT_EQ(bound("V"), ValueType::boolean());
  reset();
  bind("Triple<K, V, T>", b.table_expr(by_number).second);
  EXPECT_TRUE(bindings.empty());
}

TEST_F(GenericBinding, AliasExpansionUnderTheExpansionStack) {
  // Box<X> stands for table<string, X>. Binding Box<V> puts V in place of X and continues with
  // table<string, V>, so V takes the table's value type, number.
  fake->parameterized["Box"] = ParameterizedAlias{{"X"}, AnnotationType::parameterized("table", {
      AnnotationType::simple("string"), AnnotationType::simple("X")})};
  // Loop expands to itself with the same argument. The expansion stack has to cut this off, and
  // both calls must leave it empty again, or later expansions would run out of frames.
  fake->parameterized["Loop"] = ParameterizedAlias{{"X"}, AnnotationType::parameterized("Loop", {AnnotationType::simple("X")})};
  TableInfo values;
  values.value_type = ValueType::number();
  const ExprId arg = b.table_expr(values).second;
  bind("Box<V>", arg);
  EXPECT_EQ(bound("V"), ValueType::number());
  EXPECT_TRUE(b.ctx().expansion_stack.frames.empty());
  reset();
  bind("Loop<V>", arg);
  EXPECT_TRUE(bindings.empty());
  EXPECT_TRUE(b.ctx().expansion_stack.frames.empty());
  // With eight frames open nothing is expanded.
  for (int i = 0; i < 8; ++i) {
    // The arguments differ for each i, so the eight frames are distinct and each push succeeds.
    const std::vector<AnnotationType> args{AnnotationType::simple(std::to_string(i))};
    ASSERT_TRUE(annotations::generic_stack_push(b.ctx().expansion_stack, "Other", args));
  }
  bind("Box<V>", arg);
  EXPECT_TRUE(bindings.empty());
}

TEST_F(GenericBinding, BacktickNamesAndClassesMadeFromStrings) {
  auto string_arg = [&](const char* text) {
    // A backtick name is bound from the text of the string argument, not from its type, so the
    // text is registered for the expression. "number" then means the built-in type and "Widget"
    // the registered class.
    const ExprId e = b.constant(ValueType::string_literal(text));
    b.ctx().string_values.emplace(e, text);
    return e;
  };
  bind("`T`", string_arg("number"));
  EXPECT_EQ(bound("T"), ValueType::number());
  const TableIndex widget = b.table(table_of({"Widget"}));
  b.ctx().classes.insert("Widget", widget);
  bind("`T`", string_arg("Widget"));  // replaces the earlier binding
  EXPECT_EQ(bound("T"), ValueType::table(widget));

  const ExprId n = b.constant(ValueType::number());
  TableInfo base = table_of({"Base", {{"x", field_of(n)}, {"y", field_of(n)}}});
  base.field_visibility.insert_or_assign("y", VISIBILITY_PRIVATE);
  const TableIndex base_id = b.table(base);
  const TableIndex mixin = b.table(table_of({"Mixin", {{"x", field_of(b.constant(ValueType::string()))}, {"z", field_of(n)}}}));
  // Both constraints on T become parents of the new class, in this order. The entry for U is there
  // to show that other names' constraints are left out.
  callee_generics = {{"T", ValueType::table(base_id)}, {"T", ValueType::table(mixin)}, {"U", ValueType::number()}};
  // A new table is appended at the end, so the current count is also the index the new class will
  // get.
  const std::size_t tables = b.ctx().tables.size();
  reset();
  bind("`T`", string_arg("MyFrame"), "T");
  ASSERT_EQ(b.ctx().tables.size(), tables + 1);
  const TableIndex made(tables);
  EXPECT_EQ(bound("T"), ValueType::table(made));
  const TableInfo& cls = b.ctx().table(made);
  EXPECT_EQ(cls.name, "MyFrame");
  EXPECT_EQ(cls.parents, (std::vector<TableIndex>{base_id, mixin}));
  // x exists on both parents, as a number on Base and a string on Mixin. The copy from Base, the
  // first parent, is kept, while z arrives from Mixin and the private mark of y is copied along.
  EXPECT_EQ(cls.fields.find("x")->value_expr, n);
  EXPECT_TRUE(cls.fields.contains("z"));
  EXPECT_EQ(*cls.field_visibility.find("y"), VISIBILITY_PRIVATE);
  reset();
  // Binding the same class name a second time must find the class made before: the table count
  // stays the same and T points at the same index.
  bind("`T`", string_arg("MyFrame"), "T");
  EXPECT_EQ(b.ctx().tables.size(), tables + 1);
  EXPECT_EQ(bound("T"), ValueType::table(made));
  reset();
  // Without the defclass name no class is made, so a string that names nothing known binds
  // nothing.
  bind("`T`", string_arg("Unknown"));
  EXPECT_TRUE(bindings.empty());
}

TEST_F(GenericBinding, CallbacksBindFromReturnsAndParameters) {
  // The functions have annotations and no body, so what gets bound comes from the declared returns
  // and parameters.
  auto function_returning = [&](std::vector<ValueType> returns, std::vector<AnnotationType> params = {}) {
    Function f;
    f.scope = b.scope(b.root());
    f.return_annotations = std::move(returns);
    f.param_annotations = std::move(params);
    return typed(ValueType::function(b.function(f)));
  };
  const ValueType maybe_string = ValueType::union_of({ValueType::string(), ValueType::nil()});
  struct Case {
    const char* declared;
    std::vector<ValueType> returns;
    std::optional<ValueType> t;
  };
  // Nil is handled according to the declared return. "T|nil" already accounts for it, so T gets
  // string from string or nil, and nothing from nil alone. A bare T takes nil as it is. With two
  // returns just the first is used, so U stays unbound.
  const std::vector<Case> cases = {
      {"fun(): T", {ValueType::number()}, ValueType::number()},
      {"fun(): T|nil", {maybe_string}, ValueType::string()},
      {"fun(): T|nil", {ValueType::nil()}, std::nullopt},
      {"fun(): T", {ValueType::nil()}, ValueType::nil()},
      {"fun(): T, U", {ValueType::number(), ValueType::string()}, ValueType::number()},
  };
  for (const Case& c : cases) {
    reset();
    bind(c.declared, function_returning(c.returns));
    EXPECT_EQ(bound("T"), c.t) << c.declared;
    EXPECT_EQ(bound("U"), std::nullopt) << c.declared;
  }
  // Parameter annotations have to be lowered to types first; the fake can do that for "number"
  // alone.
  fake->lower = [](const AnnotationType& a) -> std::optional<ValueType> {
    if (a.is_simple("number")) return ValueType::number();
    return std::nullopt;
  };
  reset();
  // The function has one parameter, so a pairs with it and T becomes number. Nothing stands
  // opposite b, and U stays unbound.
  bind("fun(a: T, b: U)", function_returning({}, {AnnotationType::simple("number")}));
  EXPECT_EQ(bound("T"), ValueType::number());
  EXPECT_EQ(bound("U"), std::nullopt);
}

TEST_F(GenericBinding, FormsThatBindNothing) {
  const ExprId arg = typed(ValueType::number());
  // No reset is needed between the forms: the map has to be empty after each one, so a leftover
  // binding would fail at the form that caused it.
  for (const char* declared : {"T...", "keyof T", "{ x: T }", "T[K]"}) {
    bind(declared, arg);
    EXPECT_TRUE(bindings.empty()) << declared;
  }
  // The tuple is built directly and passed to the function without the bind helper, which takes a
  // declared type as text.
  const AnnotationType tuple = annotations::ty::Tuple{{{AnnotationType::simple("T"), std::nullopt}}, std::nullopt};
  bind_generics_from_argument(b.ctx(), tuple, names, callee_generics, std::nullopt, arg, bindings, element_bound);
  EXPECT_TRUE(bindings.empty());
}

}  // namespace
}  // namespace orvane::engine::analysis
