// The stub build's own steps: overload inheritance, call-valued fields, class locations,
// the finishing maps and assembly, and freezing into shared bases.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/pre_globals/call_valued_fields.hpp"
#include "engine/pre_globals/overload_inheritance.hpp"
#include "engine/pre_globals/stub_store_builder.hpp"
#include "engine/pre_globals/stub_store_finish.hpp"
#include "records.hpp"

namespace orvane::engine::pre_globals {
namespace {

using core::ValueType;
using model::Expr;
using analysis::testing::TestStoreBuilder;
using testing::valued;

// The single return type works as the overload's tag: overload_returns below reads it back, so a
// test can tell which overloads a function ended with.
core::ResolvedOverload overload_returning(ValueType type) {
  core::ResolvedOverload o;
  o.returns.push_back(std::move(type));
  return o;
}

// Registers a function in b with one fresh symbol per name, in the order given. Two functions
// built from the same names therefore share no argument symbols, and f.args holds only symbol
// indices, so their parameters can be found equal only by looking up the symbols' names. All the
// symbols sit in the function's own new scope.
FunctionIndex function_with_params(TestStoreBuilder& b, const std::vector<std::string>& names, bool is_vararg = false,
                                   std::vector<core::ResolvedOverload> overloads = {}) {
  model::Function f;
  f.scope = b.scope();
  for (const std::string& name : names) {
    model::Symbol symbol;
    symbol.name = model::SymbolName::name(name);
    symbol.scope = f.scope;
    symbol.versions.emplace_back();
    f.args.push_back(b.symbol(std::move(symbol)));
  }
  f.is_vararg = is_vararg;
  f.overloads = std::move(overloads);
  return b.function(std::move(f));
}

// Child:Show (F) over Near:Show (G) and Far:Show (H), Child's parents [Near, Far].
struct OverloadCase {
  // The defaults describe the case that inherits: Near's parameters equal the child's {"self",
  // "x"}, and only Near's function replaced a field. Each row then sets just what it changes, so a
  // changed default alters the meaning of the rows that leave it out.
  const char* label;
  std::vector<std::string> near_params = {"self", "x"};
  bool near_vararg = false;
  bool near_replaces = true;
  bool far_replaces = false;
  bool child_replaces = false;
  // When set, Child's "Show" field holds a different function, while the owner record still says
  // that F belongs to Child under "Show".
  bool child_field_redefined = false;
  // Overloads F ends with, by their return types.
  std::vector<ValueType> expected;
};

// Keeps the overload order, so the comparisons also check that inherited overloads come after the
// function's own. It calls front(), so every overload passed in must have at least one return
// type.
std::vector<ValueType> overload_returns(const model::Function& f) {
  std::vector<ValueType> out;
  for (const core::ResolvedOverload& o : f.overloads) out.push_back(o.returns.front());
  return out;
}

// F starts with one overload returning number, G has number and string, and H has boolean. In the
// first case F ends as {number, string}: G's number overload is already there and is not added
// again. In the fifth case G matches but replaced nothing, so its string overload is not taken,
// and the walk goes on to H, giving {number, boolean}.
TEST(StubBuildSteps, OverloadInheritance) {
  const ValueType n = ValueType::number();
  const ValueType s = ValueType::string();
  const ValueType b_ = ValueType::boolean();
  const std::vector<OverloadCase> cases = {
      {.label = "a replacing ancestor with equal parameters gives its overloads once", .expected = {n, s}},
      {.label = "parameter names differ", .near_params = {"self", "y"}, .expected = {n}},
      {.label = "parameter counts differ", .near_params = {"self"}, .expected = {n}},
      {.label = "vararg flags differ", .near_vararg = true, .expected = {n}},
      {.label = "a matching ancestor that replaced nothing passes the walk on",
       .near_replaces = false,
       .far_replaces = true,
       .expected = {n, b_}},
      {.label = "nothing replaced a field", .near_replaces = false, .expected = {n}},
      {.label = "the override replaced a field itself", .child_replaces = true, .expected = {n}},
      {.label = "the owner's field no longer holds the override", .child_field_redefined = true, .expected = {n}},
  };
  // Each case builds its own store, because the pass changes F's overloads and a shared store
  // would carry them into the next case.
  for (const OverloadCase& c : cases) {
    TestStoreBuilder b;
    const FunctionIndex f = function_with_params(b, {"self", "x"}, false, {overload_returning(n)});
    const FunctionIndex g =
        function_with_params(b, c.near_params, c.near_vararg, {overload_returning(n), overload_returning(s)});
    const FunctionIndex h = function_with_params(b, {"self", "x"}, false, {overload_returning(b_)});
    // Has F's parameters but no overloads and no owner record. It stands in the child's field for
    // the redefined case, where the field and the owner record must disagree.
    const FunctionIndex other = function_with_params(b, {"self", "x"});
    model::TableInfo near;
    near.fields.insert_or_assign("Show", valued(b, Expr::FunctionLiteral{g}));
    const TableIndex near_id = b.class_table("Near", near);
    model::TableInfo far;
    far.fields.insert_or_assign("Show", valued(b, Expr::FunctionLiteral{h}));
    const TableIndex far_id = b.class_table("Far", far);
    model::TableInfo child;
    child.fields.insert_or_assign("Show", valued(b, Expr::FunctionLiteral{c.child_field_redefined ? other : f}));
    // Index 999 lies far past the few tables built here, so the walk meets a parent that leads to
    // no table before it reaches Near. The cases that expect inherited overloads show that such a
    // parent is stepped over and does not end the walk.
    child.parents = {TableIndex::global(999), near_id, far_id};
    const TableIndex child_id = b.class_table("Child", child);

    StubStoreBuilder builder;
    builder.store = b.build_value();
    // The owner record leads from F back to the table and field it was defined under. It is
    // written by hand because this test calls the inheritance step alone, without the steps of a
    // full build.
    builder.store.function_owners.write().emplace(f, model::FunctionOwner{child_id, "Show"});
    // The set holds functions, not fields: G and H must be in it to give overloads, while F being
    // in it stops F from taking them.
    if (c.near_replaces) builder.field_replacing_functions.insert(g);
    if (c.far_replaces) builder.field_replacing_functions.insert(h);
    if (c.child_replaces) builder.field_replacing_functions.insert(f);
    // A clone holds the bases too, so every change must go through a private copy.
    const model::PreResolvedGlobals shared = builder.store;
    inherit_overloads(builder);
    EXPECT_EQ(overload_returns(builder.store.functions.get(f.position())), c.expected) << c.label;
    // The clone was taken before the pass and must still show F with its single number overload. A
    // write straight into the shared base would show up here.
    EXPECT_EQ(overload_returns(shared.functions.get(f.position())), std::vector<ValueType>{n}) << c.label;
    // G is a source and keeps both of its overloads, so they have to be copied to F and not moved
    // out.
    EXPECT_EQ(builder.store.functions.get(g.position()).overloads.size(), 2u) << c.label;
  }
}

// The store together with the ids a case needs to queue a call and check its result. `pending` is
// the expression that the holder's field has before anything is settled.
struct CallFieldWorld {
  StubStoreBuilder builder;
  TableIndex holder;
  TableIndex frame;
  ExprId pending;
};

// Builds two global functions to call, GetText returning string and CreateFrame returning the
// Frame table, plus a holder table whose "value" field is a constant of type any, also annotated
// as any. That constant is the placeholder the settling step should replace.
CallFieldWorld call_field_world() {
  TestStoreBuilder b;
  CallFieldWorld w;
  w.frame = b.class_table("Frame");
  model::Function text_fn;
  text_fn.return_annotations = {ValueType::string()};
  b.global("GetText", {ValueType::function(b.function(text_fn))});
  model::Function frame_fn;
  frame_fn.return_annotations = {ValueType::table(w.frame)};
  b.global("CreateFrame", {ValueType::function(b.function(frame_fn))});
  model::TableInfo holder;
  model::FieldInfo field = valued(b, Expr::Constant{ValueType::any()});
  field.annotation = testing::type("any");
  // The id is kept before the field goes into the table, because it is later queued as the value
  // the field is expected to hold still.
  w.pending = field.value_expr;
  holder.fields.insert_or_assign("value", field);
  w.holder = b.table(holder);
  w.builder.store = b.build_value();
  return w;
}

// Each case queues one call for the holder's field and settles it. A resolved call gives the field
// a new constant; a missing callee, a redefined field or an absent field name leaves "value" as it
// was.
TEST(StubBuildSteps, CallValuedFieldsTakeTheCallsReturnType) {
  struct Case {
    const char* label;
    std::vector<std::string> callee;
    // This is the name put in the queued entry. The checks below look at "value" whatever it says,
    // so the "gone" case shows that a neighbouring field is not touched.
    std::string field = "value";
    bool redefined = false;
    // The settled field's constant type and declared type; none when the field is untouched.
    std::optional<ValueType> constant = std::nullopt;
    // A flag and not a type, because the Frame table's index exists only once the loop has built
    // that case's world.
    bool typed_as_table = false;
  };
  const std::vector<Case> cases = {
      {.label = "a declared plain return", .callee = {"GetText"}, .constant = ValueType::string()},
      {.label = "a declared class return types the field too", .callee = {"CreateFrame"}, .typed_as_table = true},
      {.label = "an unresolved call keeps the pending value", .callee = {"Missing"}},
      {.label = "a redefined field is left alone", .callee = {"GetText"}, .redefined = true},
      {.label = "a field the table lacks is skipped", .callee = {"GetText"}, .field = "gone"},
  };
  for (const Case& c : cases) {
    CallFieldWorld w = call_field_world();
    model::PreResolvedGlobals& store = w.builder.store;
    // Expressions are appended, so this length is also the position that the next new one will
    // get.
    const std::uint64_t exprs_before = store.exprs.len();
    // Pointing the field at another expression makes its value differ from w.pending, as a later
    // assignment would. The queued entry below still carries the old id, and that mismatch is what
    // marks it as out of date.
    if (c.redefined) {
      const ExprId other = push_constant(store.exprs, ValueType::number());
      table_mut(store.tables, w.holder).fields.find("value")->value_expr = other;
    }
    // Read after the possible redefinition, so it is the number constant in that case and the
    // placeholder in the others.
    const ExprId expected_pending = table_at(store.tables, w.holder).fields.find("value")->value_expr;
    annotations::value_kind::FunctionCall call;
    call.callee = c.callee;
    w.builder.pending_call_fields.push_back({c.field, call, w.holder.position(), w.pending});
    settle_call_valued_fields(w.builder);

    // The queue is emptied whatever the outcome, so an entry that could not be settled is dropped
    // and not kept for another try.
    EXPECT_TRUE(w.builder.pending_call_fields.empty()) << c.label;
    const model::FieldInfo& field = *table_at(store.tables, w.holder).fields.find("value");
    std::optional<ValueType> constant = c.constant;
    if (c.typed_as_table) constant = ValueType::table(w.frame);
    if (!constant) {
      EXPECT_EQ(field.value_expr, expected_pending) << c.label;
      EXPECT_TRUE(field.annotation.has_value() || c.redefined) << c.label;
      // The one extra expression is the test's own push in the redefined case. Skipped entries
      // must add none.
      EXPECT_EQ(store.exprs.len(), exprs_before + (c.redefined ? 1 : 0)) << c.label;
      continue;
    }
    // The result must be a newly appended constant. No settled case is also redefined, so the
    // first new position is exactly exprs_before.
    EXPECT_EQ(field.value_expr, ExprId::global(exprs_before)) << c.label;
    ASSERT_NE(constant_type(store.exprs, field.value_expr), nullptr) << c.label;
    EXPECT_EQ(*constant_type(store.exprs, field.value_expr), *constant) << c.label;
    // A table return also becomes the field's declared type, while a plain string return leaves
    // `ty` empty. In both cases the old any annotation is gone, since it would contradict the
    // settled type.
    EXPECT_EQ(field.ty, c.typed_as_table ? constant : std::nullopt) << c.label;
    EXPECT_FALSE(field.annotation.has_value()) << c.label;
  }
}

annotations::ExternalGlobal creating(std::string name, std::uint64_t position) {
  annotations::ExternalGlobal g = testing::global_of(std::move(name), annotations::global_kind::Function{});
  g.edit_rare().creates_global = position;
  return g;
}

// A path is collected when the global is a function or method and returns an enum, so NotAFunction
// drops out for its kind and Plain's Make for lacking the flag. A member's path runs from the root
// through the middle names, as in {"Lib", "Enums", "Make"}. CreateThing comes twice, with
// positions 2 and 3, and the later one wins.
TEST(StubBuildSteps, AnchoredPathsAndCreatedGlobalArguments) {
  annotations::ExternalGlobal enum_fn = testing::global_of("MakeEnum", annotations::global_kind::Function{});
  enum_fn.returns_enum = true;
  annotations::ExternalGlobal enum_member = testing::method_member("Lib", {"Enums"}, "Make");
  enum_member.returns_enum = true;
  annotations::ExternalGlobal enum_value = testing::value_global("NotAFunction", testing::call_value());
  enum_value.returns_enum = true;
  const std::vector<annotations::ExternalGlobal> globals = {
      enum_fn, enum_member, enum_value, testing::method_member("Plain", {}, "Make"),
      creating("CreateThing", 2), creating("MakeGlobal", 1), creating("CreateThing", 3),
  };
  const annotations::NamePathSet expected_paths = {{"MakeEnum"}, {"Lib", "Enums", "Make"}};
  EXPECT_EQ(anchored_name_paths(globals), expected_paths);
  const model::StringMap<std::uint64_t> expected_args = {{"CreateThing", 3}, {"MakeGlobal", 1}};
  EXPECT_EQ(creates_global_arg_positions(globals), expected_args);
}

core::ExternalLocation at_file(std::string path) { return analysis::testing::location(std::move(path)); }

// Fills the builder by hand with entries that should be carried over, regrouped by file or
// cleared, along with some that match nothing, then assembles once and checks each map.
TEST(StubBuildSteps, AssemblyFinishesTheMaps) {
  TestStoreBuilder b;
  const SymbolIndex plain = b.global("Plain");
  const SymbolIndex framexml = b.global("FrameXMLThing");
  const SymbolIndex call_result = b.global("callResult");
  const TableIndex written = b.table();
  const FunctionIndex marked = b.function();
  const FunctionIndex untyped = b.function();
  const FunctionIndex both = b.function();
  // Marked below but given no location, so it belongs to no file and must not appear in any
  // per-file list.
  const FunctionIndex nowhere = b.function();

  StubStoreBuilder builder;
  builder.store = b.build_value();
  model::PreResolvedGlobals& store = builder.store;
  // Each of these two maps has one name with no global symbol behind it. Such names are skipped:
  // no symbol is made for NotAGlobal, and "unknown" gets no id entry.
  builder.framexml_names = {"FrameXMLThing", "NotAGlobal"};
  builder.global_name_ids = {{"callResult", written}, {"unknown", written}};
  // `both` is in the two sets at once and must still be listed once under a.lua.
  store.marked_functions = {marked, both, nowhere};
  store.untyped_param_functions = {untyped, both};
  store.function_locations.get_mut_copy(marked) = at_file("a.lua");
  store.function_locations.get_mut_copy(both) = at_file("a.lua");
  store.function_locations.get_mut_copy(untyped) = at_file("b.lua");
  store.value_global_sites.emplace(plain, model::ValueGlobalSite{"c.lua", 4, "Plain", std::nullopt, true});
  // Indexing creates an empty entry. This and the symbol end below are set to non-empty values so
  // that the later checks can prove assembly resets them.
  store.event_types["EVENT"];
  store.stub_symbols_end = 7;
  const std::vector<annotations::ExternalGlobal> globals = {creating("CreateThing", 2)};

  // The builder is moved from here, and `store` refers to a part of it, so everything after this
  // line has to read `built`.
  const model::PreResolvedGlobals built =
      assemble_stub_store(std::move(builder), globals, annotations::NamePathSet{{"MakeEnum"}});

  EXPECT_EQ(built.symbol_name_ids, (model::IdMap<SymbolIndex, TableIndex>{{call_result, written}}));
  // The global moves from one map to the other: it leaves the ordinary global scope and is found
  // under the same symbol index in the framexml map.
  EXPECT_FALSE(built.scope0_symbols.contains(model::SymbolNameRef::name("FrameXMLThing")));
  EXPECT_EQ(built.framexml_scope0_symbols,
            (model::SymbolMap{{model::SymbolName::name("FrameXMLThing"), framexml}}));
  EXPECT_TRUE(built.scope0_symbols.contains(model::SymbolNameRef::name("Plain")));
  EXPECT_TRUE(built.scope0_symbols.contains(model::SymbolNameRef::name("_G")));

  ASSERT_EQ(built.marked_functions_by_file.size(), 2u);
  // Sorts a copy because the order within a file's list is not part of what is checked. The
  // expected list is in index order, as `marked` was created before `both`.
  std::vector<FunctionIndex> in_a = built.marked_functions_by_file.at("a.lua");
  std::sort(in_a.begin(), in_a.end());
  EXPECT_EQ(in_a, (std::vector<FunctionIndex>{marked, both}));
  EXPECT_EQ(built.marked_functions_by_file.at("b.lua"), std::vector<FunctionIndex>{untyped});
  EXPECT_EQ(built.file_deferred_globals.at("c.lua"), std::vector<SymbolIndex>{plain});

  EXPECT_TRUE(built.event_types.empty());
  EXPECT_EQ(built.stub_symbols_end, 0u);
  EXPECT_EQ(built.anchored_paths, (annotations::NamePathSet{{"MakeEnum"}}));
  EXPECT_EQ(built.creates_global_args, (model::StringMap<std::uint64_t>{{"CreateThing", 2}}));
}

// Covers three stages: own records become the base when the base is empty, a copy then writes over
// that base without changing it, and a store that already has a base keeps its additions outside
// it.
TEST(StubBuildSteps, FreezingMovesOnlyOwnPartsOverEmptyBases) {
  // A store built from nothing: every record lies in the own parts until frozen.
  model::PreResolvedGlobals store;
  store.tables.push(model::TableInfo{});
  store.tables.push(model::TableInfo{});
  store.symbols.push(model::Symbol{});
  store.field_locations.get_mut_copy(TableIndex::global(0))["x"] = at_file("a.lua");
  store.symbol_locations.get_mut_copy(SymbolIndex::global(0)) = at_file("b.lua");
  freeze_stub_store(store);
  EXPECT_EQ(store.tables.base_len(), 2u);
  EXPECT_EQ(store.symbols.base_len(), 1u);
  EXPECT_EQ(store.scopes.len(), 0u);
  EXPECT_TRUE(store.field_locations.overlay().empty());
  EXPECT_TRUE(store.symbol_locations.overlay().empty());
  // The overlays are empty by now, so these reads can succeed only if the entries were moved to
  // the base and not dropped.
  ASSERT_NE(store.field_locations.get(TableIndex::global(0)), nullptr);
  EXPECT_EQ(store.symbol_locations.get(SymbolIndex::global(0))->path, "b.lua");

  // A workspace layer over the frozen store writes through copies and keeps the ids.
  model::PreResolvedGlobals layer = store;
  // Changing one base record copies that record alone, which is why the count is 1 although the
  // base has two tables.
  layer.tables.get_mut(1).name = "Changed";
  EXPECT_EQ(layer.tables.copy_count(), 1u);
  EXPECT_FALSE(store.tables.get(1).name.has_value());
  // New ids go on after the base's positions 0 and 1, so indices taken from the frozen store stay
  // valid in the layer.
  EXPECT_EQ(layer.tables.push(model::TableInfo{}), 2u);

  // A store over a non-empty base keeps its own parts where they are.
  TestStoreBuilder b;
  model::PreResolvedGlobals over_base = b.build_value();
  const std::uint64_t base_tables = over_base.tables.base_len();
  over_base.tables.push(model::TableInfo{});
  over_base.symbol_locations = model::SharedMap<SymbolIndex, core::ExternalLocation>::from_map(
      {{SymbolIndex::global(0), at_file("c.lua")}});
  // Symbol 0 comes from the base map and symbol 1 goes to the overlay. The overlay size of 1 after
  // freezing shows that the two were not merged.
  over_base.symbol_locations.get_mut_copy(SymbolIndex::global(1)) = at_file("d.lua");
  freeze_stub_store(over_base);
  EXPECT_EQ(over_base.tables.base_len(), base_tables);
  EXPECT_EQ(over_base.tables.len(), base_tables + 1);
  EXPECT_EQ(over_base.symbol_locations.overlay().size(), 1u);
}


TEST(StubBuildSteps, EmptyInputsBuildAnEmptyFrozenStore) {
  const model::PreResolvedGlobals store = build_stub_store({}, {}, {}, {}, {});
  EXPECT_EQ(store.scopes.len(), 0u);
  EXPECT_EQ(store.functions.len(), 0u);
  EXPECT_EQ(store.exprs.len(), 0u);
  EXPECT_TRUE(store.classes.empty());
  EXPECT_TRUE(store.aliases.empty());
  EXPECT_TRUE(store.framexml_scope0_symbols.empty());
  EXPECT_TRUE(store.class_locations.empty());
  EXPECT_TRUE(store.constructor_method_names.empty());
  EXPECT_TRUE(store.declared_class_fields.empty());
  EXPECT_TRUE(store.function_locations.empty());
  EXPECT_TRUE(store.field_locations.empty());
  EXPECT_FALSE(store.addon_table_idx.has_value());
  EXPECT_FALSE(store.setmetatable_func_idx.has_value());
  EXPECT_FALSE(store.getmetatable_func_idx.has_value());
  EXPECT_EQ(store.stub_symbols_end, 0u);
  EXPECT_TRUE(store.anchored_paths.empty());
  EXPECT_TRUE(store.creates_global_args.empty());
  EXPECT_EQ(store.tables.base_len(), store.tables.len());
  EXPECT_EQ(store.symbols.base_len(), store.symbols.len());
}


// Even with no input there is one symbol, "_G", whose latest version resolves to table 0, and that
// table has no fields. Code that counts symbols or tables in a built store must allow for this
// pair.
TEST(StubBuildSteps, EmptyInputsHoldOnlyG) {
  const model::PreResolvedGlobals store = build_stub_store({}, {}, {}, {}, {});
  ASSERT_EQ(store.symbols.len(), 1u);
  ASSERT_EQ(store.tables.len(), 1u);
  ASSERT_EQ(store.scope0_symbols.size(), 1u);
  const SymbolIndex g = store.scope0_symbols.at(model::SymbolName::name("_G"));
  EXPECT_EQ(store.symbols.get(g.position()).versions.back().resolved, ValueType::table(TableIndex::global(0)));
  EXPECT_TRUE(store.tables.get(0).fields.empty());
}

// Without a file, the origin stays as declare_class left it. A missing range is stored as missing,
// so each half of a location can be left out separately.
annotations::ClassDeclaration located_class(std::string name, std::optional<std::string> file,
                                            std::optional<syntax::TextRange> range,
                                            std::vector<std::string> constructors = {}) {
  annotations::ClassDeclaration d = testing::declare_class(std::move(name));
  if (file) d.origin = *file;
  d.class_line = range;
  d.constructor_names = std::move(constructors);
  return d;
}

// A location needs both a file and a range, so only Frame gets one, and its second declaration
// overwrites the first: b.lua, 10 to 20. Constructor names do not depend on locations and are
// merged across declarations, so NoFile still adds "Create", and Frame's "New" survives a later
// declaration that has none.
TEST(StubBuildSteps, ClassLocationsAndConstructorNames) {
  const std::vector<annotations::ClassDeclaration> declarations = {
      located_class("Frame", "a.lua", syntax::TextRange{1, 5}, {"New"}),
      located_class("Frame", "b.lua", syntax::TextRange{10, 20}),
      located_class("NoFile", std::nullopt, syntax::TextRange{1, 2}, {"Create"}),
      located_class("NoRange", "c.lua", std::nullopt, {"New"}),
  };
  const model::PreResolvedGlobals store = build_stub_store({}, declarations, {}, {}, {});
  ASSERT_EQ(store.class_locations.size(), 1u);
  const core::ExternalLocation& frame = store.class_locations.at("Frame");
  EXPECT_EQ(frame.path, "b.lua");
  EXPECT_EQ(frame.start, 10u);
  EXPECT_EQ(frame.end, 20u);
  EXPECT_EQ(frame.name_start, 0u);
  EXPECT_EQ(frame.name_end, 0u);
  EXPECT_FALSE(frame.analyzed_in.has_value());
  EXPECT_EQ(store.constructor_method_names, (model::StringSet{"New", "Create"}));
  for (const char* name : {"Frame", "NoFile", "NoRange"}) EXPECT_TRUE(store.classes.contains(name)) << name;
  EXPECT_EQ(store.tables.base_len(), store.tables.len());
}


// Runs the full build where the earlier tests call the collecting functions or the assembly
// directly, so it checks that the results reach the final store. Each global carries one of the
// two marks and must show up in that mark's map alone.
TEST(StubBuildSteps, BuildKeepsTheAnchoredPathsAndCreatedGlobalArguments) {
  annotations::ExternalGlobal enum_fn = testing::global_of("MakeEnum", annotations::global_kind::Function{});
  enum_fn.returns_enum = true;
  const std::vector<annotations::ExternalGlobal> globals = {enum_fn, creating("CreateThing", 2)};
  const model::PreResolvedGlobals store = build_stub_store(globals, {}, {}, {}, {});
  EXPECT_EQ(store.anchored_paths, (annotations::NamePathSet{{"MakeEnum"}}));
  EXPECT_EQ(store.creates_global_args, (model::StringMap<std::uint64_t>{{"CreateThing", 2}}));
}

}  // namespace
}  // namespace orvane::engine::pre_globals
