// The global symbols of function and value globals, the FrameXML test, declared types, and
// the step over empty and repetitive inputs.
#include "engine/pre_globals/global_symbol_passes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pre_globals/declared_type.hpp"
#include "engine/pre_globals/framexml_paths.hpp"
#include "stub_symbols.hpp"

namespace orvane::engine::pre_globals {
namespace {

using annotations::ExternalGlobal;
using core::ValueType;
using testing::add_class;
using testing::run_global_symbols;
using testing::symbol_named;
using testing::symbol_at;
using testing::global_type;
using testing::function_global;
using testing::typed;
using testing::call_of;
using testing::from_file;
using testing::value_global;
using testing::number_value;
using testing::string_value;
using testing::type;
using testing::AnnotationType;

// Runs lists of external globals through run_global_symbols and reads back the symbols, functions,
// expressions, locations and values of the store it fills. The cases start from a fresh
// StubStoreBuilder, so ids count up from zero and can be worked out from the number of records
// made. List order matters: the first global of a name normally holds it, and a later one replaces
// it or adds to it only under the conditions checked here. The FrameXML path test and the declared
// type resolver are also called directly. Even an empty list makes _G, which the other counts must
// allow for.
TEST(StubGlobalSymbols, EmptyInputMakesOnlyG) {
  StubStoreBuilder b;
  run_global_symbols(b, {});
  const model::PreResolvedGlobals& store = b.store;
  ASSERT_EQ(store.symbols.len(), 1u);
  ASSERT_EQ(store.tables.len(), 1u);
  EXPECT_EQ(store.scope0_symbols.size(), 1u);
  // The table of _G has id 0, so it is the first table made.
  EXPECT_EQ(global_type(store, "_G"), ValueType::table(TableIndex::global(0)));
  EXPECT_TRUE(store.tables.get(0).is_bare());
  EXPECT_EQ(store.functions.len(), 0u);
  EXPECT_EQ(store.exprs.len(), 0u);
  EXPECT_TRUE(store.symbol_locations.empty());
  EXPECT_FALSE(store.setmetatable_func_idx);
  EXPECT_TRUE(b.framexml_names.empty());
}

TEST(StubGlobalSymbols, FunctionGlobalsFirstWinsUnlessRedefined) {
  struct Case {
    const char* label;
    bool second_redefines;
    std::size_t functions;
    // Counts symbols in the whole store by name, whether or not the global scope still points at
    // them.
    std::size_t named_symbols;
  };
  for (const Case& c : std::vector<Case>{{"second skipped", false, 1, 1}, {"second replaces", true, 2, 2}}) {
    SCOPED_TRACE(c.label);
    ExternalGlobal first = from_file(function_global("f"), "a.lua", 1, 9);
    ExternalGlobal second = from_file(function_global("f"), "b.lua", 3, 7);
    // The flag sits on the later global: it is the newcomer that says whether it may replace what
    // is there.
    second.may_redefine = c.second_redefines;
    StubStoreBuilder b;
    run_global_symbols(b, {first, second});
    const model::PreResolvedGlobals& store = b.store;
    EXPECT_EQ(store.functions.len(), c.functions);
    std::size_t literals = 0;
    std::size_t named = 0;
    // Each function made has one literal expression. A skipped global must leave none behind, so
    // this count has to equal the function count.
    for (std::uint64_t i = 0; i < store.exprs.len(); ++i)
      literals += store.exprs.get(i).as<model::Expr::FunctionLiteral>() != nullptr;
    // The scan covers all symbols, not the scope, because a replaced symbol stays in the store
    // while the scope holds one symbol per name. With a redefinition two symbols are named "f" and
    // only the second is bound.
    for (std::uint64_t i = 0; i < store.symbols.len(); ++i) {
      const std::string* text = store.symbols.get(i).name.text();
      named += text && *text == "f";
    }
    EXPECT_EQ(literals, c.functions);
    EXPECT_EQ(named, c.named_symbols);
    // Functions are numbered in creation order, so the last is the count less one: 0 when the
    // second global is skipped, 1 when it replaces the first.
    const FunctionIndex last = FunctionIndex::global(c.functions - 1);
    EXPECT_EQ(global_type(store, "f"), ValueType::function(last));
    EXPECT_EQ(store.function_locations.get(last)->path, c.second_redefines ? "b.lua" : "a.lua");
    // Replacing a function does not drop the location of the one it replaces.
    EXPECT_TRUE(store.function_locations.get(FunctionIndex::global(0)));
  }
}

TEST(StubGlobalSymbols, FunctionGlobalRecords) {
  ExternalGlobal set = function_global("setmetatable");
  ExternalGlobal get = function_global("getmetatable");
  // Only begins with the wanted name. It has a function of its own, but setmetatable_func_idx must
  // still point at the exact match.
  ExternalGlobal near = function_global("setmetatableX");
  // Parameter and return-slot symbols come first; the global's location must follow its symbol.
  ExternalGlobal untyped = from_file(function_global("Untyped"), "api.lua", 10, 40);
  untyped.name_start = 19;
  untyped.name_end = 26;
  // Typing the first parameter does not keep the function out of untyped_param_functions; the
  // other parameter is enough to put it there.
  untyped.params = {{"a", type("number"), false, {}}, {"b", AnnotationType::simple(""), false, {}}};
  untyped.edit_rare().types = {type("string")};
  untyped.some_return_has_value = true;
  untyped.flavors = annotations::FlavorByte(0x85);
  ExternalGlobal vararg = from_file(function_global("Vararg"), "api.lua");
  // A lone "..." does not put its function among untyped_param_functions.
  vararg.params = {{"...", AnnotationType::simple(""), false, {}}};
  // Has a parameter and the return flag but no file, and ends up in neither marked_functions nor
  // untyped_param_functions, nor with a symbol location.
  ExternalGlobal pathless = function_global("Pathless");
  pathless.params = {{"x", AnnotationType::simple(""), false, {}}};
  pathless.some_return_has_value = true;

  StubStoreBuilder b;
  run_global_symbols(b, {set, get, near, untyped, vararg, pathless});
  const model::PreResolvedGlobals& store = b.store;
  // Dereferences both lookups unchecked, so it may be used only for names bound to a known
  // function.
  auto function_of = [&](std::string_view name) { return *global_type(store, name)->function_index(); };
  EXPECT_EQ(store.setmetatable_func_idx, function_of("setmetatable"));
  EXPECT_EQ(store.getmetatable_func_idx, function_of("getmetatable"));
  EXPECT_EQ(store.marked_functions, (model::IdSet<FunctionIndex>{function_of("Untyped")}));
  EXPECT_EQ(store.untyped_param_functions, (model::IdSet<FunctionIndex>{function_of("Untyped")}));

  const SymbolIndex symbol = *symbol_named(store, "Untyped");
  const core::ExternalLocation* location = store.symbol_locations.get(symbol);
  ASSERT_TRUE(location);
  EXPECT_EQ(location->path, "api.lua");
  EXPECT_EQ(location->start, 10u);
  EXPECT_EQ(location->end, 40u);
  EXPECT_EQ(location->name_start, 19u);
  EXPECT_EQ(location->name_end, 26u);
  // The function and its symbol carry the same location, name range included.
  EXPECT_EQ(*store.function_locations.get(function_of("Untyped")), *location);
  EXPECT_FALSE(store.symbol_locations.get(*symbol_named(store, "Pathless")));
  // The flavors byte arrives in flag_b. This global sets no flavor_guard, which is what flag_a
  // holds, so flag_a stays 0.
  EXPECT_EQ(symbol_at(store, symbol).flag_b, 0x85);
  EXPECT_EQ(symbol_at(store, symbol).flag_a, 0);
}

TEST(StubGlobalSymbols, ValueGlobals) {
  ExternalGlobal fn = function_global("Shared");
  // Comes after a function of the same name. The name keeps its function type, and the value only
  // adds its number and string to the symbol already there.
  ExternalGlobal supplies = value_global("Shared", number_value("7"));
  supplies.edit_rare().number_value = "7";
  supplies.edit_rare().string_value = "seven";
  ExternalGlobal text = from_file(value_global("Text", string_value("\"hi\"")), "v.lua", 2, 8);
  text.edit_rare().string_value = "hi";
  text.name_start = 2;
  text.name_end = 6;
  ExternalGlobal count = value_global("Count", number_value("3"));
  count.edit_rare().number_value = "3";
  count.flavor_guard = annotations::FlavorByte(0x02);
  count.flavors = annotations::FlavorByte(0x40);
  ExternalGlobal flag = value_global("Flag", annotations::value_kind::Boolean{});
  ExternalGlobal none = value_global("None", annotations::value_kind::Nil{});
  ExternalGlobal called = from_file(value_global("Called", call_of({"Make"})), "c.lua", 5, 9);
  // Only this global is marked as created by a call, and it is the only one to get a
  // value_global_sites entry; Text has a file too but gets none.
  called.call_created = true;
  // The declared type wins over the literal: the value is a string, the result is number.
  ExternalGlobal declared = typed(value_global("Declared", string_value("\"x\"")), "number");
  // A declared type that does not resolve leaves the symbol without a type; it does not fall back
  // to the string literal.
  ExternalGlobal unknown = typed(value_global("Unknown", string_value("\"x\"")), "NoSuchType");
  ExternalGlobal cls = value_global("Cls", annotations::value_kind::Table{});
  // A second Text of another kind. The type stays string, and its "other" must not displace the
  // "hi" already stored.
  ExternalGlobal twice = value_global("Text", number_value("9"));
  twice.edit_rare().number_value = "9";
  twice.edit_rare().string_value = "other";

  StubStoreBuilder b;
  // Has to be filled before the run: a name registered here as a class global gets no symbol from
  // the value pass.
  b.class_globals.insert("Cls");
  run_global_symbols(b, {fn, supplies, text, count, flag, none, called, declared, unknown, cls, twice});
  const model::PreResolvedGlobals& store = b.store;

  const SymbolIndex shared = *symbol_named(store, "Shared");
  EXPECT_EQ(global_type(store, "Shared")->kind(), core::TypeKind::Function);
  EXPECT_EQ(store.number_values.at(shared), "7");
  EXPECT_EQ(store.string_values.at(shared), "seven");
  EXPECT_FALSE(symbol_named(store, "Cls"));

  struct Expected {
    const char* name;
    std::optional<ValueType> type;
  };
  // Literal values give the type of their kind. Called has none, since the result of a call is not
  // known at this step.
  for (const Expected& e : std::vector<Expected>{{"Text", ValueType::string()},
                                                 {"Count", ValueType::number()},
                                                 {"Flag", ValueType::boolean()},
                                                 {"None", ValueType::nil()},
                                                 {"Called", std::nullopt},
                                                 {"Declared", ValueType::number()},
                                                 {"Unknown", std::nullopt}}) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(global_type(store, e.name), e.type);
  }

