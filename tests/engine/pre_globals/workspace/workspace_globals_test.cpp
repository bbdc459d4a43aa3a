// The workspace globals' symbols over a stub store: precedence between stub and workspace,
// value sources, the pending-value fix-point, the lookups, definition sites and the adapters.
#include "engine/pre_globals/workspace/workspace_globals.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "../records.hpp"
#include "engine/pre_globals/shared/global_symbols.hpp"
#include "../stub_symbols.hpp"
#include "globals_layer.hpp"

namespace orvane::engine::pre_globals {
namespace {

using annotations::ExternalGlobal;
using core::ValueType;
using testing::GlobalsLayer;
using testing::layer_global_type;
using testing::layer_symbol;
using testing::layer_symbol_at;
using testing::TestStoreBuilder;
using workspace::DefinitionSite;
using workspace::WorkspaceBuilder;

// Exercises the pass that turns workspace declarations into global symbols in a layer over a stub
// store. A test builds a small stub store, clones it into a builder, runs the pass or one of its
// steps, and reads symbols, types, locations and value sources back by name. Tables, classes and
// class globals are read from the builder's maps, so a test must fill those before the run. Many
// tests end by comparing the stub store with a fresh build, which fails if a write went through
// the layer into the stub.
void run_globals(WorkspaceBuilder& w, const std::vector<ExternalGlobal>& globals) {
  // The context comes from the same list that is resolved next, so the two agree on which globals
  // exist.
  const BuildContext context = build_context(globals, {});
  workspace::resolve_workspace_globals(w, globals, context);
}

// Parameters are added after those the record already has. An empty type text is how the tests
// write an untyped parameter.
ExternalGlobal with_params(ExternalGlobal g, std::vector<std::pair<std::string, std::string>> params) {
  for (auto& [name, text] : params) g.params.push_back({name, testing::type(text), false, std::nullopt});
  return g;
}
// Makes a record of the Alias kind, for `name = owner.member`. A value global with a two-segment
// path says much the same through another record kind, and the pending-value tests use both.
ExternalGlobal alias_global(std::string name, std::string owner, std::string member) {
  return testing::global_of(std::move(name), annotations::global_kind::Alias{std::move(owner), std::move(member)});
}
// One segment is a plain name and more segments walk into members; the tests on value sources
// depend on that difference.
ExternalGlobal reference_global(std::string name, std::vector<std::string> path) {
  return testing::value_global(std::move(name), testing::reference_to(std::move(path)));
}
// The name range defaults to 0, 0, which is also what the tests expect for a symbol whose location
// carries no name range.
core::ExternalLocation location_at(std::string path, std::uint32_t start, std::uint32_t end, std::uint32_t name_start = 0,
                          std::uint32_t name_end = 0) {
  core::ExternalLocation l;
  l.path = std::move(path);
  l.start = start;
  l.end = end;
  l.name_start = name_start;
  l.name_end = name_end;
  return l;
}

// A field whose value is a new layer constant of `type`.
model::FieldInfo constant_in(Exprs& exprs, ValueType type) {
  // Only the value expression is set, so a lookup has to go through that expression to learn the
  // field's type.
  model::FieldInfo f;
  f.value_expr = push_constant(exprs, std::move(type));
  return f;
}

// The function a layer global is bound to.
std::optional<FunctionIndex> global_function(const WorkspaceBuilder& w, std::string_view name) {
  // A missing global, an untyped one and one of another kind all give none, so callers assert on
  // the result before they use it.
  std::optional<ValueType> type = layer_global_type(w, name);
  if (!type || type->kind() != core::TypeKind::Function) return std::nullopt;
  return type->function_index();
}

TEST(WorkspaceGlobalFunctions, StubGlobalsAndTheFirstDeclarationWin) {
  TestStoreBuilder b;
  const SymbolIndex print = b.global("print", {ValueType::function()});
  // FrameXML globals are kept apart from the scope-zero symbols. The name must still block a
  // workspace function, although the layer lookup below finds no symbol for it.
  b.framexml_global("GameTooltip_Show", {ValueType::function()});
  GlobalsLayer layer(b);
  WorkspaceBuilder& w = layer.builder;
  // Taken before the run, so that the later difference counts only the functions the run made.
  const std::uint64_t functions_before = w.functions.len();
  ExternalGlobal first = testing::from_file(testing::function_global("Helper"), "a.lua", 10, 30);
  first.name_start = 19;
  first.name_end = 25;
  // The second declaration differs in file, range and parameters, so the empty argument list and
  // the a.lua location below show which one was used.
  ExternalGlobal second = with_params(testing::from_file(testing::function_global("Helper"), "b.lua", 50, 90),
                                      {{"x", "number"}});

  run_globals(w, {testing::from_file(testing::function_global("print"), "p.lua"),
                  testing::from_file(testing::function_global("GameTooltip_Show"), "p.lua"), first, second});

  // The stub's `print` stays; no function is made for either stub name.
  EXPECT_EQ(layer_symbol(w, "print"), print);
  EXPECT_FALSE(layer_symbol(w, "GameTooltip_Show"));
  // Four records make one function: two are blocked by stub names and the second `Helper` by the
  // first.
  EXPECT_EQ(w.functions.len(), functions_before + 1);
  const std::optional<FunctionIndex> helper = global_function(w, "Helper");
  ASSERT_TRUE(helper);
  EXPECT_TRUE(w.functions.get(helper->position()).args.empty());
  // The function and its symbol carry the same location, with the whole range 10 to 30 and the
  // name range 19 to 25.
  EXPECT_EQ(*w.function_locations.get(*helper), location_at("a.lua", 10, 30, 19, 25));
  EXPECT_EQ(*w.symbol_locations.get(*layer_symbol(w, "Helper")), location_at("a.lua", 10, 30, 19, 25));
  // Its function literal is in the layer's expressions.
  const model::Expr& last = w.exprs.get(w.exprs.len() - 1);
  // `Helper` is the only function made in this run, so its literal is the last expression pushed.
  ASSERT_TRUE(last.as<model::Expr::FunctionLiteral>());
  EXPECT_EQ(last.as<model::Expr::FunctionLiteral>()->function, *helper);
  layer.expect_stub_unchanged(b);
}

TEST(WorkspaceGlobalFunctions, MarksAndUntypedParametersNeedAFile) {
  struct Case {
    const char* label;
    ExternalGlobal global;
    bool marked;
    bool untyped;
    bool located;
  };
  ExternalGlobal returning = testing::from_file(testing::function_global("F"), "f.lua");
  returning.some_return_has_value = true;
  // The same record without a file, so a missing mark can only be due to that.
  ExternalGlobal returning_no_file = testing::function_global("F");
  returning_no_file.some_return_has_value = true;
  // An untyped `...` does not count as an untyped parameter, so the third row expects no entry.
  // The last row has both a returned value and an untyped parameter, but without a file it gets
  // neither mark and no location.
  const std::vector<Case> cases = {
      {"returns a value", returning, true, false, true},
      {"untyped parameter", with_params(testing::from_file(testing::function_global("F"), "f.lua"), {{"x", ""}}),
       false, true, true},
      {"only the vararg untyped",
       with_params(testing::from_file(testing::function_global("F"), "f.lua"), {{"x", "number"}, {"...", ""}}), false,
       false, true},
      {"no file", with_params(returning_no_file, {{"x", ""}}), false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case gets its own store and layer, so the sets hold nothing from an earlier case.
    TestStoreBuilder b;
    GlobalsLayer layer(b);
    WorkspaceBuilder& w = layer.builder;
    run_globals(w, {c.global});
    const std::optional<FunctionIndex> f = global_function(w, "F");
    ASSERT_TRUE(f);
    EXPECT_EQ(w.marked_functions.contains(*f), c.marked);
    EXPECT_EQ(w.untyped_param_functions.contains(*f), c.untyped);
    EXPECT_EQ(w.function_locations.get(*f) != nullptr, c.located);
    EXPECT_EQ(w.symbol_locations.get(*layer_symbol(w, "F")) != nullptr, c.located);
  }
}

TEST(WorkspaceValueGlobals, TypesLiteralsSourcesAndFlags) {
  TestStoreBuilder b;
  const TableIndex frame = b.class_table("Frame");
  const SymbolIndex stub_value = b.global("STUB_VALUE", {ValueType::number()});
  GlobalsLayer layer(b);
  WorkspaceBuilder& w = layer.builder;
  // The name is listed as a class global but no class table is made for it. The value record must
  // then leave the name alone, and no symbol appears at all.
  w.class_globals.insert("MyClass");

  ExternalGlobal five = testing::from_file(testing::value_global("FIVE", testing::number_value("5")), "v.lua", 3, 9);
  // The literal's text is stored apart from its type: the symbol becomes a number, and the text
  // "5" goes to `number_values` unchanged.
  five.edit_rare().number_value = "5";
  five.name_start = 3;
  five.name_end = 7;
  ExternalGlobal label = testing::value_global("LABEL", testing::string_value("\"hi\""));
  label.edit_rare().string_value = "hi";
  ExternalGlobal made = testing::from_file(testing::value_global("MADE", testing::call_of({"CreateFrame"})), "m.lua",
                                           20, 40);
  made.call_created = true;
  // MADE has both the call_created mark and a call offset, so that the test can show which of them
  // decides its source.
  made.edit_working().init_call_offset = 25;
  made.edit_working().value_source_label = "frame";
  ExternalGlobal offset_only =
      testing::from_file(testing::value_global("LATER", testing::call_of({"Make"})), "m.lua", 60, 70);
  offset_only.edit_working().init_call_offset = 64;
  ExternalGlobal guarded = testing::value_global("GUARDED", annotations::value_kind::Boolean{});
  // The guard byte 3 must arrive in the symbol's flag_a; FIVE, which has no guard, keeps 0.
  guarded.flavor_guard = annotations::FlavorByte(std::uint8_t{3});

  run_globals(w, {five, label, made, offset_only, guarded,
                  testing::typed(testing::value_global("TYPED", testing::call_of({"Make"})), "Frame"),
                  testing::value_global("NOTHING", annotations::value_kind::Nil{}),
                  testing::value_global("STUB_VALUE", testing::string_value("\"x\"")),
                  testing::value_global("MyClass", testing::table_value())});

  EXPECT_EQ(layer_global_type(w, "FIVE"), ValueType::number());
  EXPECT_EQ(w.number_values.at(*layer_symbol(w, "FIVE")), "5");
  // The record has a name range of 3 to 7, but a value global's symbol location keeps only the
  // whole range, so the expected name range is 0, 0.
  EXPECT_EQ(*w.symbol_locations.get(*layer_symbol(w, "FIVE")), location_at("v.lua", 3, 9));
  EXPECT_EQ(layer_global_type(w, "LABEL"), ValueType::string());
  EXPECT_EQ(w.string_values.at(*layer_symbol(w, "LABEL")), "hi");
  // The record names no file, so there is nothing to locate, although its type and text are still
  // stored.
  EXPECT_EQ(w.symbol_locations.get(*layer_symbol(w, "LABEL")), nullptr);
  EXPECT_EQ(layer_global_type(w, "NOTHING"), ValueType::nil());
  // The declared type is used even though the value is a call whose result is not known.
  EXPECT_EQ(layer_global_type(w, "TYPED"), ValueType::table(frame));
  // A call result stays untyped after both fix-point runs.
  EXPECT_EQ(layer_global_type(w, "MADE"), std::nullopt);
  EXPECT_EQ(layer_global_type(w, "LATER"), std::nullopt);
  EXPECT_EQ(layer_symbol_at(w, *layer_symbol(w, "GUARDED")).flag_a, 3);
  EXPECT_EQ(layer_symbol_at(w, *layer_symbol(w, "FIVE")).flag_a, 0);
  // A stub name keeps its stub global; a class global waits for its class symbol.
  EXPECT_EQ(layer_symbol(w, "STUB_VALUE"), stub_value);
  EXPECT_EQ(layer_global_type(w, "STUB_VALUE"), ValueType::number());
  EXPECT_FALSE(layer_symbol(w, "MyClass"));

  // With call_created set, the source takes the record's start, 20, and not the call offset, 25.
  // LATER has only the offset, so its source holds 0 and 64.
  EXPECT_EQ(w.global_sources.at(*layer_symbol(w, "MADE")),
            (workspace::GlobalSource{"m.lua", "MADE", 1, 20, std::string("frame")}));
  EXPECT_EQ(w.global_sources.at(*layer_symbol(w, "LATER")),
            (workspace::GlobalSource{"m.lua", "LATER", 0, 64, std::nullopt}));
  // FIVE has a file too, but a literal is not a call and leaves no source.
  EXPECT_FALSE(w.global_sources.contains(*layer_symbol(w, "FIVE")));
  layer.expect_stub_unchanged(b);
}

TEST(WorkspaceTableGlobals, ATableTakesOverUnlessTheGlobalIsThatTable) {
  TestStoreBuilder b;
  // This stub table is also given as the workspace's table for `Kept`. The global already has that
  // type, so the pass must not make a second symbol for it.
  const TableIndex kept = b.table();
  b.global("Kept", {ValueType::table(kept)});
  const SymbolIndex stub_other = b.global("Replaced", {ValueType::number()});
  const TableIndex widget = b.class_table("Widget");
  b.table_at(widget).fields.insert_or_assign("a", testing::typed_field(ValueType::number()));
  GlobalsLayer layer(b);
  WorkspaceBuilder& w = layer.builder;
  const TableIndex replaced = push_table(w.tables, {});
  const TableIndex covered = push_table(w.tables, {});
  // `Covered` has only field a, which Widget also has. `Extra` has b, which Widget lacks. That
  // difference decides the two types below.
  table_mut(w.tables, covered).fields.insert_or_assign("a", testing::typed_field(ValueType::number()));
  const TableIndex extra = push_table(w.tables, {});
  table_mut(w.tables, extra).fields.insert_or_assign("b", testing::typed_field(ValueType::number()));
  w.global_tables = {{"Kept", kept}, {"Replaced", replaced}, {"Covered", covered}, {"Extra", extra}};
  w.declared_global_types = {{"Covered", ValueType::table(widget)}, {"Extra", ValueType::table(widget)}};
  // The location is filled in by hand because no record is passed to this run; a table global's
  // symbol takes it from this map.
  w.class_global_locations.emplace("Replaced", location_at("r.lua", 1, 8));
  const std::uint64_t symbols_before = w.symbols.len();

  run_globals(w, {});

  EXPECT_EQ(layer_global_type(w, "Kept"), ValueType::table(kept));
  EXPECT_EQ(layer_global_type(w, "Replaced"), ValueType::table(replaced));
  // The replaced global gets a new symbol rather than a new version of the stub's one, so the stub
  // symbol keeps its number type.
  EXPECT_NE(layer_symbol(w, "Replaced"), stub_other);
  EXPECT_EQ(*w.symbol_locations.get(*layer_symbol(w, "Replaced")), location_at("r.lua", 1, 8));
  // Every field of the workspace table is already in the declared class, so the class alone is the
  // type.
  EXPECT_EQ(layer_global_type(w, "Covered"), ValueType::table(widget));
  // Field b would be lost if only the class were kept, so the type joins both, with the declared
  // class first.
  EXPECT_EQ(layer_global_type(w, "Extra"),
            ValueType::intersection({ValueType::table(widget), ValueType::table(extra)}));
  // Three new symbols, numbered in table order.
  EXPECT_EQ(w.symbols.len(), symbols_before + 3);
  // Table order is Replaced, Covered, Extra, as they were pushed. Order by name would put Covered
  // first, so these checks tell the two apart.
  EXPECT_LT(*layer_symbol(w, "Replaced"), *layer_symbol(w, "Covered"));
  EXPECT_LT(*layer_symbol(w, "Covered"), *layer_symbol(w, "Extra"));
  layer.expect_stub_unchanged(b);
}

TEST(WorkspaceClassGlobals, AClassGetsASymbolOnlyWhenNoGlobalHasItsName) {
  TestStoreBuilder b;
  const FunctionIndex call = b.function();
  // A class gets a global symbol when it can be called or when it is listed in `class_globals`.
  // `Plain` is neither and stays without one.
  model::TableInfo callable;
  callable.call_signature = call;
  const TableIndex stub_callable = b.class_table("StubCallable", callable);
  const TableIndex named = b.class_table("Named");
  b.class_table("Plain");
  const TableIndex taken = b.class_table("Taken", callable);
  const SymbolIndex taken_symbol = b.global("Taken", {ValueType::number()});
  b.class_table("FrameXmlTaken", callable);
  // A FrameXML global of the same name is enough to keep the class from getting a symbol, just as
  // the ordinary stub global `Taken` is.
  b.framexml_global("FrameXmlTaken");
  GlobalsLayer layer(b);
  WorkspaceBuilder& w = layer.builder;
  w.class_globals = {"Named", "Both"};
  // `Both` names a class table and a global table at once, so two steps of the pass want the same
  // name.
  const TableIndex both = push_table(w.tables, {});
  w.classes.emplace("Both", both);
  const TableIndex both_table = push_table(w.tables, {});
  w.global_tables.emplace("Both", both_table);
  w.class_global_locations.emplace("Named", location_at("n.lua", 4, 9));

  run_globals(w, {});

  EXPECT_EQ(layer_global_type(w, "StubCallable"), ValueType::table(stub_callable));
  EXPECT_EQ(layer_global_type(w, "Named"), ValueType::table(named));
  EXPECT_EQ(*w.symbol_locations.get(*layer_symbol(w, "Named")), location_at("n.lua", 4, 9));
  EXPECT_FALSE(layer_symbol(w, "Plain"));
  // The stub's symbol keeps its id, and its type is not switched to the class table, although that
  // class can be called.
  EXPECT_EQ(layer_symbol(w, "Taken"), taken_symbol);
  EXPECT_NE(layer_global_type(w, "Taken"), ValueType::table(taken));
  EXPECT_FALSE(layer_symbol(w, "FrameXmlTaken"));
  // The global table registered first keeps the name.
  EXPECT_EQ(layer_global_type(w, "Both"), ValueType::table(both_table));
  layer.expect_stub_unchanged(b);
}

TEST(WorkspaceGlobalsOrder, EqualInputsGiveEqualSymbolsWhateverTheMapsHold) {
  // Returns the whole symbol list by value, since the store and the layer end with each call.
  // Comparing two lists then covers ids, types and order together.
  auto build = [](bool reversed) {
    TestStoreBuilder b;
    GlobalsLayer layer(b);
    WorkspaceBuilder& w = layer.builder;
    // Tables made in one order; the maps filled in another.
    std::vector<std::pair<std::string, TableIndex>> tables;
    std::vector<std::pair<std::string, TableIndex>> classes;
    for (const char* name : {"Zeta", "Alpha", "Mid"}) tables.emplace_back(name, push_table(w.tables, {}));
    // Both names share one table index, so the index alone cannot order them and some other fixed
    // rule has to.
    tables.emplace_back("Also", tables.front().second);  // two names for one table
    for (const char* name : {"ZetaClass", "AlphaClass", "MidClass"}) classes.emplace_back(name, push_table(w.tables, {}));
    // Reversal happens after the tables are made: each name keeps its table index, and only the
    // order of insertion into the maps changes.
    if (reversed) {
      std::reverse(tables.begin(), tables.end());
      std::reverse(classes.begin(), classes.end());
    }
    for (auto& [name, table] : tables) w.global_tables.emplace(name, table);
    for (auto& [name, table] : classes) {
      w.classes.emplace(name, table);
      w.class_globals.insert(name);
    }
    run_globals(w, {});
    return w.symbols.to_list();
  };
  EXPECT_EQ(build(false), build(true));
}

TEST(WorkspacePendingValues, ReferencesResolveInAnyOrderAndCyclesEnd) {
  struct Case {
    const char* label;
    std::vector<ExternalGlobal> globals;
    // No table name means that the symbol must exist but have no type, which is not the same as
    // having no symbol.
    std::vector<std::pair<std::string, std::optional<std::string>>> expected;  // global, table global it takes
  };
  // In the forward chain A waits for B and B for C, so a single pass in list order would type only
  // C; repeating lets the type travel back to A. In the cycle X and Z wait for each other, no
  // round makes progress, and the loop must stop with both untyped. A reference to the string
  // global S also stays untyped.
  const std::vector<Case> cases = {
      {"X = Y", {reference_global("X", {"Y"})}, {{"X", "Y"}}},
      {"chain written forwards",
       {reference_global("A", {"B"}), reference_global("B", {"C"}), reference_global("C", {"Y"})},
       {{"A", "Y"}, {"B", "Y"}, {"C", "Y"}}},
      {"chain written backwards",
       {reference_global("C", {"Y"}), reference_global("B", {"C"}), reference_global("A", {"B"})},
       {{"A", "Y"}, {"B", "Y"}, {"C", "Y"}}},
      {"a cycle stays untyped", {reference_global("X", {"Z"}), reference_global("Z", {"X"})},
       {{"X", std::nullopt}, {"Z", std::nullopt}}},
      {"a member reference", {alias_global("X", "Y", "sub")}, {{"X", "Sub"}}},
      {"a member through a reference", {alias_global("X", "W", "sub"), reference_global("W", {"Y"})},
       {{"X", "Sub"}, {"W", "Y"}}},
      {"a missing member", {alias_global("X", "Y", "missing")}, {{"X", std::nullopt}}},
      {"a reference to a string global", {reference_global("X", {"S"}), testing::value_global("S", testing::string_value("\"s\""))},
       {{"X", std::nullopt}}},
      {"a two-segment reference value", {reference_global("X", {"Y", "sub"})}, {{"X", "Sub"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TestStoreBuilder b;
    GlobalsLayer layer(b);
    WorkspaceBuilder& w = layer.builder;
    const TableIndex y = push_table(w.tables, {});
    const TableIndex sub = push_table(w.tables, {});
    // The member's type is held by a constant expression, so resolving `Y.sub` includes evaluating
    // a field's value.
    table_mut(w.tables, y).fields.insert_or_assign("sub", constant_in(w.exprs, ValueType::table(sub)));
    // `Y` becomes a global through the table step of the same run, which gives the references
    // something to reach.
    w.global_tables = {{"Y", y}};
    // "Sub" is only a label for the expected column; no global of that name exists, and the table
    // is reached as a member of `Y`.
    const model::StringMap<TableIndex> tables{{"Y", y}, {"Sub", sub}};

    run_globals(w, c.globals);

    for (const auto& [name, table] : c.expected) {
      SCOPED_TRACE(name);
      // Checked first because an absent global and an untyped one both read as no type in the
      // comparison below.
      ASSERT_TRUE(layer_symbol(w, name));
      const std::optional<ValueType> expected =
          table ? std::optional<ValueType>(ValueType::table(tables.at(*table))) : std::nullopt;
      EXPECT_EQ(layer_global_type(w, name), expected);
    }
  }
}

TEST(WorkspacePendingValues, SourcesPassOnlyThroughPlainNames) {
  ExternalGlobal made = testing::from_file(testing::value_global("MADE", testing::call_of({"CreateFrame"})), "m.lua",
                                           20, 40);
  made.call_created = true;
  TestStoreBuilder b;
  // The stub global has a type that says little, yet the member reference of the same name must
  // still not touch it.
  b.global("StubName", {ValueType::any()});
  GlobalsLayer layer(b);
  WorkspaceBuilder& w = layer.builder;
  // COPY comes before MADE, and SECOND takes its source through COPY, so sources have to be passed
  // on until nothing changes. DEEP reads a member of MADE, which is another value, so it gets
  // none.
  run_globals(w, {reference_global("COPY", {"MADE"}), made, reference_global("SECOND", {"COPY"}),
                  reference_global("DEEP", {"MADE", "field"}), alias_global("StubName", "MADE", "x"),
                  reference_global("OWN", {"MADE"})});
  // The copied source still names MADE and its position, not the global that took it over.
  const workspace::GlobalSource source{"m.lua", "MADE", 1, 20, std::nullopt};
  EXPECT_EQ(w.global_sources.at(*layer_symbol(w, "COPY")), source);
  EXPECT_EQ(w.global_sources.at(*layer_symbol(w, "SECOND")), source);
  EXPECT_EQ(w.global_sources.at(*layer_symbol(w, "OWN")), source);
  EXPECT_FALSE(w.global_sources.contains(*layer_symbol(w, "DEEP")));
  // Passing on a source gives no type: the call's result is as unknown for the copy as for MADE.
  EXPECT_EQ(layer_global_type(w, "COPY"), std::nullopt);
  // A stub global is not fed by a member reference.
  EXPECT_EQ(layer_symbol(w, "StubName"), layer.stub.scope0_symbols.at(model::SymbolName::name("StubName")));
  EXPECT_FALSE(w.global_sources.contains(*layer_symbol(w, "StubName")));
  layer.expect_stub_unchanged(b);
}

TEST(WorkspacePendingValues, MemberReferencesMakeLocatedSymbolsUnlessTheNameExists) {
  TestStoreBuilder b;
  b.framexml_global("XmlName");
  GlobalsLayer layer(b);
  WorkspaceBuilder& w = layer.builder;
  // `Nowhere` is not declared, so neither reference can resolve. `Alias` gets a symbol with a
  // location all the same, while `XmlName` is held back by the stub name.
  run_globals(w, {testing::from_file(alias_global("Alias", "Nowhere", "x"), "a.lua", 5, 12),
                  alias_global("XmlName", "Nowhere", "x")});
  ASSERT_TRUE(layer_symbol(w, "Alias"));
  EXPECT_EQ(layer_global_type(w, "Alias"), std::nullopt);
  EXPECT_EQ(*w.symbol_locations.get(*layer_symbol(w, "Alias")), location_at("a.lua", 5, 12));
  EXPECT_FALSE(layer_symbol(w, "XmlName"));
}

TEST(WorkspacePendingValues, TheFixPointKeepsUnresolvedEntriesInOrder) {
  TestStoreBuilder b;
  GlobalsLayer layer(b);
  WorkspaceBuilder& w = layer.builder;
  const TableIndex y = push_table(w.tables, {});
  // The global is pushed by hand because this test calls only the fix-point step, without the
  // steps that would normally make symbols.
  shared::push_global_symbol(w.symbols, w.scope0_symbols, "Y", ValueType::table(y));
  workspace::WorkspaceGlobalsRun run;
  auto untyped = [&](const char* name) {
    return shared::push_global_symbol(w.symbols, w.scope0_symbols, name, std::nullopt);
  };
  const SymbolIndex call = untyped("CALL");
  const SymbolIndex loop = untyped("LOOP");
  const SymbolIndex x = untyped("X");
  const SymbolIndex typed = shared::push_global_symbol(w.symbols, w.scope0_symbols, "TYPED", ValueType::number());
  // The four entries cover each outcome: a call that gives no type, a name that refers to itself,
  // a reference that resolves, and a symbol that already has a type.
  run.pending = {{testing::call_of({"Make"}), call},
                 {testing::reference_to({"LOOP"}), loop},
                 {testing::reference_to({"Y"}), x},
                 {testing::reference_to({"Y"}), typed}};
  workspace::run_pending_fixpoint(w, run);
  // The resolved entry and the already typed one leave the list. The other two stay in their old
  // order, ready for a later run.
  ASSERT_EQ(run.pending.size(), 2u);
  EXPECT_EQ(run.pending[0].symbol, call);
  EXPECT_EQ(run.pending[1].symbol, loop);
  EXPECT_EQ(w.symbols.get(x.position()).versions.back().resolved, ValueType::table(y));
  // The entry for TYPED points at a table, but a type that is already there is not overwritten.
  EXPECT_EQ(w.symbols.get(typed.position()).versions.back().resolved, ValueType::number());
}

TEST(WorkspaceGlobalLookups, StubGlobalsDeclaredTypesAndReferencePaths) {
  TestStoreBuilder b;
  // The versions differ so that the lookups can show they use the last one: the answer is
  // function, not any.
  b.global("print", {ValueType::any(), ValueType::function()});
  b.framexml_global("XmlFrame", {ValueType::number()});
  const TableIndex frame = b.class_table("Frame");
  const TableIndex inner = b.table();
  // `inner` is reached through a class name; no global `Frame` exists, so a path may also start at
  // a class.
  b.table_at(frame).fields.insert_or_assign("inner", testing::constant_field(b, ValueType::table(inner)));
  GlobalsLayer layer(b);
  WorkspaceBuilder& w = layer.builder;
  const TableIndex held = push_table(w.tables, {});
  table_mut(w.tables, held).fields.insert_or_assign("count", testing::typed_field(ValueType::number()));
  shared::push_global_symbol(w.symbols, w.scope0_symbols, "Held", ValueType::table(held));
  shared::push_global_symbol(w.symbols, w.scope0_symbols, "Untyped", std::nullopt);

  EXPECT_TRUE(workspace::is_stub_global(layer.stub, "print"));
  EXPECT_TRUE(workspace::is_stub_global(layer.stub, "XmlFrame"));
  // `Held` exists only in the layer, and this question is about the stub store alone.
  EXPECT_FALSE(workspace::is_stub_global(layer.stub, "Held"));

  EXPECT_EQ(workspace::declared_global_type(w, "print"), ValueType::function());
  EXPECT_EQ(workspace::declared_global_type(w, "XmlFrame"), ValueType::number());
  // An untyped global and a missing one give the same answer, so a caller cannot tell them apart
  // by this lookup.
  EXPECT_EQ(workspace::declared_global_type(w, "Untyped"), std::nullopt);
  EXPECT_EQ(workspace::declared_global_type(w, "Missing"), std::nullopt);

  struct Case {
    std::vector<std::string> segments;
    std::optional<ValueType> expected;
  };
  // An empty path has no start and gives none. One segment gives the global's own type, and each
  // further segment needs a table to look in, so `print.x` ends at the function and `Untyped.x` at
  // the missing type.
  const std::vector<Case> cases = {
      {{}, std::nullopt},
      {{"print"}, ValueType::function()},
      {{"Frame", "inner"}, ValueType::table(inner)},
      {{"Held", "count"}, ValueType::number()},
      {{"Held", "missing"}, std::nullopt},
      {{"Untyped", "x"}, std::nullopt},
      {{"print", "x"}, std::nullopt},
      {{"Nowhere", "x"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.segments));
    EXPECT_EQ(workspace::reference_path_type(w, c.segments), c.expected);
  }
  layer.expect_stub_unchanged(b);
}

TEST(WorkspaceFieldDefinitionSites, RecordReplacesAndMergeAddsNewSitesOnly) {
  TestStoreBuilder b;
  model::TableInfo named;
  // Only this table has a name. The first checks below show that a field holding an unnamed table
  // gets no site recorded.
  named.name = "Frame";
  const TableIndex frame = b.table(named);
  const TableIndex anonymous = b.table();
  const TableIndex owner = b.table();
  b.table_at(owner).fields.insert_or_assign("frame", testing::constant_field(b, ValueType::table(frame)));
  GlobalsLayer layer(b);
  WorkspaceBuilder& w = layer.builder;
  // Merging takes an owner and a field name but files its sites under the id of the field's value
  // expression, so the test needs that id to look them up.
  const ExprId field_expr = w.tables.get(owner.position()).fields.find("frame")->value_expr;

  // Builds a member record whose value is a call at the given offset; the path and the offset are
  // what tell one definition site from another.
  auto call_field = [](std::string path, std::uint32_t offset) {
    ExternalGlobal g = testing::from_file(testing::field_member("Addon", {}, "frame", testing::call_value()), path);
    g.edit_working().init_call_offset = offset;
    return g;
  };
  // The id serves only as a map key here; no expression is pushed for it.
  const ExprId x{ExprId::global(900)};
  workspace::record_field_definition_sites(w, x, ValueType::table(anonymous), call_field("a.lua", 4), "frame");
  workspace::record_field_definition_sites(w, x, ValueType::number(), call_field("a.lua", 4), "frame");
  workspace::record_field_definition_sites(w, x, std::nullopt, call_field("a.lua", 4), "frame");
  EXPECT_FALSE(w.field_definition_sites.contains(x));
  workspace::record_field_definition_sites(w, x, ValueType::table(frame), call_field("a.lua", 4), "frame");
  // The second call replaces the a.lua site, so one site from b.lua at offset 8 is left rather
  // than two.
  workspace::record_field_definition_sites(w, x, ValueType::table(frame), call_field("b.lua", 8), "frame");
  EXPECT_EQ(w.field_definition_sites.at(x), (std::vector<DefinitionSite>{{false, "frame", "b.lua", 8}}));
  // A declaration without sites leaves the entry alone.
  ExternalGlobal no_sites = call_field("c.lua", 1);
  // Without a call offset the record has no site to offer. Recording must then keep the old entry
  // rather than replace it with an empty one.
  no_sites.edit_working().init_call_offset.reset();
  workspace::record_field_definition_sites(w, x, ValueType::table(frame), no_sites, "frame");
  EXPECT_EQ(w.field_definition_sites.at(x).size(), 1u);

  workspace::merge_field_definition_sites(w, owner, "missing", call_field("a.lua", 4));
  workspace::merge_field_definition_sites(w, owner, "frame", no_sites);
  EXPECT_FALSE(w.field_definition_sites.contains(field_expr));
  workspace::merge_field_definition_sites(w, owner, "frame", call_field("dir/a.lua", 4));
  // The two separators spell one path, so this is a repeat of the site at offset 4 and adds
  // nothing. The next call has offset 9 and is a new site.
  workspace::merge_field_definition_sites(w, owner, "frame", call_field("dir\\a.lua", 4));
  workspace::merge_field_definition_sites(w, owner, "frame", call_field("dir/a.lua", 9));
  EXPECT_EQ(w.field_definition_sites.at(field_expr),
            (std::vector<DefinitionSite>{{false, "frame", "dir/a.lua", 4}, {false, "frame", "dir/a.lua", 9}}));
  layer.expect_stub_unchanged(b);
}

TEST(WorkspaceAnnotationAdapters, ClassPassesWriteCopiesIntoTheLayer) {
  TestStoreBuilder b;
  const TableIndex frame = b.class_table("Frame");
  const TableIndex base = b.class_table("Base");
  const TableIndex derived = b.class_table("Derived");
  const FunctionIndex call = b.function();
  model::TableInfo callable;
  callable.call_signature = call;
  const TableIndex has_call = b.class_table("HasCall", callable);
  // Beta is made before Alpha, so table order would give Beta the earlier function; the check
  // below needs name order.
  const TableIndex beta = b.class_table("Beta");
  const TableIndex alpha = b.class_table("Alpha");
  GlobalsLayer layer(b);
  WorkspaceBuilder& w = layer.builder;

  const std::vector<annotations::ClassDeclaration> fields = {
      testing::declare_class("Frame", {}, {{"OnShow", "fun(self: Frame)"}})};
  // The field goes both into the class table and into `declared_class_fields`, which the next two
  // checks read separately.
  workspace::apply_fun_aliases(w, fields);
  EXPECT_TRUE(w.tables.get(frame.position()).fields.find("OnShow"));
  EXPECT_TRUE(w.declared_class_fields.at("Frame").contains("OnShow"));

  const std::vector<annotations::ClassDeclaration> inheritance = {testing::declare_class("Derived", {"Base"})};
  workspace::apply_class_declarations(w, inheritance);
  EXPECT_EQ(w.tables.get(derived.position()).parents, std::vector<TableIndex>{base});

  // HasCall already has a signature and keeps it, and NotAClass has no table, so functions are
  // made for Alpha and Beta only.
  workspace::apply_default_call_functions(w, {"Beta", "HasCall", "Alpha", "NotAClass"});
  EXPECT_EQ(w.tables.get(has_call.position()).call_signature, call);
  const std::optional<FunctionIndex> alpha_call = w.tables.get(alpha.position()).call_signature;
  const std::optional<FunctionIndex> beta_call = w.tables.get(beta.position()).call_signature;
  ASSERT_TRUE(alpha_call && beta_call);
  // Functions are made in name order, not in the hash set's.
  EXPECT_LT(*alpha_call, *beta_call);
  EXPECT_TRUE(w.tables.get(alpha.position()).implicit_call);

  // The stub store's tables read as before; the changes are copies.
  EXPECT_FALSE(layer.stub.tables.get(frame.position()).fields.find("OnShow"));
  EXPECT_TRUE(layer.stub.tables.get(derived.position()).parents.empty());
  EXPECT_FALSE(layer.stub.tables.get(alpha.position()).call_signature);
  // Frame, Derived, Alpha and Beta were changed, which makes four copies at least; the check
  // leaves room for more.
  EXPECT_GE(w.tables.copy_count(), 4u);
  layer.expect_stub_unchanged(b);
}

TEST(WorkspaceGlobalsRun, AnEmptyWorkspaceCopiesNoStubElement) {
  TestStoreBuilder b;
  b.global("print", {ValueType::function()});
  b.class_table("Frame");
  GlobalsLayer layer(b);
  WorkspaceBuilder& w = layer.builder;
  run_globals(w, {});
  // Results alone would not show a needless copy, so the counters of all four stores are checked:
  // a run with nothing to resolve must not copy even one stub element.
  EXPECT_EQ(w.symbols.copy_count(), 0u);
  EXPECT_EQ(w.tables.copy_count(), 0u);
  EXPECT_EQ(w.functions.copy_count(), 0u);
  EXPECT_EQ(w.exprs.copy_count(), 0u);
  EXPECT_EQ(w.symbols.len(), layer.stub.symbols.len());
  layer.expect_stub_unchanged(b);
}

TEST(WorkspaceGlobalsRun, ManyGlobalsOfOneNameMakeOneSymbol) {
  std::vector<ExternalGlobal> globals;
  globals.reserve(30000);
  for (int i = 0; i < 10000; ++i) {
    // The file changes through f0.lua to f6.lua, so repeats come both from other files and from
    // the same one.
    globals.push_back(testing::from_file(testing::function_global("Same"), "f" + std::to_string(i % 7) + ".lua"));
    globals.push_back(testing::value_global("Value", testing::number_value("1")));
    // Each record refers to its own name, so none of these 10000 values can resolve and the
    // fix-point has to end without progress.
    globals.push_back(reference_global("Ref", {"Ref"}));
  }
  TestStoreBuilder b;
  GlobalsLayer layer(b);
  WorkspaceBuilder& w = layer.builder;
  const std::uint64_t before = w.symbols.len();
  run_globals(w, globals);
  // The 30000 records share three names and add one symbol for each name.
  EXPECT_EQ(w.symbols.len(), before + 3);
  EXPECT_EQ(layer_global_type(w, "Ref"), std::nullopt);
}

}  // namespace
}  // namespace orvane::engine::pre_globals
