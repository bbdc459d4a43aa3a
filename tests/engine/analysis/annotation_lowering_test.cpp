// Annotation lowering in a file's context: results, the records each form appends, and expansions.
#include "engine/analysis/annotation_lowering.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/lowering_fixture.hpp"

namespace orvane::engine::analysis {
namespace {

using annotations::AnnotationType;
using annotations::GenericDecl;
using annotations::parse_annotation_type;
using core::ValueType;
using testing::ParsedFile;
using testing::TestStoreBuilder;

// An empty result means that the annotation names nothing. Parsing happens here, so the record
// counts taken around a call show what lowering itself appended.
std::optional<ValueType> lower(AnalysisContext& ctx, std::string_view text, std::vector<GenericDecl> generics = {}) {
  return annotation_to_value_type(ctx, parse_annotation_type(text), generics);
}

// How many records of each kind the context holds.
struct Counts {
  std::size_t tables, functions, scopes, symbols, exprs;
  friend bool operator==(const Counts&, const Counts&) = default;
};
// A snapshot of sizes; two of them, taken before and after a lowering, go to `added`.
Counts counts(const AnalysisContext& ctx) {
  return {ctx.tables.size(), ctx.functions.size(), ctx.scopes.size(), ctx.symbols.size(), ctx.exprs.size()};
}
// The sizes are unsigned, so this relies on lowering not removing records: a shrinking list would
// wrap to a huge number and fail the comparison.
Counts added(const Counts& before, const Counts& after) {
  return {after.tables - before.tables, after.functions - before.functions, after.scopes - before.scopes,
          after.symbols - before.symbols, after.exprs - before.exprs};
}

// A bare `table` type has no id and counts as a failure. The failure is non-fatal, and the shared
// empty record lets the test go on without touching an empty optional. The reference points into
// the context, so the tests finish reading it before they lower again, which can append tables.
const TableInfo& lowered_table_of(const AnalysisContext& ctx, const std::optional<ValueType>& t) {
  static const TableInfo none;
  if (!t || !t->table_index()) {
    ADD_FAILURE() << "not a table with an id: " << core::to_debug_string(t);
    return none;
  }
  return ctx.table(*t->table_index());
}

// Works as `lowered_table_of` does, for function types: a plain function type without an id is a
// failure and gives the empty record.
const Function& function_of(const AnalysisContext& ctx, const std::optional<ValueType>& t) {
  static const Function none;
  if (!t || !t->function_index()) {
    ADD_FAILURE() << "not a function with an id: " << core::to_debug_string(t);
    return none;
  }
  return ctx.function(*t->function_index());
}

TEST(AnnotationLowering, ResultsAndRecordsByForm) {
  struct Case {
    const char* text;
    std::optional<ValueType> result;  // for results that carry no new id
    Counts appended;
  };
  const std::vector<GenericDecl> generics{{"F", std::nullopt}, {"T", std::nullopt}};
  const ValueType any_or_nil = ValueType::union_of({ValueType::any(), ValueType::nil()});
  // `Foo`, `Bar` and `G` name nothing. In a union such a member is dropped beside a real type
  // (`string|Foo` is string), turns into any beside nil, and gives no result when no member
  // resolves. A projection acts alike beside string, but beside nil it keeps the nil: any or nil.
  // None of these forms may append a record.
  const Case cases[] = {
      {"Foo[]", ValueType::table(), {0, 0, 0, 0, 0}},
      {"table<Foo, Bar>", ValueType::table(), {0, 0, 0, 0, 0}},
      {"Foo|nil", ValueType::any(), {0, 0, 0, 0, 0}},
      {"Foo|Bar", std::nullopt, {0, 0, 0, 0, 0}},
      {"nil", ValueType::nil(), {0, 0, 0, 0, 0}},
      {"string|Foo", ValueType::string(), {0, 0, 0, 0, 0}},
      {"params<F>|string", ValueType::string(), {0, 0, 0, 0, 0}},
      {"params<F>|nil", any_or_nil, {0, 0, 0, 0, 0}},
      {"returns<F>", ValueType::any(), {0, 0, 0, 0, 0}},
      {"params<G>", std::nullopt, {0, 0, 0, 0, 0}},  // not a generic: the bare name, which names nothing
      {"secret<number>", ValueType::number().make_secret(), {0, 0, 0, 0, 0}},
      {"secret<Foo>", std::nullopt, {0, 0, 0, 0, 0}},
      {"expression<x, y>", ValueType::string(), {0, 0, 0, 0, 0}},
      {"T[K]", ValueType::type_variable("T"), {0, 0, 0, 0, 0}},
      {"Foo[K]", ValueType::any(), {0, 0, 0, 0, 0}},
      {"string!", ValueType::string(), {0, 0, 0, 0, 0}},
      {"(string|nil)!", ValueType::union_of({ValueType::string(), ValueType::nil()}), {0, 0, 0, 0, 0}},
      {"Foo & string", ValueType::string(), {0, 0, 0, 0, 0}},
      {"Foo & Bar", std::nullopt, {0, 0, 0, 0, 0}},
      {"`string[]`", ValueType::table(), {0, 0, 0, 0, 0}},  // the resolver: no records
      {"(number, string)", std::nullopt, {0, 0, 0, 0, 0}},
      {"keyof Foo", ValueType::key_of("Foo"), {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new context for each row keeps records of one form out of the next. The first count comes
    // after the empty file is parsed, so whatever that sets up is not charged to the annotation.
    ParsedFile f("");
    const Counts before = counts(f.ctx);
    std::optional<ValueType> result = lower(f.ctx, c.text, generics);
    EXPECT_EQ(added(before, counts(f.ctx)), c.appended);
    if (c.appended.tables == 0) {
      // Debug strings are compared so that a mismatch, including an empty result, prints in
      // readable form.
      EXPECT_EQ(core::to_debug_string(result), core::to_debug_string(c.result));
    }
  }
}

TEST(AnnotationLowering, ArraysAndMapsAppendATableEachTime) {
  ParsedFile f("");
  std::optional<ValueType> first = lower(f.ctx, "string[]");
  std::optional<ValueType> second = lower(f.ctx, "string[]");
  ASSERT_TRUE(first && second);
  // Equal annotations are not shared: lowering the same text twice gives two tables with two ids.
  EXPECT_NE(first->table_index(), second->table_index());
  const TableInfo& array = lowered_table_of(f.ctx, first);
  EXPECT_EQ(array.key_type, ValueType::number());
  EXPECT_EQ(array.value_type, ValueType::string());
  EXPECT_TRUE(array.is_array_type);
  EXPECT_FALSE(array.is_map_type);

  const TableInfo& map = lowered_table_of(f.ctx, lower(f.ctx, "table<string, Foo>"));
  EXPECT_EQ(map.key_type, ValueType::string());
  // One side that resolves is enough to make the table, and the unknown side stays empty. When
  // both are unknown, as in `table<Foo, Bar>` above, no table is appended.
  EXPECT_EQ(map.value_type, std::nullopt);
  EXPECT_TRUE(map.is_map_type);
  EXPECT_FALSE(map.is_array_type);
  const TableInfo& valued = lowered_table_of(f.ctx, lower(f.ctx, "table<Foo, number>"));
  EXPECT_EQ(valued.key_type, std::nullopt);
  // With no key type the table is marked as an array, not as a map.
  EXPECT_TRUE(valued.is_array_type);

  // `secret` of a table is the table: the secret form leaves tables alone.
  const std::size_t tables = f.ctx.tables.size();
  EXPECT_TRUE(lowered_table_of(f.ctx, lower(f.ctx, "secret<string[]>")).is_array_type);
  // The one new table is the `string[]` itself; the secret form around it did not make a copy.
  EXPECT_EQ(f.ctx.tables.size(), tables + 1);
}

TEST(AnnotationLowering, TableLiterals) {
  ParsedFile f("");
  auto entry = [](const char* key, const char* type) { return annotations::TableEntry{key, parse_annotation_type(type)}; };
  // The order matters: the second `a` must replace the first, and the keyed entries are placed so
  // that the last one, whose type is unknown, must not erase what the earlier ones set.
  const std::vector<annotations::TableEntry> entries{entry("a", "number"), entry("[string]", "number"),
                                                     entry("a", "string"), entry("b", "Nope"),
                                                     entry("[any]", "boolean"), entry("[string]", "Nope")};
  const std::size_t exprs = f.ctx.exprs.size();
  // The flag is read from the context while the literal is lowered and ends up as `declared_shape`
  // on the table, so it has to be set before the call.
  f.ctx.lowering_declared_shape = true;
  const TableInfo& t = lowered_table_of(f.ctx, lower_table_literal_annotation(f.ctx, entries, {}));
  // `b` is missing because its type names nothing: such an entry makes no field, not a field of
  // type any.
  EXPECT_EQ(testing::field_names(t), std::vector<std::string>{"a"});
  EXPECT_EQ(t.fields.find("a")->ty, ValueType::string());
  EXPECT_EQ(t.fields.find("a")->annotation, parse_annotation_type("string"));
  EXPECT_EQ(f.ctx.exprs.size() - exprs, 2u);  // both `a` entries made a constant
  // The field points at the constant of the second entry. The first one's constant stays in the
  // list, unused by the field.
  EXPECT_EQ(f.ctx.expr(t.fields.find("a")->value_expr), Expr(Expr::Constant{ValueType::string()}));
  // Traced over the keyed entries: `[string]: number` sets string and number, `[any]: boolean`
  // changes the value alone, and `[string]: Nope` changes neither. That leaves string and boolean.
  EXPECT_EQ(t.key_type, ValueType::string());
  EXPECT_EQ(t.value_type, ValueType::boolean());  // the last keyed entry that lowered
  EXPECT_TRUE(t.declared_shape);

  f.ctx.lowering_declared_shape = false;
  const TableInfo& any_keyed = lowered_table_of(f.ctx, lower_table_literal_annotation(f.ctx, std::vector{entry("[any]", "number")}, {}));
  // An `[any]` key says nothing about the keys, so the key type stays empty although the value
  // type is set.
  EXPECT_EQ(any_keyed.key_type, std::nullopt);
  EXPECT_EQ(any_keyed.value_type, ValueType::number());
  EXPECT_TRUE(any_keyed.fields.empty());
  EXPECT_FALSE(any_keyed.declared_shape);

  // As written, an index signature beside named entries is a map type joined with the literal.
  std::optional<ValueType> written = lower(f.ctx, "{ x: Nope, y: number, [string]: boolean }");
  ASSERT_TRUE(written && written->kind() == core::TypeKind::Intersection);
  // Member 0 is the map made from the index signature and member 1 the literal with the named
  // entries, from which `x` is dropped for its unknown type.
  const TableInfo& literal = lowered_table_of(f.ctx, written->members()[1]);
  EXPECT_EQ(testing::field_names(literal), std::vector<std::string>{"y"});
  EXPECT_TRUE(lowered_table_of(f.ctx, written->members()[0]).is_map_type);
}

TEST(AnnotationLowering, FunctionTypes) {
  ParsedFile f("");
  // Saved before lowering, because the scope's mark must equal this value while the counter moves
  // on.
  const std::uint32_t order = f.ctx.next_version_order;
  const std::size_t symbols = f.ctx.symbols.size();
  std::optional<ValueType> t = lower(f.ctx, "fun(a?: string, b: number, a: boolean): number, Foo");
  const Function& fn = function_of(f.ctx, t);
  EXPECT_EQ(*t->function_index(), FunctionIndex(f.ctx.functions.size() - 1));
  EXPECT_EQ(fn.def_node, (DefNode{0, 2, std::nullopt}));
  // The whole signature takes one order number, however many parameters and return slots it has.
  EXPECT_EQ(f.ctx.next_version_order, order + 1);
  const Scope& scope = f.ctx.scope(fn.scope);
  EXPECT_EQ(scope.parent, std::nullopt);
  EXPECT_EQ(scope.version_mark, order);

  ASSERT_EQ(fn.args.size(), 3u);
  EXPECT_EQ(f.ctx.symbols.size() - symbols, 5u);  // three parameters, two return slots
  // The `?` is recorded in three ways: the symbol's type gains nil, the stored annotation stays
  // plain `string`, and `param_optional` holds the flag.
  EXPECT_EQ(f.ctx.last_version(fn.args[0]).resolved, ValueType::union_of({ValueType::string(), ValueType::nil()}));
  EXPECT_EQ(f.ctx.last_version(fn.args[0]).def, fn.def_node);
  EXPECT_EQ(fn.param_annotations[0], parse_annotation_type("string"));
  EXPECT_EQ(fn.param_optional, (std::vector<bool>{true, false, false}));
  // The later `a` takes the scope's name; both symbols stay.
  EXPECT_EQ(scope.symbols.at(SymbolName::name("a")), fn.args[2]);

  // An unknown return type becomes any instead of vanishing, which keeps the later slots at their
  // positions; the raw list still holds `Foo` as written.
  EXPECT_EQ(fn.return_annotations, (std::vector<ValueType>{ValueType::number(), ValueType::any()}));
  EXPECT_EQ(fn.return_annotations_raw[1], parse_annotation_type("Foo"));
  ASSERT_EQ(fn.rets.size(), 2u);
  // A return slot is named by its function's id and its position, and the scope finds the symbol
  // under that same name.
  EXPECT_EQ(f.ctx.symbol(fn.rets[1]).name, SymbolName::function_ret(*t->function_index(), 1));
  EXPECT_EQ(scope.symbols.at(SymbolName::function_ret(*t->function_index(), 1)), fn.rets[1]);
  EXPECT_FALSE(fn.explicit_void_return);
  EXPECT_FALSE(fn.has_vararg_return);

  const Function& vararg = function_of(f.ctx, lower(f.ctx, "fun(...: string)"));
  // The `...` parameter is not an argument and gets no entry in `args`; its type is kept apart.
  // Leaving out the return type marks the function as explicitly returning nothing.
  EXPECT_TRUE(vararg.args.empty());
  EXPECT_EQ(vararg.vararg_annotation, parse_annotation_type("string"));
  EXPECT_TRUE(vararg.explicit_void_return);
  EXPECT_TRUE(vararg.rets.empty());
  EXPECT_TRUE(vararg.return_annotations.empty());

  const Function& tail = function_of(f.ctx, lower(f.ctx, "fun(): number, ...string"));
  EXPECT_TRUE(tail.has_vararg_return);
}

TEST(AnnotationLowering, NestedFunctionTypesNumberTheirReturnSlots) {
  ParsedFile f("");
  // The parameter's function type is made first; the outer function takes the next id.
  std::optional<ValueType> t = lower(f.ctx, "fun(cb: fun(): string): number");
  const FunctionIndex outer = *t->function_index();
  const Function& fn = f.ctx.function(outer);
  EXPECT_EQ(outer, FunctionIndex(1));
  // Slot names contain the function's id, so they have to use the id the function really gets.
  // Taking it before the parameters are lowered would give 0 here, which belongs to the inner
  // function.
  EXPECT_EQ(f.ctx.symbol(fn.rets[0]).name, SymbolName::function_ret(outer, 0));
  const Function& inner = function_of(f.ctx, f.ctx.last_version(fn.args[0]).resolved);
  EXPECT_EQ(f.ctx.symbol(inner.rets[0]).name, SymbolName::function_ret(FunctionIndex(0), 0));
}

TEST(AnnotationLowering, GroupedReturns) {
  ParsedFile f("");
  const Function& grouped = function_of(f.ctx, lower(f.ctx, "fun(): (number, string) | (nil, string err)"));
  // The alternatives are merged slot by slot: number with nil in slot 0, string with string in
  // slot 1. The label `err` comes from the second alternative, as the first has none for that
  // slot.
  EXPECT_EQ(grouped.return_annotations,
            (std::vector<ValueType>{ValueType::union_of({ValueType::number(), ValueType::nil()}), ValueType::string()}));
  EXPECT_EQ(grouped.return_labels, (std::vector<std::optional<std::string>>{std::nullopt, "err"}));
  // Each alternative is also kept as its own return-only overload, so the link between the slots,
  // such as nil together with an error string, is not lost in the merge.
  ASSERT_EQ(grouped.overloads.size(), 2u);
  EXPECT_TRUE(grouped.overloads[1].is_return_only);
  EXPECT_EQ(grouped.overloads[1].returns, (std::vector<ValueType>{ValueType::nil(), ValueType::string()}));
  EXPECT_TRUE(grouped.overloads[1].params.empty());
  // There are two return symbols, one for each merged slot, not four for the two alternatives.
  EXPECT_EQ(grouped.rets.size(), 2u);

  const Function& tail = function_of(f.ctx, lower(f.ctx, "fun(): (number, string) | (nil, ...string)"));
  // A variadic tail in one alternative marks the whole function, while the overloads record which
  // alternative has it.
  EXPECT_TRUE(tail.has_vararg_return);
  ASSERT_EQ(tail.overloads.size(), 2u);
  EXPECT_FALSE(tail.overloads[0].is_vararg);
  EXPECT_TRUE(tail.overloads[1].is_vararg);
}

TEST(AnnotationLowering, VarargProjectionsAndEventParameters) {
  TestStoreBuilder store;
  // The event family has to be in the store before it is built; the entry may be empty, since its
  // name is what the constraint of `E` refers to.
  store.fields().event_types["UnitEvent"] = {};
  ParsedFile f("", store.build());
  const std::vector<GenericDecl> generics{{"E", "UnitEvent"}, {"F", std::nullopt}, {"R", std::nullopt}};

  const Function& events = function_of(f.ctx, lower(f.ctx, "fun(self: any, event: E, ...: params<E>)", generics));
  EXPECT_TRUE(events.is_vararg);
  ASSERT_TRUE(events.vararg_projection.has_value());
  // `UnitEvent` comes from the constraint of `E`, and 1 is the position of the parameter typed
  // `E`, counted from 0 with `self` included.
  EXPECT_EQ(events.event_params, (EventParams{"UnitEvent", 1}));

  // Without the event family among the store's events, only the projection is kept.
  const Function& plain = function_of(f.ctx, lower(f.ctx, "fun(f: F, ...: params<F>)", generics));
  EXPECT_TRUE(plain.vararg_projection.has_value());
  EXPECT_EQ(plain.event_params, std::nullopt);

  // params<X> of a type that is no generic pairs the parameter typed X.
  const Function& named = function_of(f.ctx, lower(f.ctx, "fun(a: number, name: Frame, ...: params<Frame>)", generics));
  EXPECT_FALSE(named.vararg_projection.has_value());
  // `name` is the parameter typed `Frame` and has position 1. No generic is involved, so there is
  // no projection to keep.
  EXPECT_EQ(named.event_params, (EventParams{"Frame", 1}));

  const Function& projected = function_of(f.ctx, lower(f.ctx, "fun(f: F): returns<F>, R", generics));
  // Projections are keyed by return slot: `returns<F>` is slot 0, and the plain generic `R` in
  // slot 1 adds none.
  ASSERT_EQ(projected.return_projections.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<annotations::UtilityReturns>(projected.return_projections.at(0)));
  // No parameter is typed `F` here, so there is nothing to project from and the projection is
  // dropped.
  EXPECT_TRUE(function_of(f.ctx, lower(f.ctx, "fun(): returns<F>")).return_projections.empty());
}

TEST(AnnotationLowering, ParameterizedAliasesExpandUnderTheStack) {
  ParsedFile f("");
  auto alias = [&](const char* name, std::vector<std::string> params, const char* body) {
    f.ctx.parameterized_aliases.insert_or_assign(name, ParameterizedAlias{std::move(params), parse_annotation_type(body)});
  };
  alias("List", {"T"}, "T[]");
  // The inner reference repeats the same arguments, so it can be recognized as already being
  // expanded. In `Nest` below, the argument grows by `[]` at each level and no two references are
  // equal, which leaves the depth limit to stop it.
  alias("Self", {"T"}, "Self<T> | T[]");
  alias("Nest", {"T"}, "Nest<T[]> | fun(): T");
  alias("Fan3", {"T"}, "Fan3<T[]> | Fan3<T[]> | Fan3<T[]> | fun()");
  // Each body holds one `fun()`, so the number of new functions equals the number of accepted
  // expansions. Eight full levels would need 1 + 4 + ... + 4^7 = 21845 of them for `Fan4`.
  alias("Fan4", {"T"}, "Fan4<T[]> | Fan4<T[]> | Fan4<T[]> | Fan4<T[]> | fun()");

  const TableInfo& list = lowered_table_of(f.ctx, lower(f.ctx, "List<string>"));
  EXPECT_EQ(list.value_type, ValueType::string());

  // Expanded once: the inner reference with equal arguments goes to the resolver.
  Counts before = counts(f.ctx);
  EXPECT_TRUE(lower(f.ctx, "Self<number>").has_value());
  // The single table is the outer `T[]`; the inner `Self<number>` adds none.
  EXPECT_EQ(added(before, counts(f.ctx)).tables, 1u);

  // Eight nested expansions, each lowering its `fun`; the ninth is refused.
  before = counts(f.ctx);
  lower(f.ctx, "Nest<number>");
  EXPECT_EQ(added(before, counts(f.ctx)).functions, 8u);
  // The stack must be empty again after refusals too, or the next annotation would start with part
  // of its depth used up.
  EXPECT_TRUE(f.ctx.expansion_stack.frames.empty());

  // Below the budget every expansion happens; past it the rest are refused.
  before = counts(f.ctx);
  lower(f.ctx, "Fan3<number>");
  EXPECT_EQ(added(before, counts(f.ctx)).functions, 3280u);  // 1 + 3 + ... + 3^7
  before = counts(f.ctx);
  lower(f.ctx, "Fan4<number>");
  EXPECT_EQ(added(before, counts(f.ctx)).functions, annotations::MAX_ACCEPTED_EXPANSIONS);
  // Running out of the budget must also unwind the stack completely.
  EXPECT_TRUE(f.ctx.expansion_stack.frames.empty());
}

TEST(AnnotationLowering, AliasMapsAndGenericClasses) {
  TestStoreBuilder store;
  for (const char* name : {"Pair", "Wide"}) {
    store.fields().parameterized_aliases.insert_or_assign(name, ParameterizedAlias{{"A", "B"}, parse_annotation_type("A|B")});
  }
  TableInfo box;
  box.generic_params = {"T"};
  // The key and value annotations are templates: `Box<number>` puts number in place of `T` before
  // they are lowered.
  box.generic_kv_annotations = KeyValueAnnotations{parse_annotation_type("string"), parse_annotation_type("T")};
  box.parents = {TableIndex::global(0)};
  box.field_visibility.insert_or_assign("secret", VISIBILITY_PRIVATE);
  const TableIndex box_id = store.class_table("Box", box);
  TableInfo bag;
  bag.generic_params = {"T"};
  // Neither template resolves, whatever the argument is, so `Bag` cannot yield an instance.
  bag.generic_kv_annotations = KeyValueAnnotations{parse_annotation_type("Nope"), parse_annotation_type("Nope")};
  const TableIndex bag_id = store.class_table("Bag", bag);
  TableInfo loop;
  loop.generic_params = {"T"};
  // The value refers to its own class with the same argument, which would instantiate without end
  // if nothing refused the inner one.
  loop.generic_kv_annotations = KeyValueAnnotations{parse_annotation_type("string"), parse_annotation_type("Loop<T>")};
  const TableIndex loop_id = store.class_table("Loop", loop);
  ParsedFile f("", store.build());
  // The file's alias of the name decides even with another count; the store's is not asked.
  f.ctx.parameterized_aliases.insert_or_assign("Wide", ParameterizedAlias{{"A"}, parse_annotation_type("A")});
  // A file alias of the class's name that takes another count: the class is tried next.
  f.ctx.parameterized_aliases.insert_or_assign("Box", ParameterizedAlias{{"A", "B"}, parse_annotation_type("A")});

  // Expansion works on annotations, not on lowered types: `x` and `y` name nothing and are still
  // substituted for `A` and `B`.
  EXPECT_EQ(expand_parameterized_alias(f.ctx, "Pair", std::vector{parse_annotation_type("x"), parse_annotation_type("y")}),
            parse_annotation_type("x|y"));
  EXPECT_EQ(expand_parameterized_alias(f.ctx, "Wide", std::vector{parse_annotation_type("x"), parse_annotation_type("y")}),
            std::nullopt);
  f.ctx.prefer_stub_types = true;
  // With the flag set the store's alias comes first, and its two parameters fit the two arguments.
  EXPECT_EQ(expand_parameterized_alias(f.ctx, "Wide", std::vector{parse_annotation_type("x"), parse_annotation_type("y")}),
            parse_annotation_type("x|y"));
  f.ctx.prefer_stub_types = false;

  const TableInfo& instance = lowered_table_of(f.ctx, lower(f.ctx, "Box<number>"));
  EXPECT_EQ(instance.base, box_id);
  // The instance lists the generic class first and then that class's own parents.
  EXPECT_EQ(instance.parents, (std::vector<TableIndex>{box_id, TableIndex::global(0)}));
  EXPECT_EQ(instance.name, "Box");
  EXPECT_EQ(instance.generic_params, std::vector<std::string>{"T"});
  EXPECT_EQ(instance.field_visibility, box.field_visibility);
  EXPECT_EQ(instance.key_type, ValueType::string());
  EXPECT_EQ(instance.value_type, ValueType::number());
  EXPECT_TRUE(instance.is_array_type);
  // The fields are not copied into the instance, while visibility, parents and generic parameters
  // are.
  EXPECT_TRUE(instance.fields.empty());

  // Templates that give nothing: the generic class itself.
  EXPECT_EQ(lower(f.ctx, "Bag<number>"), ValueType::table(bag_id));
  // No alias or class takes three arguments: the resolver gives the bare name's class.
  EXPECT_EQ(lower(f.ctx, "Box<number, string, boolean>"), ValueType::table(box_id));
  // The refused inner instance is the class itself.
  const TableInfo& looped = lowered_table_of(f.ctx, lower(f.ctx, "Loop<number>"));
  // The outer instance is still made; its value type is the generic class, not a second instance.
  EXPECT_EQ(looped.value_type, ValueType::table(loop_id));
  EXPECT_FALSE(instantiate_generic_class(f.ctx, "Nope", std::vector{parse_annotation_type("x")}, {}).has_value());
}

TEST(AnnotationLowering, NameLookupOrderFollowsTheStubFlag) {
  TestStoreBuilder store;
  const TableIndex shared = store.class_table("Frame");
  store.alias("Id", ValueType::number());
  ParsedFile f("", store.build());
  // The id is the table's future position, so it must be taken before the table is appended.
  const TableIndex own(f.ctx.tables.size());
  f.ctx.tables.push_back(TableInfo{});
  f.ctx.classes.insert("Frame", own);
  f.ctx.aliases.insert("Id", ValueType::string());

  EXPECT_EQ(lower(f.ctx, "Frame"), ValueType::table(own));
  EXPECT_EQ(lower(f.ctx, "Id"), ValueType::string());
  f.ctx.prefer_stub_types = true;
  // The flag turns the order round: the store's `Frame` and `Id` now win over entries of the same
  // name in the file.
  EXPECT_EQ(lower(f.ctx, "Frame"), ValueType::table(shared));
  EXPECT_EQ(lower(f.ctx, "Id"), ValueType::number());
  // A name only the file knows still resolves through the file's maps.
  f.ctx.aliases.insert("Mine", ValueType::boolean());
  EXPECT_EQ(lower(f.ctx, "Mine"), ValueType::boolean());
  // The flag has to be off for the removal check. While it was on, the store's `Id` answered
  // number, so a removal in the file could not be seen to hide it.
  f.ctx.prefer_stub_types = false;
  // A removal in the file hides the store's entry.
  f.ctx.aliases.remove("Id");
  EXPECT_EQ(lower(f.ctx, "Id"), std::nullopt);
}

TEST(AnnotationLowering, DefaultServicesAnswerThroughLowering) {
  TestStoreBuilder store;
  store.alias("Id", ValueType::number());
  ParsedFile f("", store.build());
  f.ctx.aliases.insert("Id", ValueType::string());
  f.ctx.parameterized_aliases.insert_or_assign("List", ParameterizedAlias{{"T"}, parse_annotation_type("T[]")});
  const AnalysisServices& services = *f.ctx.services;
  const std::size_t tables = f.ctx.tables.size();
  // The service makes a real table, as a direct call does, and this is the one new table that the
  // count at the end allows.
  EXPECT_TRUE(lowered_table_of(f.ctx, services.annotation_to_value_type(f.ctx, parse_annotation_type("string[]"), {})).is_array_type);
  EXPECT_EQ(services.expand_parameterized_alias(f.ctx, "List", std::vector{parse_annotation_type("number")}),
            parse_annotation_type("number[]"));
  // The shallow conversion reads the file's maps and creates nothing.
  EXPECT_EQ(services.resolve_annotation_type(f.ctx, parse_annotation_type("Id|number[]"), {}),
            ValueType::union_of({ValueType::string(), ValueType::table()}));
  EXPECT_EQ(f.ctx.tables.size(), tables + 1);
}

TEST(AnnotationLowering, DeclaredShapeFlagIsRestored) {
  ParsedFile f("");
  f.ctx.lowering_declared_shape = false;
  // The last argument holds for this one call: the table is marked, and the context's flag is back
  // to false afterwards.
  const TableInfo& t = lowered_table_of(f.ctx, lower_with_declared_shape(f.ctx, parse_annotation_type("{ a: number }"), {}, true));
  EXPECT_TRUE(t.declared_shape);
  EXPECT_FALSE(f.ctx.lowering_declared_shape);
}

TEST(AnnotationLowering, DeeplyNestedAnnotationsDoNotOverflow) {
  // Sixty nested function types make sixty functions, each on the stack of the one outside it.
  std::string text;
  // The text nests as `fun(x: fun(x: ... { a: string[] }))`, with a closing bracket for each
  // opening one.
  for (int i = 0; i < 60; ++i) text += "fun(x: ";
  text += "{ a: string[] }";
  for (int i = 0; i < 60; ++i) text += ")";
  ParsedFile f("");
  EXPECT_TRUE(lower(f.ctx, text).has_value());
  // Exactly sixty functions means that no level was refused or cut short on the way down.
  EXPECT_EQ(f.ctx.functions.size(), 60u);
}

}  // namespace
}  // namespace orvane::engine::analysis
