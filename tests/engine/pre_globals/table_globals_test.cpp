// The symbols of table, class and alias globals, globals typed by a call or a reference, the
// deferred table types and `_G`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pre_globals/global_symbol_passes.hpp"
#include "stub_symbols.hpp"

namespace orvane::engine::pre_globals {
namespace {

using annotations::ExternalGlobal;
using core::ValueType;
using testing::add_class;
using testing::add_global_table;
using testing::add_constant_field;
using testing::run_global_symbols;
using testing::symbol_named;
using testing::global_type;
using testing::field_of;
using testing::function_global;
using testing::typed;
using testing::call_of;
using testing::reference_to;
using testing::from_file;
using testing::value_global;
using testing::number_value;
using testing::field_member;
using testing::global_of;
using testing::type;

// Builds a location with a fixed length of four: a start of 3 gives an end of 7. Fields not set
// here keep their defaults, which matters because the tests compare whole locations.
core::ExternalLocation table_global_location(std::string path, syntax::TextSize start) {
  core::ExternalLocation l;
  l.path = std::move(path);
  l.start = start;
  l.end = start + 4;
  return l;
}

// Four tables show how a global's own fields and its declared class combine: no declared class,
// fields the class already has, a field it lacks, and a field that arrives late.
TEST(TableGlobals, TableGlobalsJoinTheirDeclaredType) {
  StubStoreBuilder b;
  const TableIndex widget = add_class(b, "Widget");
  add_constant_field(b, widget, "a", ValueType::number(), ValueType::number());
  const TableIndex plain = add_global_table(b, "Plain");
  const TableIndex covered = add_global_table(b, "Covered");
  // `Widget` already has `a`, so this table adds nothing and the class alone is enough as the
  // type. `Extra` has `b`, which the class lacks, so its own table must stay part of the type.
  add_constant_field(b, covered, "a", ValueType::number());
  const TableIndex extra = add_global_table(b, "Extra");
  add_constant_field(b, extra, "b", ValueType::number());
  const TableIndex later = add_global_table(b, "Later");
  // `Plain` is left out on purpose and so keeps its own table as its type.
  for (const char* name : {"Covered", "Extra", "Later"}) b.global_declared_types.emplace(name, ValueType::table(widget));
  b.global_locations.emplace("Plain", table_global_location("p.lua", 3));
  // A member written after the symbols exist: the deferred type sees it.
  const std::vector<ExternalGlobal> globals = {field_member("Later", {}, "late", number_value("1"))};
  run_global_symbols(b, globals);
  const model::PreResolvedGlobals& store = b.store;

  EXPECT_EQ(global_type(store, "Plain"), ValueType::table(plain));
  EXPECT_EQ(*store.symbol_locations.get(*symbol_named(store, "Plain")), table_global_location("p.lua", 3));
  EXPECT_EQ(global_type(store, "Covered"), ValueType::table(widget));
  EXPECT_EQ(global_type(store, "Extra"),
            ValueType::intersection({ValueType::table(widget), ValueType::table(extra)}));
  // Confirms that the late member went into the existing table. Without this, the intersection
  // checked next would say nothing about timing.
  ASSERT_TRUE(field_of(store, later, "late"));
  // The table had no fields when it was set up, so a type settled at that point would have been
  // `Widget` alone, as for `Covered`. The intersection shows that the choice waited for the member
  // writes.
  EXPECT_EQ(global_type(store, "Later"),
            ValueType::intersection({ValueType::table(widget), ValueType::table(later)}));
}

TEST(TableGlobals, SymbolIdsFollowTheOrderTheTablesWereMade) {
  // Equal inputs give equal ids whatever the hash maps hold.
  StubStoreBuilder b;
  // One table gets two class names, registered with Zeta first. The table's position cannot order
  // them, so the names have to.
  const TableIndex shared = add_class(b, "Zeta");
  b.store.classes.emplace("Alpha", shared);
  add_class(b, "Beta");
  // A class without a call signature gets a symbol only when its name is in this set, so all three
  // names are needed for the order to be visible.
  for (const char* name : {"Zeta", "Alpha", "Beta"}) b.class_globals.insert(name);
  add_global_table(b, "Second");
  // The same tie for plain globals: First and Second share a table, and the name decides between
  // them.
  b.global_tables.emplace("First", b.global_tables.at("Second"));
  add_global_table(b, "Third");
  run_global_symbols(b, {});
  std::vector<std::string> order;
  for (std::uint64_t i = 0; i < b.store.symbols.len(); ++i) order.push_back(*b.store.symbols.get(i).name.text());
  // Global tables come before classes although the class tables were made earlier. Within a group,
  // the table's position comes first and the name breaks ties: Alpha and Zeta share the older
  // table, so both precede Beta. `_G` comes last.
  EXPECT_EQ(order, (std::vector<std::string>{"First", "Second", "Third", "Alpha", "Zeta", "Beta", "_G"}));
}

// A class gets a symbol for one of two reasons, a call signature or a name listed as a class
// global. The cases cover each reason, neither of them, and a name that is already in use.
TEST(TableGlobals, ClassSymbols) {
  StubStoreBuilder b;
  model::TableInfo callable;
  callable.call_signature = FunctionIndex::global(0);
  const TableIndex called = add_class(b, "Called", callable);
  const TableIndex named = add_class(b, "Named");
  // Has neither a call signature nor an entry in the set, so it stays a type with no global value.
  add_class(b, "Unnamed");
  add_class(b, "Taken", callable);
  b.class_globals.insert("Named");
  b.global_locations.emplace("Named", table_global_location("n.lua", 9));
  // A function global with the name of a callable class. The function must keep the symbol.
  run_global_symbols(b, {function_global("Taken")});
  const model::PreResolvedGlobals& store = b.store;
  EXPECT_EQ(global_type(store, "Called"), ValueType::table(called));
  // The symbol exists but no location was registered for the name, so the lookup gives nothing. A
  // missing location does not stop the symbol from being made.
  EXPECT_FALSE(store.symbol_locations.get(*symbol_named(store, "Called")));
  EXPECT_EQ(global_type(store, "Named"), ValueType::table(named));
  EXPECT_EQ(store.symbol_locations.get(*symbol_named(store, "Named"))->path, "n.lua");
  EXPECT_FALSE(symbol_named(store, "Unnamed"));
  EXPECT_EQ(global_type(store, "Taken")->kind(), core::TypeKind::Function);
}

TEST(TableGlobals, FieldAliasesTakeFunctionLiterals) {
  StubStoreBuilder b;
  const TableIndex lib = add_global_table(b, "Lib");
  model::Function fn;
  // `push` returns a position, which has to be wrapped as a global index before a function literal
  // can refer to it.
  const FunctionIndex run = FunctionIndex::global(b.store.functions.push(fn));
  model::FieldInfo run_field;
  run_field.value_expr = push_expr(b.store.exprs, model::Expr(model::Expr::FunctionLiteral{run}));
  table_mut(b.store.tables, lib).fields.insert_or_assign("Run", run_field);
  // A field that holds no function literal. An alias to it produces no symbol, just as an alias to
  // an unknown owner does.
  add_constant_field(b, lib, "Size", ValueType::number());
  const TableIndex cls = add_class(b, "Cls");
  // Uses the same field record, so an alias through a class and one through a global table must
  // end at the same function.
  table_mut(b.store.tables, cls).fields.insert_or_assign("Run", run_field);

  // Aliases get a file range and a separate name range. The name range of 21 to 25 is there to
  // show that it is not carried into the symbol's location.
  auto alias = [](std::string name, std::string owner, std::string field) {
    ExternalGlobal g = from_file(global_of(std::move(name), annotations::global_kind::Alias{std::move(owner), std::move(field)}),
                                 "/x/Annotations/FrameXML/a.lua", 20, 30);
    g.name_start = 21;
    g.name_end = 25;
    return g;
  };
  // Two names that exist before their aliases, one typed any and the other number. The callee is
  // unknown, so each type comes from its annotation alone.
  ExternalGlobal any_value = typed(value_global("WasAny", call_of({"Nothing"})), "any");
  ExternalGlobal number_value_global = typed(value_global("WasNumber", call_of({"Nothing"})), "number");
  // The value globals come first in the list, so the aliases with the same names meet an existing
  // type.
  run_global_symbols(b, {any_value, number_value_global, alias("RunIt", "Lib", "Run"), alias("SizeIt", "Lib", "Size"),
                         alias("ClsRun", "Cls", "Run"), alias("Missing", "Nowhere", "Run"),
                         alias("WasAny", "Lib", "Run"), alias("WasNumber", "Lib", "Run")});
  const model::PreResolvedGlobals& store = b.store;
  EXPECT_EQ(global_type(store, "RunIt"), ValueType::function(run));
  EXPECT_EQ(global_type(store, "ClsRun"), ValueType::function(run));
  // An existing any gives way to the aliased function, while a definite type such as number stays.
  EXPECT_EQ(global_type(store, "WasAny"), ValueType::function(run));
  EXPECT_EQ(global_type(store, "WasNumber"), ValueType::number());
  EXPECT_FALSE(symbol_named(store, "SizeIt"));
  EXPECT_FALSE(symbol_named(store, "Missing"));
  const core::ExternalLocation& location = *store.symbol_locations.get(*symbol_named(store, "RunIt"));
  // The range of the whole alias is kept, but both ends of the name range are zero.
  EXPECT_EQ(location.start, 20u);
  EXPECT_EQ(location.name_start, 0u);
  EXPECT_EQ(location.name_end, 0u);
  // Lists the names that took their function from an alias in the FrameXML folder. `WasNumber` has
  // the same path but kept its old type, so it is absent, as are the two aliases that gave no
  // symbol.
  EXPECT_EQ(b.framexml_names, (model::StringSet{"RunIt", "ClsRun", "WasAny"}));
}

TEST(TableGlobals, CallAndReferenceValues) {
  StubStoreBuilder b;
  const TableIndex widget = add_class(b, "Widget");
  add_class(b, "Other");
  // `Other` is both a class global and a global made by a call, which puts the class's own type in
  // competition with the call's result.
  b.class_globals.insert("Other");
  const TableIndex lib = add_global_table(b, "Lib");
  add_constant_field(b, lib, "count", ValueType::number(), ValueType::number());

  ExternalGlobal make = typed(function_global("MakeWidget"), "Widget");
  ExternalGlobal bare = function_global("Bare");
  // The declared return is the function's own type parameter, so a call without further
  // information has no concrete type to give.
  ExternalGlobal generic = typed(function_global("Generic"), "T");
  generic.edit_rare().generics = {{"T", std::nullopt}};
  ExternalGlobal kept = value_global("Kept", call_of({"MakeWidget"}));
  kept.source_path = "k.lua";
  // Apart from its name and source path, this mark is what separates `Kept` from `Made`, whose
  // call is the same. `Kept` must not take the callee's type.
  kept.call_created = true;
  const std::vector<ExternalGlobal> globals = {
      make, bare, generic,
      value_global("Made", call_of({"MakeWidget"})),
      typed(value_global("Typed", call_of({"MakeWidget"})), "number"),
      value_global("Other", call_of({"MakeWidget"})),
      value_global("FromBare", call_of({"Bare"})),
      value_global("FromGeneric", call_of({"Generic"})),
      kept,
      value_global("Counted", reference_to({"Lib", "count"})),
      value_global("Unresolved", reference_to({"Lib", "missing"})),
  };
  run_global_symbols(b, globals);
  const model::PreResolvedGlobals& store = b.store;
  // An empty `type` means that the global ends up with no type, which is a result to be checked
  // and not a skipped row.
  struct Expected {
    const char* name;
    std::optional<ValueType> type;
  };
  // A declared type beats the call, so `Typed` stays a number. A call to `MakeWidget` gives its
  // return class even where a class has the name, as for `Other`. A reference takes the type of
  // the field it reaches, and one to a missing field gives none.
  for (const Expected& e : std::vector<Expected>{{"Made", ValueType::table(widget)},
                                                 {"Typed", ValueType::number()},
                                                 {"Other", ValueType::table(widget)},
                                                 {"FromBare", std::nullopt},
                                                 {"FromGeneric", std::nullopt},
                                                 {"Kept", std::nullopt},
                                                 {"Counted", ValueType::number()},
                                                 {"Unresolved", std::nullopt}}) {
    // Adds the global's name to a failure message, since all rows share a single comparison.
    SCOPED_TRACE(e.name);
    EXPECT_EQ(global_type(store, e.name), e.type);
  }
  // The generic callee's declared return stays a type variable, which no global takes.
  const FunctionIndex generic_fn = *global_type(store, "Generic")->function_index();
  EXPECT_TRUE(store.functions.get(generic_fn.position()).return_annotations.at(0).contains_type_variable());
}

TEST(TableGlobals, GlobalTableSymbol) {
  {
    StubStoreBuilder b;
    // A `_G` that the input defines itself is left as it is. No table is made for it, so the table
    // count stays at zero.
    run_global_symbols(b, {value_global("_G", number_value("1"))});
    EXPECT_EQ(global_type(b.store, "_G"), ValueType::number());
    EXPECT_EQ(b.store.tables.len(), 0u);
  }
  {
    StubStoreBuilder b;
    add_global_table(b, "T");
    run_global_symbols(b, {function_global("f")});
    const SymbolIndex g = *symbol_named(b.store, "_G");
    // Symbol and table are both appended at the end, after the globals and functions, so adding
    // `_G` does not shift the ids of the others.
    EXPECT_EQ(g.position(), b.store.symbols.len() - 1);
    const TableIndex table = *global_type(b.store, "_G")->table_index();
    EXPECT_EQ(table.position(), b.store.tables.len() - 1);
    // The table carries no content of its own, although the store has other globals by then; they
    // are not copied into it as fields.
    EXPECT_TRUE(b.store.tables.get(table.position()).is_bare());
  }
}

}  // namespace
}  // namespace orvane::engine::pre_globals
