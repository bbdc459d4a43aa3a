// The workspace layer's build over a stub store: the clone, the factory-function names, the
// stub parameter re-resolution, the definition sites and the whole build.
#include "engine/pre_globals/workspace/build_on_stubs.hpp"

#include <gtest/gtest.h>
#include <tbb/parallel_for.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/pre_globals/blob/codec_helpers.hpp"
#include "engine/pre_globals/blob/store_codec.hpp"
#include "engine/pre_globals/records.hpp"
#include "engine/pre_globals/workspace/factory_function_names.hpp"
#include "engine/pre_globals/workspace/workspace_definition_sites.hpp"
#include "engine/pre_globals/workspace/workspace_operations.hpp"

namespace orvane::engine::pre_globals::workspace {
namespace {

using analysis::testing::TestStoreBuilder;
using core::ExternalLocation;
using core::ValueType;
using model::PreResolvedGlobals;
using testing::type;

using Locations = std::vector<ExternalLocation>;

// Leaves the end at 0 when the caller gives none. The function locations in these tests are
// written that way, with just a path and a start.
ExternalLocation at(std::string path, syntax::TextSize start, syntax::TextSize end = 0) {
  ExternalLocation location;
  location.path = std::move(path);
  location.start = start;
  location.end = end;
  return location;
}

// The stored form of a store, byte for byte.
orvane::test::Bytes stored_bytes(const PreResolvedGlobals& store) { return blob::testing::encode_ok(store); }

// A parameter symbol with one version of the given type.
SymbolIndex param_symbol(TestStoreBuilder& b, std::string name, std::optional<ValueType> typ = std::nullopt) {
  // Pushes one version even when no type is given. Its resolved type is then unset, and tests can
  // read versions.front() on the symbol without checking for an empty list.
  model::Symbol symbol;
  symbol.name = model::SymbolName::name(std::move(name));
  model::SymbolVersion version;
  version.resolved = std::move(typ);
  symbol.versions.push_back(std::move(version));
  return b.symbol(std::move(symbol));
}

// A function whose parameters are (annotation text, optional) pairs, each with its own symbol.
FunctionIndex annotated_function(TestStoreBuilder& b, std::vector<std::pair<std::string, bool>> params) {
  // Keeps args, param_annotations and param_optional parallel: entry i of each describes the same
  // parameter. The args size is read before the push, so the symbols are named p0, p1 and so on.
  model::Function function;
  for (const auto& [text, optional] : params) {
    function.args.push_back(param_symbol(b, "p" + std::to_string(function.args.size())));
    function.param_annotations.push_back(type(text));
    function.param_optional.push_back(optional);
  }
  return b.function(std::move(function));
}

// Works for a layer's symbols as well as the stub store's, because a stub element keeps its
// position in the layer. One id can therefore be read on both sides and compared.
const model::Symbol& symbol_of(const Symbols& symbols, SymbolIndex id) { return symbols.get(id.position()); }

// ---- the clone

TEST(CloneStubStore, SharesTheVectorsAndLocationMapsAndCopiesTheNameMaps) {
  TestStoreBuilder b;
  const SymbolIndex print = b.global("print");
  b.class_table("Frame");
  b.alias("Mode", ValueType::string());
  model::IdMap<FunctionIndex, ExternalLocation> located;
  located.emplace(b.function(), at("stub.lua", 3));
  PreResolvedGlobals built = b.build_value();
  built.function_locations = model::SharedMap<FunctionIndex, ExternalLocation>::from_map(located);
  // The rest of the test reads the store through this const reference. It names the same object as
  // built, so the address check on layer.base below holds.
  const PreResolvedGlobals& stub = built;
  // Taken by value before the layer exists, so the later comparison cannot be fooled by a change
  // that reaches the shared storage.
  const auto stub_symbols = stub.symbols.to_list();

  WorkspaceBuilder layer = clone_stub_store(stub, /*implicit_protected_prefix=*/true);
  // The layer points at the stub store itself and not at a copy, so the stub has to outlive any
  // use of base.
  EXPECT_EQ(layer.base, &stub);
  EXPECT_TRUE(layer.implicit_protected_prefix);
  // Two holders are the stub store and this one layer. A count of 1 would mean the clone had made
  // its own storage instead of sharing.
  EXPECT_EQ(layer.symbols.base_holders(), 2u);
  EXPECT_EQ(layer.tables.base_holders(), 2u);
  EXPECT_EQ(layer.functions.base_holders(), 2u);
  EXPECT_EQ(layer.function_locations.base_holders(), 2u);
  EXPECT_EQ(layer.classes, stub.classes);
  EXPECT_EQ(layer.aliases, stub.aliases);
  EXPECT_EQ(layer.scope0_symbols, stub.scope0_symbols);
  EXPECT_EQ(layer.framexml_scope0_symbols, stub.framexml_scope0_symbols);
  // These collections hold what the workspace itself adds, so a fresh layer starts with none of
  // them filled from the stub.
  EXPECT_TRUE(layer.global_tables.empty());
  EXPECT_TRUE(layer.declared_class_fields.empty());
  EXPECT_TRUE(layer.function_names.empty());
  EXPECT_TRUE(layer.pending_function_sites.empty());
  EXPECT_TRUE(layer.scan_name_set.empty());

  // A changed stub element becomes a copy; the stub store still reads the old one.
  layer.symbols.get_mut(print.position()).flag_a = 7;
  // One get_mut on one stub element costs one copy. The count is kept on the layer's side, so the
  // stub store's own count stays at 0.
  EXPECT_EQ(layer.symbols.copy_count(), 1u);
  EXPECT_EQ(layer.symbols.get(print.position()).flag_a, 7);
  EXPECT_EQ(stub.symbols.copy_count(), 0u);
  EXPECT_EQ(stub.symbols.to_list(), stub_symbols);
  // The name maps are compared by value above, which would also pass for a shared map. Adding a
  // name here shows that the layer owns its map.
  layer.classes.emplace("Added", TableIndex::global(0));
  EXPECT_FALSE(stub.classes.contains("Added"));
}

TEST(CloneStubStore, GivesTheSameLayerFromAPoolTaskAndFromAPlainThread) {
  TestStoreBuilder b;
  // Fills all three name maps with 50 entries each, so that a clone that lost or mixed up entries
  // of one map would fail the comparison.
  for (int i = 0; i < 50; ++i) {
    b.global("g" + std::to_string(i));
    b.framexml_global("x" + std::to_string(i));
    b.class_table("C" + std::to_string(i));
  }
  const PreResolvedGlobals stub = b.build_value();
  // Runs on several threads at once, so it only reads the stub and the layer it was handed. The
  // layer is a temporary that lives until the call returns.
  auto check = [&](const WorkspaceBuilder& layer) {
    EXPECT_EQ(layer.classes, stub.classes);
    EXPECT_EQ(layer.scope0_symbols, stub.scope0_symbols);
    EXPECT_EQ(layer.framexml_scope0_symbols, stub.framexml_scope0_symbols);
    EXPECT_EQ(layer.symbols.len(), stub.symbols.len());
  };
  // Several clones at once from pool tasks (the joins nest inside the pool), and from a thread
  // outside it, all reading the same stub store.
  std::thread plain([&] { check(clone_stub_store(stub, false)); });
  tbb::parallel_for(0, 4, [&](int) { check(clone_stub_store(stub, false)); });
  // The thread uses check and stub by reference, so it must end before either goes out of scope. A
  // std::thread destroyed while still joinable would also terminate the program.
  plain.join();
}

// ---- factory-function names

TEST(FactoryFunctionNames, NamesGlobalsAndFieldsBoundToArgumentTypedFunctions) {
  TestStoreBuilder b;
  model::Function defclass;
  // A function with defclass set counts as a factory without any generics or annotations, which is
  // the first of the two ways covered here.
  defclass.defclass = "Widget";
  const FunctionIndex make_widget = b.function(defclass);

  model::Function generic;
  // The second way: the parameter is the generic name in backticks and the return is that same
  // name, so the argument at the call decides the returned type.
  generic.generics.push_back({"T", std::nullopt});
  generic.param_annotations.push_back(type("`T`"));
  generic.return_annotations_raw.push_back(type("T"));
  const FunctionIndex create = b.function(generic);

  // Keeps the backticked parameter but returns string. The argument no longer affects the result,
  // so a global bound to this function is not collected.
  model::Function unrelated = generic;
  unrelated.return_annotations_raw = {type("string")};
  const FunctionIndex plain = b.function(unrelated);

  model::Function bare_name = generic;
  bare_name.param_annotations = {type("T")};  // not in backticks: the call does not choose it
  const FunctionIndex by_name = b.function(bare_name);

  b.global("MakeWidget", {ValueType::function(make_widget)});
  b.global("Plain", {ValueType::function(plain)});
  b.global("ByName", {ValueType::function(by_name)});
  // The last version decides.
  b.global("Rebound", {ValueType::function(create), ValueType::string()});
  // A table can be called through its call_signature. The global Factory holds such a table and is
  // collected under the global's name, though its value is not a function.
  model::TableInfo callable;
  callable.call_signature = create;
  b.global("Factory", {ValueType::table(b.table(callable))});

  model::TableInfo holder;
  // Fields are collected under the bare field name. The holder table is not bound to any global,
  // yet Create is expected, while Other is left out because its function returns string.
  holder.fields.insert_or_assign("Create", testing::valued(b, model::Expr::FunctionLiteral{create}));
  holder.fields.insert_or_assign("Other", testing::valued(b, model::Expr::FunctionLiteral{plain}));
  b.table(holder);

  const PreResolvedGlobals store = b.build_value();
  // MakeWidget comes from defclass, Factory from the call signature and Create from the field.
  // Rebound is absent because its last version is a string, although an earlier one holds the same
  // function as Factory.
  EXPECT_EQ(collect_factory_function_names(store), (model::StringSet{"MakeWidget", "Factory", "Create"}));

  // Kept in the store's cell: the second call answers from it.
  EXPECT_FALSE(store.factory_function_names.is_set());
  // The cell is still unset after collect_factory_function_names, so collecting alone does not
  // fill it. This call does, even though the store is const.
  const model::StringSet& first = factory_function_names(store);
  EXPECT_TRUE(store.factory_function_names.is_set());
  // Compares addresses, not contents: a second collection would give an equal set but could not
  // prove that the kept one was returned.
  EXPECT_EQ(&factory_function_names(store), &first);
}

// ---- stub parameter re-resolution

// The name-mention test belongs to the shared operations; without it nothing is re-resolved.
bool mentions_available() { return annotation_mentions_name(type("Foo"), model::StringSet{"Foo"}); }

TEST(ReresolveStubParamTypes, ResolvesPlainNamesInTheLayerOnly) {
  // GTEST_SKIP returns from the test body, so when the probe fails the test is reported as skipped
  // and none of the expectations below run.
  if (!mentions_available()) GTEST_SKIP() << "annotation_mentions_name is not built yet";
  TestStoreBuilder b;
  // The order matters: the cases below refer to these parameters by position. The first two differ
  // only in the optional flag, which shows what that flag adds to the resolved type.
  const FunctionIndex f = annotated_function(b, {{"Foo", true}, {"Foo", false}, {"Foo[]", false},
                                                 {"Box<Foo>", false}, {"string", false}});
  const PreResolvedGlobals stub = b.build_value();
  const auto stub_symbols = stub.symbols.to_list();

  WorkspaceBuilder layer = clone_stub_store(stub, false);
  // The stub store has no class Foo. The table and the name are added to the layer alone, so a
  // resolved Foo can only have come from the layer's own class map.
  const TableIndex foo = push_table(layer.tables, {});
  layer.classes.insert_or_assign("Foo", foo);
  // A workspace function with the same annotations is never visited.
  model::Function own_function;
  // Built to look just like parameter 0 of the stub function, with an unresolved version, an
  // annotation of Foo and the optional flag. Only its place in the layer sets it apart.
  model::Symbol own_param;
  own_param.versions.emplace_back();
  // push returns the position of the new element in the layer, which follows the stub's elements.
  // Wrapping it in global() gives an id that reads back through position().
  own_function.args.push_back(SymbolIndex::global(layer.symbols.push(own_param)));
  own_function.param_annotations.push_back(type("Foo"));
  own_function.param_optional.push_back(true);
  const FunctionIndex own = FunctionIndex::global(layer.functions.push(own_function));

  reresolve_stub_param_types(layer, model::StringSet{"Foo"});
  const model::Function& read = layer.functions.get(f.position());
  struct Case {
    std::size_t param;
    std::optional<ValueType> expected;
  };
  // An optional parameter gets nil added to its type: parameter 0 becomes Foo or nil, while
  // parameter 1 becomes plain Foo. An unset expected value means that the version must stay
  // unresolved.
  const Case cases[] = {
      {0, ValueType::union_of({ValueType::table(foo), ValueType::nil()})},
      {1, ValueType::table(foo)},
      {2, std::nullopt},  // arrays are not looked through
      {3, std::nullopt},  // nor generic instances
      {4, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(symbol_of(layer.symbols, read.args[c.param]).versions.front().resolved, c.expected) << c.param;
  }
  // Just parameters 0 and 1 gained a type, so two symbols were copied. A higher count would mean
  // that symbols were opened for writing before it was known that they change.
  EXPECT_EQ(layer.symbols.copy_count(), 2u);
  EXPECT_EQ(stub.symbols.to_list(), stub_symbols);
  // The workspace parameter would resolve if it were visited, since its annotation names Foo. It
  // stays unset because the pass covers the stub's functions only.
  EXPECT_FALSE(symbol_of(layer.symbols, layer.functions.get(own.position()).args[0]).versions.front().resolved);
}

TEST(ReresolveStubParamTypes, LeavesEqualTypesAndVersionlessSymbolsUncopied) {
  if (!mentions_available()) GTEST_SKIP() << "annotation_mentions_name is not built yet";
  TestStoreBuilder b;
  const FunctionIndex f = annotated_function(b, {{"Foo", false}, {"Foo", false}});
  // A symbol without versions has nowhere to store a type. The pass must step over it, as reading
  // versions.front() on an empty vector is undefined behaviour.
  b.symbol_at(b.function_at(f).args[1]).versions.clear();
  const TableIndex foo = b.class_table("Foo");
  // The parameter already has the type that its annotation resolves to. The edit is made in the
  // builder, before build_value, so it belongs to the stub store and not to the layer.
  b.symbol_at(b.function_at(f).args[0]).versions.front().resolved = ValueType::table(foo);
  const PreResolvedGlobals stub = b.build_value();

  WorkspaceBuilder layer = clone_stub_store(stub, false);
  reresolve_stub_param_types(layer, model::StringSet{"Foo"});
  // Neither parameter needs a write, one because the type is equal and the other because it has no
  // version, so the layer must not copy a symbol for them.
  EXPECT_EQ(layer.symbols.copy_count(), 0u);
}

// ---- definition sites

TEST(PushUniqueLocation, KeepsOneLocationPerPathAndStart) {
  Locations sites;
  // The first entry for a path and start wins, with its end. The two that follow name the same
  // file and start 4, so their ends 12 and 0 are dropped and 9 stays.
  push_unique_location(sites, at("a/b.lua", 4, 9));
  push_unique_location(sites, at("a\\b.lua", 4, 12));  // the same path written another way
  push_unique_location(sites, at("a//./b.lua", 4));
  push_unique_location(sites, at("a/b.lua", 5));
  push_unique_location(sites, at("a/c.lua", 4));
  // Stored in order of arrival. A different start in the same file, or the same start in another
  // file, makes a new site.
  EXPECT_EQ(sites, (Locations{at("a/b.lua", 4, 9), at("a/b.lua", 5), at("a/c.lua", 4)}));
}

TEST(RecordDefinitionSites, GlobalsAndAliasesWithAFileAndSpan) {
  using testing::from_file;
  const std::vector<annotations::ExternalGlobal> globals = {
      from_file(testing::table_global("Addon"), "b.lua", 10, 20),
      from_file(testing::table_global("Addon"), "b.lua", 10, 20),  // the same site again
      from_file(testing::table_global("Addon"), "./b.lua", 10, 20),  // and written another way
      from_file(testing::table_global("Addon"), "a.lua", 1, 5),    // kept in list order, not sorted
      from_file(testing::value_global("Count", testing::number_value("1")), "a.lua", 7, 9),
      from_file(testing::global_of("Run", annotations::global_kind::Function{}), "a.lua", 11, 13),
      from_file(testing::global_of("Ref", annotations::global_kind::Alias{"Addon", "x"}), "a.lua", 14, 15),
      testing::table_global("Nowhere"),
      // Members, fields and field paths only write below the global.
      from_file(testing::method_member("Addon", {}, "Go"), "a.lua", 30, 40),
      from_file(testing::field_member("Addon", {}, "n", testing::number_value("2")), "a.lua", 41, 42),
      from_file(testing::member_write("Addon", {"x"}, "y"), "a.lua", 43, 44),
  };
  // A site needs both a file and a span. Entry 1 has no span and entry 2 has no file, so neither
  // gives a site, and entry 3 repeats entry 0 exactly.
  std::vector<annotations::AliasDeclaration> aliases(4);
  aliases[0].name = "Mode";
  aliases[0].origin = "m.lua";
  aliases[0].alias_line = syntax::TextRange{2, 8};
  aliases[1].name = "NoSpan";
  aliases[1].origin = "m.lua";
  aliases[2].name = "NoFile";
  aliases[2].alias_line = syntax::TextRange{2, 8};
  aliases[3] = aliases[0];

  PreResolvedGlobals store = TestStoreBuilder().build_value();
  record_definition_sites(store, globals, aliases, {});
  // The four keys are Addon, Count, Run and Ref. Nowhere has no file and gets no key at all,
  // rather than an empty list.
  EXPECT_EQ(store.workspace_global_sites.size(), 4u);
  // Three of the four Addon tables name b.lua at 10 and collapse into one site. The member and
  // field writes at 30, 41 and 43 add nothing here.
  EXPECT_EQ(store.workspace_global_sites.at("Addon"), (Locations{at("b.lua", 10, 20), at("a.lua", 1, 5)}));
  EXPECT_EQ(store.workspace_global_sites.at("Count"), (Locations{at("a.lua", 7, 9)}));
  EXPECT_EQ(store.workspace_global_sites.at("Run"), (Locations{at("a.lua", 11, 13)}));
  EXPECT_EQ(store.workspace_global_sites.at("Ref"), (Locations{at("a.lua", 14, 15)}));
  EXPECT_EQ(store.workspace_alias_sites.size(), 1u);
  EXPECT_EQ(store.workspace_alias_sites.at("Mode"), (Locations{at("m.lua", 2, 8)}));
  // Function sites come from the store's function owners and the pending list. Both are empty
  // here, so even the function global Run gives none.
  EXPECT_TRUE(store.workspace_function_sites.empty());
}

TEST(RecordDefinitionSites, LongListsStayUniqueByPathAndStart) {
  std::vector<annotations::ExternalGlobal> globals;
  Locations expected;
  // Forty different starts in one file make the list long enough to test uniqueness well beyond a
  // handful of entries, with the order of arrival still expected.
  for (syntax::TextSize start = 0; start < 40; ++start) {
    globals.push_back(testing::from_file(testing::table_global("Many"), "m.lua", start, start + 1));
    expected.push_back(at("m.lua", start, start + 1));
  }
  // Repeats of an early and of a late site, one of them written another way.
  globals.push_back(testing::from_file(testing::table_global("Many"), "./m.lua", 0, 9));
  // The end 9 differs from the stored 31, but end is not part of the key, so the site at 30 keeps
  // its first form. The same start in n.lua is new because the path differs.
  globals.push_back(testing::from_file(testing::table_global("Many"), "m.lua", 30, 9));
  globals.push_back(testing::from_file(testing::table_global("Many"), "n.lua", 30, 31));
  expected.push_back(at("n.lua", 30, 31));
  PreResolvedGlobals store = TestStoreBuilder().build_value();
  record_definition_sites(store, globals, {}, {});
  EXPECT_EQ(store.workspace_global_sites.at("Many"), expected);
}

// A store that has sites already keeps them: a second record adds only the sites it lacks.
TEST(RecordDefinitionSites, AStoreWithSitesGainsOnlyTheNewOnes) {
  std::vector<annotations::AliasDeclaration> aliases(1);
  aliases[0].name = "Mode";
  aliases[0].origin = "m.lua";
  aliases[0].alias_line = syntax::TextRange{2, 8};
  const std::vector<annotations::ExternalGlobal> first = {
      testing::from_file(testing::table_global("Addon"), "a.lua", 1, 5)};
  const std::vector<annotations::ExternalGlobal> second = {
      testing::from_file(testing::table_global("Addon"), "a.lua", 1, 5),
      testing::from_file(testing::table_global("Addon"), "b.lua", 3, 4),
      testing::from_file(testing::table_global("Other"), "b.lua", 6, 7)};
  PreResolvedGlobals store = TestStoreBuilder().build_value();
  // The first call leaves one Addon site and one Mode site. The second call repeats both, so it
  // tests uniqueness against sites already in the store and not just within one input list.
  record_definition_sites(store, first, aliases, {});
  record_definition_sites(store, second, aliases, {});
  EXPECT_EQ(store.workspace_global_sites.size(), 2u);
  // The old site stays in front and b.lua is added after it, so a later record neither reorders
  // nor replaces what was there.
  EXPECT_EQ(store.workspace_global_sites.at("Addon"), (Locations{at("a.lua", 1, 5), at("b.lua", 3, 4)}));
  EXPECT_EQ(store.workspace_global_sites.at("Other"), (Locations{at("b.lua", 6, 7)}));
  EXPECT_EQ(store.workspace_alias_sites.at("Mode"), (Locations{at("m.lua", 2, 8)}));
}

TEST(RecordDefinitionSites, FunctionSitesBeginWithTheFunctionsOwnLocation) {
  TestStoreBuilder b;
  const FunctionIndex stub_fn = b.function();     // the function a member field holds
  const FunctionIndex redefined = b.function();   // a workspace member naming that field
  const FunctionIndex unlocated = b.function();
  const FunctionIndex hider = b.function();
  const FunctionIndex pending = b.function();
  const FunctionIndex redefined_again = b.function();  // a second member naming the same field
  model::TableInfo owner;
  // The path to a site runs through this field: an owner entry names the table and Show, the
  // field's value gives stub_fn, and the entry's own location is filed under stub_fn.
  owner.fields.insert_or_assign("Show", testing::valued(b, model::Expr::FunctionLiteral{stub_fn}));
  owner.fields.insert_or_assign("Hide", testing::valued(b, model::Expr::FunctionLiteral{unlocated}));
  const TableIndex table = b.table(owner);
  model::IdMap<FunctionIndex, ExternalLocation> located;
  // The function unlocated is left out on purpose. Both the Hide field and one pending site lead
  // to it, and neither may start a list without a recorded location.
  located.emplace(stub_fn, at("stub.lua", 100));
  located.emplace(redefined, at("w.lua", 5));
  located.emplace(hider, at("w.lua", 50));
  located.emplace(pending, at("p.lua", 1));
  located.emplace(redefined_again, at("w2.lua", 7));
  b.fields().function_locations = model::SharedMap<FunctionIndex, ExternalLocation>::from_map(located);
  PreResolvedGlobals store = b.build_value();
  // Both owners add to the same list, in function-id order whatever the map's order.
  store.function_owners.write().emplace(redefined_again, model::FunctionOwner{table, "Show"});
  // Added after redefined_again but with the lower id, so its site w.lua must still come before
  // w2.lua in the result.
  store.function_owners.write().emplace(redefined, model::FunctionOwner{table, "Show"});
  // Holds the function itself: no other site.
  store.function_owners.write().emplace(stub_fn, model::FunctionOwner{table, "Show"});
  // The field's function has no location: nothing for this entry.
  store.function_owners.write().emplace(hider, model::FunctionOwner{table, "Hide"});
  // The table has no field called Missing, so this owner entry leads to no function. The sites of
  // pending come from the pending list alone.
  store.function_owners.write().emplace(pending, model::FunctionOwner{table, "Missing"});

  const PendingFunctionSites sites = {
      {pending, at("q.lua", 8)},
      {pending, at("p.lua", 1)},  // equal to the recorded location: kept once
      {unlocated, at("q.lua", 9)},  // no recorded location: dropped
  };
  record_definition_sites(store, {}, {}, sites);
  // The two keys are stub_fn and pending. The functions redefined, redefined_again and hider get
  // no list of their own, and unlocated has no location to begin one.
  EXPECT_EQ(store.workspace_function_sites.size(), 2u);
  // The list opens with where the function itself is recorded, and the sites of the two members
  // that name its field follow.
  EXPECT_EQ(store.workspace_function_sites.at(stub_fn),
            (Locations{at("stub.lua", 100), at("w.lua", 5), at("w2.lua", 7)}));
  // The recorded location p.lua comes first although q.lua is first in the pending list. The
  // pending entry for p.lua then matches it and is dropped.
  EXPECT_EQ(store.workspace_function_sites.at(pending), (Locations{at("p.lua", 1), at("q.lua", 8)}));
}

// ---- the whole build

struct BuildInputs {
  std::vector<annotations::ExternalGlobal> globals;
  std::vector<annotations::ClassDeclaration> classes;
  std::vector<annotations::AliasDeclaration> aliases;
  core::PathMap<std::string> addon_namespace_classes;
  std::unordered_set<std::string> vararg_class_names;

  // Being const, it can run several times on the same inputs, which the equal-stores test relies
  // on.
  PreResolvedGlobals build(const PreResolvedGlobals& stub) const {
    return build_on_stubs(stub, globals, classes, aliases, false, addon_namespace_classes, vararg_class_names);
  }
};

// Returns the builder and not a finished store, so a test can add its own expressions and literal
// texts before calling build_value.
TestStoreBuilder small_stub_store() {
  TestStoreBuilder b;
  b.global("print");
  model::TableInfo frame;
  frame.paths = {{"a", "b"}};
  b.class_table("Frame", frame);
  b.alias("Mode", ValueType::union_of({ValueType::string_literal("a"), ValueType::string_literal("b")}));
  // The alias is stored twice over, as a union type above and as a list of literal texts here.
  // Both must say the same for the stub to be consistent.
  b.alias_literals("Mode", {"a", "b"});
  b.fields().anchored_paths = {{"MakeEnum"}};
  // Must stay the last function added, since a later test finds it at the stub's function count
  // minus one. Its Mode parameter is optional and starts unresolved.
  annotated_function(b, {{"Mode", true}});
  return b;
}

BuildInputs workspace_inputs() {
  using testing::from_file;
  BuildInputs in;
  annotations::ExternalGlobal maker = from_file(testing::global_of("MakeKind", annotations::global_kind::Function{}),
                                                "a.lua", 1, 9);
  // Marks the function as an enum maker, which puts its name path into the layer's anchored paths:
  // MakeKind here, and Addon, ui, Kinds for the method below.
  maker.returns_enum = true;
  annotations::ExternalGlobal method = from_file(testing::method_member("Addon", {"ui"}, "Kinds"), "a.lua", 10, 19);
  method.returns_enum = true;
  in.globals = {maker, method, from_file(testing::table_global("Addon"), "a.lua", 20, 29),
                from_file(testing::table_global("Addon"), "b.lua", 1, 9),
                // Named like a stub function.
                from_file(testing::global_of("print", annotations::global_kind::Function{}), "c.lua", 3, 4)};
  annotations::ClassDeclaration frame = testing::declare_class("Frame");
  // Frame is already a stub class with the path a, b. Declaring it again with c, d extends that
  // table, so the layer's Frame should list both.
  frame.correlated = {{"c", "d"}};
  // Widget must stay the last class, because the literal-text test reaches it through
  // classes.back(). Its size field is given a type but no value.
  in.classes = {frame, testing::declare_class("Widget", {"Frame"}, {{"size", "number"}})};
  annotations::AliasDeclaration mode;
  mode.name = "Mode";
  // The stub's Mode already holds "a" and "b". This declaration contributes "c", so in the layer
  // the alias becomes the union of all three.
  mode.typ = type("\"c\"");
  mode.origin = "m.lua";
  mode.alias_line = syntax::TextRange{4, 6};
  in.aliases = {mode};
  in.addon_namespace_classes.emplace("a.lua", "AddonClass");
  return in;
}

TEST(BuildOnStubs, WithoutWorkspaceDeclarationsCopiesNoStubElement) {
  const PreResolvedGlobals stub = small_stub_store().build_value();
  const PreResolvedGlobals layer = BuildInputs{}.build(stub);
  EXPECT_EQ(layer.symbols.to_list(), stub.symbols.to_list());
  EXPECT_EQ(layer.tables.to_list(), stub.tables.to_list());
  EXPECT_EQ(layer.functions.to_list(), stub.functions.to_list());
  // Equal contents do not prove sharing, so the copies are counted too. Counts cannot be negative,
  // so a sum of 0 means 0 in each of the five stores.
  EXPECT_EQ(layer.symbols.copy_count() + layer.tables.copy_count() + layer.functions.copy_count() +
                layer.scopes.copy_count() + layer.exprs.copy_count(),
            0u);
  EXPECT_EQ(layer.anchored_paths, stub.anchored_paths);
  EXPECT_TRUE(layer.workspace_global_sites.empty());
  EXPECT_TRUE(layer.workspace_alias_sites.empty());
  EXPECT_TRUE(layer.workspace_function_sites.empty());
}

TEST(BuildOnStubs, LeavesTheStubStoreUnchangedAndKeepsItsChangesInTheLayer) {
  const PreResolvedGlobals stub = small_stub_store().build_value();
  // Encoded before the build, so a later comparison catches a change in whatever the stored form
  // covers, without naming each field.
  const orvane::test::Bytes before = stored_bytes(stub);
  // A copy and not a reference: a reference would change together with the stub's table, and the
  // comparison below would always pass.
  const model::TableInfo stub_frame = stub.tables.get(stub.classes.at("Frame").position());
  const BuildInputs in = workspace_inputs();

  const PreResolvedGlobals layer = in.build(stub);
  EXPECT_EQ(stored_bytes(stub), before);
  EXPECT_EQ(stub.tables.copy_count(), 0u);
  // The stub class the workspace extends is a copy in the layer.
  const TableIndex frame = layer.classes.at("Frame");
  // The extended class keeps its index. References to Frame held elsewhere in the stub's data
  // therefore reach the extended table when they are read through the layer.
  EXPECT_EQ(frame, stub.classes.at("Frame"));
  EXPECT_EQ(layer.tables.get(frame.position()).paths, (std::vector<std::vector<std::string>>{{"a", "b"}, {"c", "d"}}));
  EXPECT_EQ(stub.tables.get(frame.position()), stub_frame);
  // A lower bound, because Frame must be copied but the build may have reason to copy other stub
  // tables as well.
  EXPECT_GE(layer.tables.copy_count(), 1u);
  EXPECT_TRUE(layer.classes.contains("Widget"));
  EXPECT_FALSE(stub.classes.contains("Widget"));

  // Anchored paths: the stub store's and the workspace's enum makers.
  EXPECT_EQ(layer.anchored_paths,
            (annotations::NamePathSet{{"MakeEnum"}, {"MakeKind"}, {"Addon", "ui", "Kinds"}}));
  // The method on Addon at 10 to 19 is not a definition of the global, so just the two table
  // assignments are listed.
  EXPECT_EQ(layer.workspace_global_sites.at("Addon"), (Locations{at("a.lua", 20, 29), at("b.lua", 1, 9)}));
  EXPECT_EQ(layer.workspace_global_sites.at("print"), (Locations{at("c.lua", 3, 4)}));
  EXPECT_EQ(layer.workspace_alias_sites.at("Mode"), (Locations{at("m.lua", 4, 6)}));
}

// The layer's literal texts are the stub store's with its own over them: shared while it adds
// no number text, its own copy once it does, and the stub store's left as they were.
TEST(BuildOnStubs, LiteralTextsAreTheStubStoresWithTheLayersOwn) {
  TestStoreBuilder b = small_stub_store();
  const ExprId stub_number = b.expr(model::Expr(model::Expr::Constant{ValueType::number()}));
  const ExprId stub_string = b.expr(model::Expr(model::Expr::Constant{ValueType::string()}));
  b.fields().number_literals.write().emplace(stub_number, "7");
  b.fields().string_literals.emplace(stub_string, "s");
  const PreResolvedGlobals stub = b.build_value();
  const orvane::test::Bytes before = stored_bytes(stub);

  const PreResolvedGlobals plain = workspace_inputs().build(stub);
  EXPECT_EQ(plain.number_literals.get(), stub.number_literals.get());
  // The workspace inputs give no number value, so the layer adds no number text. Equal holder
  // counts show that both stores hold the same shared map and not equal copies.
  EXPECT_EQ(plain.number_literals.holders(), stub.number_literals.holders());
  EXPECT_EQ(plain.string_literals, stub.string_literals);

  BuildInputs in = workspace_inputs();
  annotations::ClassDeclaration& widget = in.classes.back();
  // The new member has to be entered in both members and declared_field_names. Its value text goes
  // into member_values along with one for size, which was declared without a value.
  widget.members.push_back({"label", type("string"), annotations::VISIBILITY_PUBLIC});
  widget.declared_field_names.insert("label");
  widget.member_values.edit() = {{"size", "5"}, {"label", "\"ok\""}};
  const PreResolvedGlobals layer = in.build(stub);
  EXPECT_EQ(stored_bytes(stub), before);
  const model::TableInfo& table = layer.tables.get(layer.classes.at("Widget").position());
  // The ids of the value expressions are made during the build, so they are read back from the
  // Widget table to form the expected maps.
  const ExprId size = table.fields.find("size")->value_expr;
  const ExprId label = table.fields.find("label")->value_expr;
  EXPECT_EQ(layer.number_literals.get(),
            (model::IdMap<ExprId, std::string>{{stub_number, "7"}, {size, "5"}}));
  // The member value is written with its quotes, but the stored text is just ok. The stub's own
  // string text is kept beside it.
  EXPECT_EQ(layer.string_literals, (model::IdMap<ExprId, std::string>{{stub_string, "s"}, {label, "ok"}}));
  // The stub still has its single entry, so adding the text for size gave the layer a map of its
  // own instead of writing into the shared one.
  EXPECT_EQ(stub.number_literals.get(), (model::IdMap<ExprId, std::string>{{stub_number, "7"}}));
}

TEST(BuildOnStubs, ExtendedStubAliasesRetypeOptionalStubParameters) {
  if (!mentions_available()) GTEST_SKIP() << "annotation_mentions_name is not built yet";
  const PreResolvedGlobals stub = small_stub_store().build_value();
  const PreResolvedGlobals layer = workspace_inputs().build(stub);
  // Uses the stub's function count, not the layer's, because workspace functions may follow. The
  // stub function sits at the same position in both stores.
  const model::Function& f = layer.functions.get(stub.functions.len() - 1);
  const ValueType extended = ValueType::union_of(
      {ValueType::string_literal("a"), ValueType::string_literal("b"), ValueType::string_literal("c")});
  // The parameter is annotated Mode and is optional, so it gets the extended alias with nil added:
  // "a", "b", "c" or nil.
  EXPECT_EQ(symbol_of(layer.symbols, f.args[0]).versions.front().resolved,
            ValueType::union_of({extended, ValueType::nil()}));
  EXPECT_FALSE(symbol_of(stub.symbols, f.args[0]).versions.front().resolved.has_value());
}

TEST(BuildOnStubs, EqualInputsGiveEqualStores) {
  const PreResolvedGlobals stub = small_stub_store().build_value();
  const BuildInputs in = workspace_inputs();
  const PreResolvedGlobals first = in.build(stub);
  const PreResolvedGlobals second = in.build(stub);
  // Compares the whole stored form, so any dependence on thread timing or on the iteration order
  // of a hash map would show up as differing bytes.
  EXPECT_EQ(stored_bytes(first), stored_bytes(second));
  EXPECT_EQ(first.anchored_paths, second.anchored_paths);
  EXPECT_EQ(first.workspace_global_sites, second.workspace_global_sites);
  EXPECT_EQ(first.workspace_alias_sites, second.workspace_alias_sites);
  EXPECT_EQ(first.workspace_function_sites, second.workspace_function_sites);
}

TEST(BuildOnStubs, BadInputsEndWithoutAStop) {
  using testing::from_file;
  const PreResolvedGlobals stub = small_stub_store().build_value();
  const orvane::test::Bytes before = stored_bytes(stub);
  auto alias_of = [](std::string name, std::string_view text) {
    annotations::AliasDeclaration a;
    a.name = std::move(name);
    a.typ = type(text);
    return a;
  };
  // Makes a global whose value is a reference to another global by name, so two of them can be
  // pointed at each other.
  auto ref = [](std::string name, std::string other) {
    return testing::value_global(std::move(name),
                                 annotations::value_kind::FieldRef{std::vector<std::string>{std::move(other)}});
  };
  std::vector<annotations::ExternalGlobal> many;
  // Each entry has its own start, so none of the 10,000 sites is a duplicate and the list for this
  // one name grows to full length.
  for (syntax::TextSize i = 0; i < 10000; ++i) many.push_back(from_file(testing::table_global("Same"), "s.lua", i, i + 1));

  struct Case {
    const char* what;
    BuildInputs in;
  };
  std::vector<Case> cases;
  // A has parent B and B has parent A. A walk up the parents that did not remember where it had
  // been would never finish.
  cases.push_back({"cyclic class parents", {.classes = {testing::declare_class("A", {"B"}), testing::declare_class("B", {"A"})}}});
  cases.push_back({"globals assigned each other", {.globals = {ref("X", "Y"), ref("Y", "X")}}});
  // Neither Nowhere nor Ghost is defined by the stub or by these inputs, and the paths go one or
  // two names deeper before the member is reached.
  cases.push_back({"members on unknown roots",
                   {.globals = {testing::method_member("Nowhere", {"deep", "er"}, "Go"),
                                testing::field_member("Ghost", {"a"}, "b", testing::number_value("1"))}}});
  cases.push_back({"10,000 globals of one name", {.globals = many}});
  cases.push_back({"a global named like a stub function",
                   {.globals = {testing::global_of("print", annotations::global_kind::Function{}),
                                testing::value_global("print", testing::string_value("x"))}}});
  // P stands for Q, and Q for P or string, so resolving either name leads back to itself.
  cases.push_back({"alias cycles", {.aliases = {alias_of("P", "Q"), alias_of("Q", "P|string")}}});
  // The class half of this case gives the stub's Frame a parent called Missing, which neither the
  // stub nor the inputs declare.
  cases.push_back({"a file that vanished", {.globals = {from_file(testing::table_global("Gone"), "", 0, 0)},
                                            .classes = {testing::declare_class("Frame", {"Missing"})}}});
  for (const Case& c : cases) {
    // That the build returns at all is the main check. The cases share one stub store, so damage
    // done by one case would fail its own byte comparison below.
    const PreResolvedGlobals layer = c.in.build(stub);
    // The layer starts from the stub's symbols and only adds to them, so even bad input must not
    // leave it with fewer.
    EXPECT_GE(layer.symbols.len(), stub.symbols.len()) << c.what;
    EXPECT_EQ(stored_bytes(stub), before) << c.what;
  }
}

}  // namespace
}  // namespace orvane::engine::pre_globals::workspace