  const SymbolIndex text_symbol = *symbol_named(store, "Text");
  EXPECT_EQ(store.string_values.at(text_symbol), "hi");
  // The second Text only fills the number its symbol lacked.
  EXPECT_EQ(store.number_values.at(text_symbol), "9");
  // The range is still that of the first Text; the second has no file and leaves it alone.
  EXPECT_EQ(store.symbol_locations.get(text_symbol)->name_end, 6u);
  // The two flavor bytes must not be swapped: the guard goes to flag_a and the flavors to flag_b.
  EXPECT_EQ(symbol_at(store, *symbol_named(store, "Count")).flag_a, 0x02);
  EXPECT_EQ(symbol_at(store, *symbol_named(store, "Count")).flag_b, 0x40);
  const model::ValueGlobalSite& site = store.value_global_sites.at(*symbol_named(store, "Called"));
  EXPECT_EQ(site.path, "c.lua");
  EXPECT_EQ(site.start, 5u);
  EXPECT_EQ(site.name, "Called");
  EXPECT_TRUE(site.is_global);
  EXPECT_EQ(store.value_global_sites.size(), 1u);
}

TEST(StubGlobalSymbols, FramexmlStubPaths) {
  struct Case {
    std::optional<std::string> path;
    bool framexml;
  };
  // Either separator is accepted, even mixed within one path. Letter case counts, and both
  // directory names must be whole components: a separator has to stand before Annotations and
  // after FrameXML, so FrameXMLExtra and a path that ends at FrameXML fail.
  for (const Case& c : std::vector<Case>{{"/stubs/Annotations/FrameXML/Blizzard.lua", true},
                                         {"C:\\stubs\\Annotations\\FrameXML\\Blizzard.lua", true},
                                         {"/stubs/Annotations\\FrameXML/x.lua", true},
                                         {"/stubs/annotations/framexml/x.lua", false},
                                         {"/stubs/Annotations/FrameXML", false},
                                         {"Annotations/FrameXML/x.lua", false},
                                         {"/stubs/Annotations/FrameXMLExtra/x.lua", false},
                                         {"", false},
                                         {std::nullopt, false}}) {
    SCOPED_TRACE(c.path.value_or("(none)"));
    std::optional<std::filesystem::path> path;
    // A case without a path has to reach the function as an empty optional, not as an empty path.
    if (c.path) path = *c.path;
    EXPECT_EQ(is_framexml_stub_path(path), c.framexml);
  }

  ExternalGlobal frame_fn = from_file(function_global("FrameFn"), "/s/Annotations/FrameXML/a.lua");
  ExternalGlobal frame_value = from_file(value_global("FrameValue", number_value("1")), "/s/Annotations/FrameXML/b.lua");
  // Lies under Annotations but in another directory, so its name must stay out of framexml_names.
  ExternalGlobal plain = from_file(function_global("Plain"), "/s/Annotations/Core/a.lua");
  StubStoreBuilder b;
  run_global_symbols(b, {frame_fn, frame_value, plain});
  EXPECT_EQ(b.framexml_names, (model::StringSet{"FrameFn", "FrameValue"}));
  // The step keeps them in the global scope; only the finished store moves them.
  EXPECT_TRUE(symbol_named(b.store, "FrameFn"));
}

TEST(StubGlobalSymbols, DeclaredTypesResolveAgainstTheStore) {
  StubStoreBuilder b;
  // The class has to be in the store first, because declared names are looked up there.
  const TableIndex widget = add_class(b, "Widget");
  EXPECT_EQ(resolve_declared_type(b.store, type("Widget")), ValueType::table(widget));
  EXPECT_EQ(resolve_declared_type(b.store, type("number")), ValueType::number());
  // An unknown name gives no type, and no class is made for it.
  EXPECT_FALSE(resolve_declared_type(b.store, type("Missing")));
  // A table shape becomes a table of the store.
  const std::uint64_t tables = b.store.tables.len();
  std::optional<ValueType> shape = resolve_declared_type(b.store, type("{ a: number }"));
  ASSERT_TRUE(shape);
  EXPECT_EQ(b.store.tables.len(), tables + 1);
}

TEST(StubGlobalSymbols, TenThousandGlobalsOfOneName) {
  constexpr std::size_t count = 10000;
  struct Case {
    const char* label;
    bool function;
    bool redefine;
    std::size_t symbols;  // symbols named "dup"
  };
  for (const Case& c : std::vector<Case>{
           {"functions", true, false, 1}, {"redefined functions", true, true, count}, {"values", false, false, 1}}) {
    SCOPED_TRACE(c.label);
    std::vector<ExternalGlobal> globals;
    globals.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      // Values carry their index as the literal, so the number kept at the end tells which of them
      // supplied it.
      ExternalGlobal g = c.function ? function_global("dup") : value_global("dup", number_value(std::to_string(i)));
      g.edit_rare().number_value = std::to_string(i);
      // Every copy gets the flag, the first included, so in the redefined case each of the 10000
      // makes its own function and symbol.
      g.may_redefine = c.redefine;
      globals.push_back(std::move(g));
    }
    StubStoreBuilder b;
    run_global_symbols(b, globals);
    // Counts in the store, where replaced symbols remain; the scope check below shows that only
    // one of them is bound.
    std::size_t named = 0;
    for (std::uint64_t i = 0; i < b.store.symbols.len(); ++i) {
      const std::string* text = b.store.symbols.get(i).name.text();
      named += text && *text == "dup";
    }
    EXPECT_EQ(named, c.symbols);
    EXPECT_EQ(b.store.scope0_symbols.size(), 2u);  // dup and _G
    const SymbolIndex bound = *symbol_named(b.store, "dup");
    if (c.function) {
      // The bound symbol is the last function made.
      EXPECT_EQ(*global_type(b.store, "dup")->function_index(), FunctionIndex::global(c.symbols - 1));
    } else {
      // A value keeps the first number it was given.
      EXPECT_EQ(b.store.number_values.at(bound), "0");
    }
  }
}

}  // namespace
}  // namespace orvane::engine::pre_globals
