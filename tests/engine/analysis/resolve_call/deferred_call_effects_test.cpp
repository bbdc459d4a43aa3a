// The deferred call-effects pass: which literals link to which declared tables, the two
// literal sets, the pending stores consumed once, and the parameter types it writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "table_ids_check.hpp"

namespace orvane::engine::analysis::resolve_call {
namespace {

using testing::ContextBuilder;
using testing::table_ids_available;

// This has to be a macro because GTEST_SKIP returns from the function it is written in. Inside a
// helper it would leave only the helper, and the test body would carry on. The last test does
// without it, since it expects no links at all.
#define REQUIRE_TABLE_IDS() \
  if (!table_ids_available()) GTEST_SKIP() << "collect_table_ids answers no ids yet"

ValueType table_type(TableIndex t) { return ValueType::table(t); }

// Wraps a context builder with shortcuts for the shapes the pass reads. It is an aggregate, and
// the shared map test relies on that to pass in a builder made over its own store. Adding a
// constructor would break that initialization.
struct Effects {
  ContextBuilder cb;
  int next_param = 0;
  AnalysisContext& ctx() { return cb.ctx(); }

  TableIndex class_table(std::string name) {
    TableInfo info;
    info.name = std::move(name);
    return cb.table(std::move(info));
  }
  // A table declared as holding `element` values (`table<string, E>`).
  TableIndex map_of(TableIndex element, bool declared = true) {
    TableInfo info;
    info.value_type = table_type(element);
    // The flag tells a declared map from a table that merely has a value type. Stores through
    // table_entries are expected to link only if it is set, so a test can turn it off and keep the
    // element type the same.
    info.is_array_type = declared;
    return cb.table(std::move(info));
  }
  std::pair<TableIndex, ExprId> literal() { return cb.table_expr(); }
  // The value and the declared type are separate: value_expr is what was written, and ty stays
  // empty if nothing was declared. Adding a name the table already has replaces the earlier field.
  void add_field(TableIndex table, std::string name, ExprId value, std::optional<ValueType> type = std::nullopt) {
    FieldInfo field;
    field.value_expr = value;
    field.ty = std::move(type);
    ctx().table_mut(table).fields.insert_or_assign(name, std::move(field));
  }
  SymbolIndex declared_local(std::string name, ValueType type, std::optional<ExprId> source) {
    const SymbolIndex s = cb.local(std::move(name), cb.root(), source);
    // Records the declared type beside the symbol, whose source is the literal. The pass needs
    // both halves, the literal to link and the type to link it to. A local without this entry, as
    // in the last test, produces no link.
    ctx().ir.declared_local_types[s] = std::move(type);
    return s;
  }
  std::vector<TableIndex> classes_of(TableIndex literal) {
    // Looks the literal up without inserting it, so asking does not alter the map that the tests
    // inspect. A literal without an entry gives an empty list, which means this helper can't tell
    // a missing entry from an empty one.
    const auto it = ctx().calls.table_literal_classes.find(literal);
    return it == ctx().calls.table_literal_classes.end() ? std::vector<TableIndex>{} : it->second;
  }
  // A function whose parameters carry the given types (none: untyped).
  FunctionIndex function_with(const std::vector<std::optional<ValueType>>& params) {
    Function f;
    for (std::size_t i = 0; i < params.size(); ++i) {
      // All parameters are locals of the root scope, so the counter gives each one a fresh name
      // across every function of the fixture. Only those with a type have version 0 resolved, and
      // the others stay open for the pass to fill.
      const SymbolIndex p = cb.local("p" + std::to_string(next_param++), cb.root());
      if (params[i]) cb.resolve(p, 0, *params[i]);
      f.args.push_back(p);
    }
    return cb.function(std::move(f));
  }
  std::optional<ValueType> param_type(FunctionIndex f, std::size_t position) {
    // Reads the type from version 0 of the parameter's symbol, the same version function_with
    // resolves. The position must be within the function's parameter list, as it is not checked.
    return ctx().symbol(ctx().function(f).args[position]).versions[0].resolved;
  }
};

TEST(DeferredCallEffects, DeclaredLocalTypesLinkTheirLiteral) {
  REQUIRE_TABLE_IDS();
  struct Case {
    const char* name;
    int shape;  // 0 A, 1 A|nil, 2 A&B, 3 (A&B)|nil, 4 C|(A&B), 5 number
    std::vector<int> linked;  // indices into {A, B, C}
    bool intersection;
  };
  const std::vector<Case> cases = {
      {"class", 0, {0}, false},
      {"class or nil", 1, {0}, false},
      {"intersection", 2, {0, 1}, true},
      {"intersection or nil", 3, {0, 1}, true},
      {"class or intersection", 4, {0, 1, 2}, false},
      {"no table", 5, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Effects e;
    const TableIndex a = e.class_table("A"), b = e.class_table("B"), cc = e.class_table("C");
    const std::vector<TableIndex> named = {a, b, cc};
    const ValueType both = ValueType::intersection({table_type(a), table_type(b)});
    // The order must match the numbers in the comment on shape, since the row's number is used as
    // the index. The list is built inside the loop because the types hold table indices of this
    // row's fixture.
    const std::vector<ValueType> shapes = {
        table_type(a),
        ValueType::union_of({table_type(a), ValueType::nil()}),
        both,
        ValueType::union_of({both, ValueType::nil()}),
        ValueType::union_of({table_type(cc), both}),
        ValueType::number(),
    };
    const auto [lit, lit_expr] = e.literal();
    e.declared_local("x", shapes[static_cast<std::size_t>(c.shape)], lit_expr);
    // The result tells whether a parameter type was written, not whether a link was made. Most
    // rows here do link a literal, but there is no function to type, so false is expected in all
    // of them.
    EXPECT_FALSE(resolve_deferred_call_effects(e.ctx()));
    std::vector<TableIndex> expected;
    for (int i : c.linked) expected.push_back(named[static_cast<std::size_t>(i)]);
    // In the row "class or intersection" the union names C first, yet the list must come out as A,
    // B, C. The links therefore follow table order and not the order in the type.
    EXPECT_EQ(e.classes_of(lit), expected);
    // The literal counts as an intersection only if the intersection is all that remains once nil
    // is set aside. In C|(A&B) it may just as well be a C alone, so the flag must stay off
    // although A and B are linked.
    EXPECT_EQ(e.ctx().calls.intersection_table_literals.contains(lit), c.intersection);
    EXPECT_TRUE(e.ctx().calls.argument_table_literals.empty());
  }
}

TEST(DeferredCallEffects, EveryVersionOfADeclaredLocalLinksAndAnnotatedValuesCount) {
  REQUIRE_TABLE_IDS();
  Effects e;
  const TableIndex a = e.class_table("A");
  const auto [first, first_expr] = e.literal();
  const auto [second, second_expr] = e.literal();
  const auto [moved, moved_expr] = e.literal();
  const SymbolIndex x = e.declared_local("x", table_type(a), first_expr);
  e.cb.assign(x, e.cb.root(), second_expr);
  // The annotation put a constant in `source` and moved the literal aside.
  const std::uint64_t v = e.cb.assign(x, e.cb.root(), e.cb.constant(table_type(a)));
  // The third version has a constant as its source and its literal only in link. A pass that
  // looked at source alone would link first and second but miss moved, and the loop below would
  // fail.
  e.ctx().symbol_mut(x).versions[v].link = moved_expr;
  resolve_deferred_call_effects(e.ctx());
  for (TableIndex lit : {first, second, moved}) EXPECT_EQ(e.classes_of(lit), std::vector<TableIndex>{a});
}

TEST(DeferredCallEffects, CallArgumentsLinkOnlyLiteralsPassedDirectly) {
  REQUIRE_TABLE_IDS();
  Effects e;
  const TableIndex a = e.class_table("A"), b = e.class_table("B");
  const auto [direct, direct_expr] = e.literal();
  const auto [held, held_expr] = e.literal();
  const auto [unexpected, unexpected_expr] = e.literal();
  const auto [joined, joined_expr] = e.literal();
  // The holder's source is a literal, but the call receives a reference to the holder. Only the
  // expression in the argument position counts, so held stays unlinked although its expected type
  // is the same class that direct gets.
  const SymbolIndex holder = e.cb.local("t", e.cb.root(), held_expr);
  ResolvedCall call;
  auto check = [](ExprId argument, std::optional<ValueType> expected) {
    ArgumentCheck c;
    c.argument = argument;
    c.expected = std::move(expected);
    return c;
  };
  call.checks.push_back(check(direct_expr, table_type(a)));
  call.checks.push_back(check(e.cb.ref(holder, 0), table_type(a)));
  call.checks.push_back(check(unexpected_expr, std::nullopt));
  call.checks.push_back(check(joined_expr, ValueType::intersection({table_type(a), table_type(b)})));
  e.ctx().calls.resolved_calls[e.cb.constant(ValueType::nil())] = call;
  resolve_deferred_call_effects(e.ctx());
  EXPECT_EQ(e.classes_of(direct), std::vector<TableIndex>{a});
  EXPECT_TRUE(e.classes_of(held).empty());
  EXPECT_TRUE(e.classes_of(unexpected).empty());
  EXPECT_EQ(e.classes_of(joined), (std::vector<TableIndex>{a, b}));
  // The map goes from the argument's expression to its literal table and holds only arguments that
  // were linked. The literal without an expected type is left out, and joined appears both here
  // and in the intersection set.
  EXPECT_EQ(e.ctx().calls.argument_table_literals,
            (IdMap<ExprId, TableIndex>{{direct_expr, direct}, {joined_expr, joined}}));
  EXPECT_EQ(e.ctx().calls.intersection_table_literals, IdSet<TableIndex>{joined});
}

TEST(DeferredCallEffects, StoresIntoDeclaredMapsLinkToTheElementClass) {
  REQUIRE_TABLE_IDS();
  Effects e;
  const TableIndex a = e.class_table("A");
  const TableIndex declared = e.map_of(a);
  // Same element class as the map above, with only the declared flag off. Both maps receive a
  // literal under the same string key, so the flag is the one thing that can explain why ignored
  // has no link.
  const TableIndex undeclared = e.map_of(a, false);
  const auto [stored, stored_expr] = e.literal();
  const auto [ignored, ignored_expr] = e.literal();
  const ExprId key = e.cb.constant(ValueType::string());
  e.ctx().table_entries[declared].push_back(TableEntryPair{key, stored_expr});
  e.ctx().table_entries[undeclared].push_back(TableEntryPair{key, ignored_expr});
  resolve_deferred_call_effects(e.ctx());
  EXPECT_EQ(e.classes_of(stored), std::vector<TableIndex>{a});
  EXPECT_TRUE(e.classes_of(ignored).empty());
}

TEST(DeferredCallEffects, PendingStoresResolveTheirNameOnceThenAreDropped) {
  REQUIRE_TABLE_IDS();
  Effects e;
  const TableIndex a = e.class_table("A");
  const TableIndex map = e.map_of(a);
  // `holder.items` declared as the map: the store's name reads the field.
  const TableIndex holder_table = e.cb.table();
  e.add_field(holder_table, "items", e.cb.constant(ValueType::nil()), table_type(map));
  const SymbolIndex holder = e.cb.local("holder", e.cb.root());
  e.cb.resolve(holder, 0, table_type(holder_table));
  // This local's source is the field read holder.items. To resolve a store into "items", the pass
  // has to go from the name to the symbol, on to the field, then to the field's declared type, the
  // map, and finally to its element class A.
  e.cb.local("items", e.cb.root(), e.cb.field(e.cb.ref(holder, 0), "items"));
  // `alias` reads a version typed as the map.
  const SymbolIndex direct = e.cb.local("direct", e.cb.root());
  e.cb.resolve(direct, 0, table_type(map));
  e.cb.local("alias", e.cb.root(), e.cb.ref(direct, 0));
  const auto [through_field, through_field_expr] = e.literal();
  const auto [through_ref, through_ref_expr] = e.literal();
  const auto [unknown, unknown_expr] = e.literal();
  auto& pending = e.ctx().ir_state.unresolved_dynamic_writes;
  pending.push_back({"items", e.cb.root(), through_field_expr});
  pending.push_back({"alias", e.cb.root(), through_ref_expr});
  // No symbol has this name, so the store can't be resolved. It must be dropped like the other two
  // and not kept for a later run, which is why the list is expected to be empty at the end.
  pending.push_back({"nowhere", e.cb.root(), unknown_expr});
  resolve_deferred_call_effects(e.ctx());
  EXPECT_EQ(e.classes_of(through_field), std::vector<TableIndex>{a});
  EXPECT_EQ(e.classes_of(through_ref), std::vector<TableIndex>{a});
  EXPECT_TRUE(e.classes_of(unknown).empty());
  EXPECT_TRUE(e.ctx().ir_state.unresolved_dynamic_writes.empty());
}

TEST(DeferredCallEffects, StoresIntoASharedMapKeepOnlyNamedElementTables) {
  REQUIRE_TABLE_IDS();
  testing::TestStoreBuilder store;
  const TableIndex named = store.class_table("Named");
  const TableIndex unnamed = store.table();
  TableInfo shared_map;
  shared_map.value_type = ValueType::union_of({table_type(named), table_type(unnamed)});
  const TableIndex map = store.table(std::move(shared_map));
  // The shared tables must be in the store before build(), and the context is made over the result
  // so that it can resolve their indices. The map and its element classes live in the store, while
  // the literal belongs to the file's own context.
  Effects e{ContextBuilder(store.build())};
  const SymbolIndex direct = e.cb.local("direct", e.cb.root());
  e.cb.resolve(direct, 0, table_type(map));
  e.cb.local("alias", e.cb.root(), e.cb.ref(direct, 0));
  const auto [lit, lit_expr] = e.literal();
  e.ctx().ir_state.unresolved_dynamic_writes.push_back({"alias", e.cb.root(), lit_expr});
  resolve_deferred_call_effects(e.ctx());
  // The map's element type is a union of two tables, and only the one with a name may be linked.
  // Both come from the shared store, so being unnamed is what rules the other out.
  EXPECT_EQ(e.classes_of(lit), std::vector<TableIndex>{named});
}

TEST(DeferredCallEffects, FieldWritesLinkThroughTheFieldsDeclaredType) {
  REQUIRE_TABLE_IDS();
  Effects e;
  const TableIndex a = e.class_table("A");
  const TableIndex owner = e.cb.table();
  e.add_field(owner, "typed", e.cb.constant(ValueType::nil()), table_type(a));
  e.add_field(owner, "untyped", e.cb.constant(ValueType::nil()));
  const auto [into_typed, into_typed_expr] = e.literal();
  const auto [into_untyped, into_untyped_expr] = e.literal();
  // Both writes go to the same owner and differ in the field and the literal. std::pair deduces
  // const char* for the names, so the two elements have one type although the strings differ in
  // length.
  for (auto [field, value] : {std::pair{"typed", into_typed_expr}, std::pair{"untyped", into_untyped_expr}}) {
    FieldAssignment write;
    write.table = owner;
    write.field = field;
    write.value = value;
    e.ctx().ir.field_assignments.push_back(write);
  }
  resolve_deferred_call_effects(e.ctx());
  EXPECT_EQ(e.classes_of(into_typed), std::vector<TableIndex>{a});
  EXPECT_TRUE(e.classes_of(into_untyped).empty());
  // The field gets its type later: the next run links what this one could not.
  e.ctx().table_mut(owner).fields.find("untyped")->ty = table_type(a);
  // Field assignments are not used up by a run, unlike the pending stores. The second run reads
  // the same write again, and now that the field has a type it can link the literal.
  resolve_deferred_call_effects(e.ctx());
  EXPECT_EQ(e.classes_of(into_untyped), std::vector<TableIndex>{a});
}

TEST(DeferredCallEffects, NestedLiteralsLinkOneLevelDeep) {
  REQUIRE_TABLE_IDS();
  Effects e;
  const TableIndex a = e.class_table("A");
  const TableIndex map = e.map_of(a);
  const auto [outer, outer_expr] = e.literal();
  const auto [inner, inner_expr] = e.literal();
  const auto [deeper, deeper_expr] = e.literal();
  e.add_field(outer, "first", inner_expr);
  e.add_field(inner, "nested", deeper_expr);
  // The declared type is the map, so outer links to the map itself and inner, a value stored in
  // it, links to the element class A. The literal inside inner is a level further down and must
  // get nothing.
  e.declared_local("byName", table_type(map), outer_expr);
  resolve_deferred_call_effects(e.ctx());
  EXPECT_EQ(e.classes_of(outer), std::vector<TableIndex>{map});
  EXPECT_EQ(e.classes_of(inner), std::vector<TableIndex>{a});
  EXPECT_TRUE(e.classes_of(deeper).empty());
}

TEST(DeferredCallEffects, LinkListsStaySortedAndFreeOfRepeatsAcrossRuns) {
  REQUIRE_TABLE_IDS();
  Effects e;
  const TableIndex a = e.class_table("A"), b = e.class_table("B");
  const auto [lit, lit_expr] = e.literal();
  // The union repeats B and puts it before A, and y adds A once more for the same literal. With
  // two runs on top, the list must still be just A, B, so a new link has to be merged in and not
  // appended.
  e.declared_local("x", ValueType::union_unchecked({table_type(b), table_type(a), table_type(b)}), lit_expr);
  e.declared_local("y", table_type(a), lit_expr);
  resolve_deferred_call_effects(e.ctx());
  resolve_deferred_call_effects(e.ctx());
  EXPECT_EQ(e.classes_of(lit), (std::vector<TableIndex>{a, b}));
}

TEST(DeferredCallEffects, FunctionLiteralsInALinkedLiteralTakeTheDeclaredParameterTypes) {
  REQUIRE_TABLE_IDS();
  const ValueType str = ValueType::string();
  const ValueType num = ValueType::number();
  struct Case {
    const char* name;
    // The three lists match by position, and {} stands for a parameter without a type. In the last
    // row the class declares one parameter and the literal has two, so the first becomes string
    // and the second has no counterpart to take a type from.
    std::vector<std::optional<ValueType>> declared;
    std::vector<std::optional<ValueType>> literal;
    std::vector<std::optional<ValueType>> expected;
    bool changed;
  };
  const std::vector<Case> cases = {
      {"untyped parameters take both types", {str, num}, {{}, {}}, {str, num}, true},
      {"an annotated parameter keeps its type", {str, num}, {ValueType::boolean(), {}}, {ValueType::boolean(), num},
       true},
      {"any and nil give nothing", {ValueType::any(), ValueType::nil()}, {{}, {}}, {{}, {}}, false},
      {"parameters past the declared count stay untyped", {str}, {{}, {}}, {str, {}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Effects e;
    const TableIndex a = e.class_table("A");
    const FunctionIndex declared = e.function_with(c.declared);
    // The declared function and the literal's handler are paired through the field name onClick,
    // which is the same on the class and on the literal. The field's value is plain nil, so the
    // signature can come only from its declared type.
    e.add_field(a, "onClick", e.cb.constant(ValueType::nil()), ValueType::function(declared));
    const FunctionIndex handler = e.function_with(c.literal);
    const auto [lit, lit_expr] = e.literal();
    e.add_field(lit, "onClick", e.cb.expr(Expr::FunctionLiteral{handler}));
    e.declared_local("x", table_type(a), lit_expr);
    // The call has to run before the parameters are read below. The row with any and nil expects
    // false, because being linked to a class without gaining a parameter type does not count as a
    // change.
    EXPECT_EQ(resolve_deferred_call_effects(e.ctx()), c.changed);
    for (std::size_t p = 0; p < c.expected.size(); ++p) EXPECT_EQ(e.param_type(handler, p), c.expected[p]) << p;
    // Typed parameters are never written again: the next run changes nothing.
    EXPECT_FALSE(resolve_deferred_call_effects(e.ctx()));
  }
}

TEST(DeferredCallEffects, ParameterTypesComeFromFunctionFieldsOnly) {
  REQUIRE_TABLE_IDS();
  Effects e;
  const TableIndex parent = e.class_table("Parent");
  const TableIndex child = e.class_table("Child");
  e.ctx().table_mut(child).parents.push_back(parent);
  const FunctionIndex declared = e.function_with({ValueType::string()});
  // Inherited field, function inside a union: found; structural signature: nothing.
  e.add_field(parent, "inherited", e.cb.constant(ValueType::nil()),
              ValueType::union_of({ValueType::nil(), ValueType::function(declared)}));
  // This type gives only the shape of a function and refers to no declared function whose
  // parameter symbols could be read. The handler stored under the same name must therefore stay
  // untyped.
  e.add_field(child, "shaped", e.cb.constant(ValueType::nil()), ValueType::function_sig(core::FunctionShape{}));
  const FunctionIndex first = e.function_with({std::nullopt});
  const FunctionIndex second = e.function_with({std::nullopt});
  const auto [lit, lit_expr] = e.literal();
  e.add_field(lit, "inherited", e.cb.expr(Expr::FunctionLiteral{first}));
  e.add_field(lit, "shaped", e.cb.expr(Expr::FunctionLiteral{second}));
  e.declared_local("x", table_type(child), lit_expr);
  // The change comes from the inherited field alone. The pass has to go from Child to its parent
  // and then look past nil in the union to reach the function that declares a string parameter.
  EXPECT_TRUE(resolve_deferred_call_effects(e.ctx()));
  EXPECT_EQ(e.param_type(first, 0), ValueType::string());
  EXPECT_EQ(e.param_type(second, 0), std::nullopt);
}

TEST(DeferredCallEffects, TheFirstLinkInAscendingIdOrderWinsACompetingParameter) {
  REQUIRE_TABLE_IDS();
  Effects e;
  const TableIndex a = e.class_table("A"), b = e.class_table("B");
  e.add_field(a, "f", e.cb.constant(ValueType::nil()), ValueType::function(e.function_with({ValueType::string()})));
  e.add_field(b, "f", e.cb.constant(ValueType::nil()), ValueType::function(e.function_with({ValueType::number()})));
  const FunctionIndex handler = e.function_with({std::nullopt});
  const auto [lit, lit_expr] = e.literal();
  e.add_field(lit, "f", e.cb.expr(Expr::FunctionLiteral{handler}));
  // Declared on two symbols: the lower symbol id links first, whatever the map's order.
  e.declared_local("first", table_type(b), lit_expr);
  // Table A was created before B, so going by table order would give the parameter A's string. The
  // expected number comes from B, which is declared on the symbol created first, so symbol order
  // decides.
  e.declared_local("second", table_type(a), lit_expr);
  EXPECT_TRUE(resolve_deferred_call_effects(e.ctx()));
  EXPECT_EQ(e.param_type(handler, 0), ValueType::number());
  // A's string does not get another chance in the second run. The parameter already has a type by
  // then, so nothing is written and the result settles instead of switching between the two
  // classes.
  EXPECT_FALSE(resolve_deferred_call_effects(e.ctx()));
}

TEST(DeferredCallEffects, AFileWithNothingDeclaredChangesNothing) {
  Effects e;
  const auto [lit, lit_expr] = e.literal();
  // The local holds a literal but has no declared type, so there is nothing to link it to. The map
  // itself is checked below, which also rules out an entry with an empty list.
  e.cb.local("x", e.cb.root(), lit_expr);
  EXPECT_FALSE(resolve_deferred_call_effects(e.ctx()));
  EXPECT_TRUE(e.ctx().calls.table_literal_classes.empty());
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve_call
