// Facts shown beside a symbol: its narrowed type at an offset, parameter descriptions and
// annotations, file-level name types and class-shaped returns; hand-built analyses for
// each rule, and a few Lua snippets through the real pipeline.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/type_builders.hpp"
#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/queries/symbol_facts.hpp"
#include "engine/analysis/resolve_call/return_fixture.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using namespace core::test;
using annotations::AnnotationType;
using annotations::parse_annotation_type;
using core::ValueType;
using testing::ContextBuilder;
using testing::FactWriter;
using testing::return_slot;
using testing::sym;
using testing::TestStoreBuilder;

// Types are compared by their debug text, so a failing check prints both in readable form. It
// takes the optional itself, which lets "no narrowing" be compared the same way.
std::string D(const std::optional<ValueType>& t) { return core::to_debug_string(t); }

// ---- narrowed_type_at on hand-built facts

// The root scope covers [0, 100); a branch scope inside it covers [10, 30).
struct NarrowCase {
  // One rule of narrowed_type_at: the callback writes facts about the symbol, usually into the
  // branch scope, and the query runs at the given offset. An expected value of nullopt means the
  // query reports no narrowing, which differs from reporting the declared type.
  const char* what;
  ValueType declared;
  std::function<void(FactWriter&, ScopeIndex branch, SymbolIndex s)> facts;
  TextSize offset;
  std::optional<ValueType> expected;
};

TEST(NarrowedTypeAt, Cases) {
  const auto none = [](FactWriter&, ScopeIndex, SymbolIndex) {};
  // Most queries use offset 15, inside the branch's [10, 30); 50 lies in the root scope only and
  // 200 in neither. A flag that would remove every member, like truthy on nil | false, gives no
  // narrowing instead of an empty type, and so does excluding the whole declared type. A plain
  // type fact, by contrast, does answer, with the declared type: string stays string although the
  // fact says number.
  const std::vector<NarrowCase> cases = {
      {"no fact", U({Str(), Nil()}), none, 15, std::nullopt},
      {"truthy drops nil", U({Str(), Nil()}),
       [](FactWriter& f, ScopeIndex b, SymbolIndex s) { f.truthy(b, sym(s)); }, 15, Str()},
      {"truthy drops nil and the literal false", U({Str(), False(), Nil()}),
       [](FactWriter& f, ScopeIndex b, SymbolIndex s) { f.truthy(b, sym(s)); }, 15, Str()},
      {"truthy keeps true and several members form a union", U({Str(), Num(), True(), Nil()}),
       [](FactWriter& f, ScopeIndex b, SymbolIndex s) { f.truthy(b, sym(s)); }, 15, Join({Str(), Num(), True()})},
      {"truthy on a non-union leaves no narrowing", Str(),
       [](FactWriter& f, ScopeIndex b, SymbolIndex s) { f.truthy(b, sym(s)); }, 15, std::nullopt},
      {"truthy on a union of nil alone leaves no narrowing", U({Nil(), False()}),
       [](FactWriter& f, ScopeIndex b, SymbolIndex s) { f.truthy(b, sym(s)); }, 15, std::nullopt},
      {"non-nil keeps false", U({Str(), False(), Nil()}),
       [](FactWriter& f, ScopeIndex b, SymbolIndex s) { f.non_nil(b, sym(s)); }, 15, Join({Str(), False()})},
      {"falsy: the falsy part", U({Str(), Bool(), Nil()}),
       [](FactWriter& f, ScopeIndex b, SymbolIndex s) { f.falsy(b, s); }, 15, Join({False(), Nil()})},
      {"falsy that changes nothing leaves no narrowing", Nil(),
       [](FactWriter& f, ScopeIndex b, SymbolIndex s) { f.falsy(b, s); }, 15, std::nullopt},
      {"falsy of a secret keeps the wrapper", Sec(Bool()),
       [](FactWriter& f, ScopeIndex b, SymbolIndex s) { f.falsy(b, s); }, 15, Sec(False())},
      {"narrowed-type fact", U({Str(), Num()}),
       [](FactWriter& f, ScopeIndex b, SymbolIndex s) { f.narrowed(b, sym(s), Num()); }, 15, Num()},
      {"narrowed-type fact is the base of the flag facts", Any(),
       [](FactWriter& f, ScopeIndex b, SymbolIndex s) {
         // The declared any is no union, so non-nil alone would find nothing to drop. The fact
         // supplies number | nil as the base, and removing nil from that leaves number.
         f.narrowed(b, sym(s), U({Num(), Nil()}));
         f.non_nil(b, sym(s));
       },
       15, Num()},
      {"the narrowed type stands when a flag finds no union", Any(),
       [](FactWriter& f, ScopeIndex b, SymbolIndex s) {
         // Number has no members to drop, so the flag has no effect. The result is still number,
         // not nullopt, because the narrowed-type fact is a narrowing in its own right.
         f.narrowed(b, sym(s), Num());
         f.truthy(b, sym(s));
       },
       15, Num()},
      {"secret type fact makes the declared type secret", Str(),
       [](FactWriter& f, ScopeIndex b, SymbolIndex s) { f.type_fact(b, s, Sec(Str())); }, 15, Sec(Str())},
      {"plain type fact leaves the declared type", Str(),
       [](FactWriter& f, ScopeIndex b, SymbolIndex s) { f.type_fact(b, s, Num()); }, 15, Str()},
      {"narrowed-type fact wins over a type fact", Str(),
       [](FactWriter& f, ScopeIndex b, SymbolIndex s) {
         // On its own this fact would turn the declared string into a secret string, as in an
         // earlier case. With a narrowed type present the answer is the literal "a", without the
         // secret wrapper.
         f.type_fact(b, s, Sec(Str()));
         f.narrowed(b, sym(s), Lit("a"));
       },
       15, Lit("a")},
      {"excluded type", U({Str(), Num()}),
       [](FactWriter& f, ScopeIndex b, SymbolIndex s) { f.excluded(b, sym(s), Num()); }, 15, Str()},
      {"excluding the whole declared type leaves no narrowing", Str(),
       [](FactWriter& f, ScopeIndex b, SymbolIndex s) { f.excluded(b, sym(s), Str()); }, 15, std::nullopt},
      {"facts of the branch do not hold outside it", U({Str(), Nil()}),
       [](FactWriter& f, ScopeIndex b, SymbolIndex s) { f.truthy(b, sym(s)); }, 50, std::nullopt},
      {"outside every scope range", U({Str(), Nil()}),
       [](FactWriter& f, ScopeIndex b, SymbolIndex s) { f.truthy(b, sym(s)); }, 200, std::nullopt},
      {"a fact that starts after the offset", U({Str(), Nil()}),
       [](FactWriter& f, ScopeIndex b, SymbolIndex s) { f.truthy(b, sym(s), 20); }, 15, std::nullopt},
      {"a fact that started before the offset", U({Str(), Nil()}),
       [](FactWriter& f, ScopeIndex b, SymbolIndex s) { f.truthy(b, sym(s), 12); }, 15, Str()},
      {"a reassignment since the facts voids them", U({Str(), Nil()}),
       [](FactWriter& f, ScopeIndex b, SymbolIndex s) {
         f.truthy(b, sym(s));
         f.narrowed(b, sym(s), Str());
         // Offset 12 falls between the start of the facts and the query at 15, so both the flag
         // and the narrowed type describe a value the symbol no longer has.
         f.reassigned(b, s, 12);
       },
       15, std::nullopt},
      {"a reassignment after the offset does not", U({Str(), Nil()}),
       [](FactWriter& f, ScopeIndex b, SymbolIndex s) {
         f.truthy(b, sym(s));
         // Offset 20 is after the query at 15, so at that point the symbol still has the value the
         // facts were written for.
         f.reassigned(b, s, 20);
       },
       15, Str()},
  };
  for (const NarrowCase& c : cases) {
    // A new context for each case keeps the facts of one from leaking into the next.
    ContextBuilder b;
    // The root gets an explicit end at 100, which is what puts offset 200 outside every scope
    // range.
    b.range(b.root(), 0, 100);
    const ScopeIndex branch = b.scope(b.root(), 10, 30);
    // The symbol belongs to the root while the facts go to the branch, so the same symbol can be
    // queried inside and outside the narrowed region.
    const SymbolIndex s = b.local("s", b.root());
    FactWriter writer = b.facts();
    // The scope and the symbol have to exist by now, since the callback receives their indices.
    c.facts(writer, branch, s);
    EXPECT_EQ(D(narrowed_type_at(b.ctx(), c.declared, s, c.offset)), D(c.expected)) << c.what;
  }
}

TEST(NarrowedTypeAt, TheLaterOfEquallyNarrowRangesHoldsTheOffset) {
  ContextBuilder b;
  // Both scopes cover [10, 30), so width can't decide which one holds offset 15. They are given
  // different types to show which was picked.
  const ScopeIndex first = b.scope(b.root(), 10, 30);
  const ScopeIndex second = b.scope(b.root(), 10, 30);
  const SymbolIndex s = b.local("s", b.root());
  b.facts().narrowed(first, sym(s), Num());
  b.facts().narrowed(second, sym(s), Str());
  // The declared type is any, so the string can only come from the second scope's fact; picking
  // the first scope would give number.
  EXPECT_EQ(D(narrowed_type_at(b.ctx(), Any(), s, 15)), D(Str()));
}

// ---- parameter facts

// f(a, b, self-less c) with a description and an annotation on some of them, and a
// local that is no parameter.
struct ParamFixture {
  // Declared first, so the builder and its store exist before the constructor body adds symbols
  // and functions to it. The parameter b is called b_param because this member has the short name.
  ContextBuilder b;
  SymbolIndex a, b_param, c, plain, generic;
  FunctionIndex g;

  ParamFixture() : b(make_store()) {
    a = b.local("a", b.root());
    b_param = b.local("b", b.root());
    c = b.local("c", b.root());
    plain = b.local("plain", b.root());
    generic = b.local("item", b.root());
    Function f;
    f.args = {a, b_param, c};
    // Deliberately shorter than the three arguments: a has a text, b at index 1 has an empty
    // entry, and c at index 2 lies past the end of the list.
    f.param_descriptions = {std::string("the first"), std::nullopt};
    // The same layout for annotations: a is an optional string, b has an entry with an empty name,
    // and c has no entry.
    f.param_annotations = {AnnotationType::optional_of(AnnotationType::simple("string")), AnnotationType::simple("")};
    b.function(f);
    Function gen;
    gen.args = {generic};
    gen.generics = {model::GenericParam{"T", std::nullopt}};
    gen.param_annotations = {parse_annotation_type("T|nil")};
    g = b.function(gen);
  }
  // Static because the constructor calls it to initialise b, and because a test below needs the
  // store without the fixture.
  static StoreRef make_store() {
    TestStoreBuilder store;
    // Widget is in the store so that annotations naming it refer to a known class.
    store.class_table("Widget");
    return store.build();
  }
};

TEST(ParamDescription, Cases) {
  ParamFixture f;
  EXPECT_EQ(param_description(f.b.ctx(), f.a), "the first");
  // An index with an empty entry, one past the list, a local, a store symbol.
  EXPECT_EQ(param_description(f.b.ctx(), f.b_param), std::nullopt);
  // Argument index 2 against a list of two entries: the lookup has to check the list's length, not
  // just the argument's position.
  EXPECT_EQ(param_description(f.b.ctx(), f.c), std::nullopt);
  // This local is in no function's argument list, so there is no position to look up.
  EXPECT_EQ(param_description(f.b.ctx(), f.plain), std::nullopt);
  EXPECT_EQ(param_description(f.b.ctx(), SymbolIndex::global(0)), std::nullopt);
}

TEST(ParamAnnotationOfSymbol, Cases) {
  ParamFixture f;
  const AnnotationType* a = param_annotation_of_symbol(f.b.ctx(), f.a);
  // Fatal, because the pointer is dereferenced next.
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->to_text(), "string?");
  // An empty-name entry and a missing entry are no annotation.
  EXPECT_EQ(param_annotation_of_symbol(f.b.ctx(), f.b_param), nullptr);
  EXPECT_EQ(param_annotation_of_symbol(f.b.ctx(), f.c), nullptr);
  EXPECT_EQ(param_annotation_of_symbol(f.b.ctx(), f.plain), nullptr);
}

TEST(ParamAnnotationTextOfSymbol, Cases) {
  struct Case {
    const char* annotation;
    std::optional<std::string> text;
  };
  // Nil is dropped from the top level of a union, so nil|number|Widget reads "number | Widget",
  // but nil alone stays, as nothing else would be left. The optional return inside a function type
  // is untouched. One unknown name voids the text, even beside nil.
  const std::vector<Case> cases = {
      {"string|nil", "string"},
      {"string?", "string"},
      {"nil|number|Widget", "number | Widget"},
      {"nil", "nil"},
      {"string|number", "string | number"},
      {"Widget[]", "Widget[]"},
      {"fun(x: number): string?", "fun(x: number): string?"},
      {"Missing", std::nullopt},
      {"Missing|nil", std::nullopt},
      // The function's generic parameter is a known name.
      {"T|nil", "T"},
  };
  for (const Case& c : cases) {
    // Each case needs its own context, since the annotation is part of the function. The store
    // with Widget is used again so that only "Missing" is an unknown name.
    ContextBuilder b(ParamFixture::make_store());
    const SymbolIndex p = b.local("p", b.root());
    Function f;
    f.args = {p};
    // Makes T a known name for this function; neither the store nor the file has a class called T.
    f.generics = {model::GenericParam{"T", std::nullopt}};
    f.param_annotations = {parse_annotation_type(c.annotation)};
    b.function(f);
    EXPECT_EQ(param_annotation_text_of_symbol(b.ctx(), p), c.text) << c.annotation;
  }
  // The fixture covers the two ways of having no annotation to print: an entry with an empty name,
  // and a symbol that is no parameter.
  ParamFixture f;
  EXPECT_EQ(param_annotation_text_of_symbol(f.b.ctx(), f.b_param), std::nullopt);
  EXPECT_EQ(param_annotation_text_of_symbol(f.b.ctx(), f.plain), std::nullopt);
}

TEST(ParamPositionOfSymbol, TheFirstFunctionListingTheSymbolWins) {
  ContextBuilder b;
  const SymbolIndex p = b.local("p", b.root());
  Function first, second;
  // The symbol is at index 1 here and at index 0 in the second function, so the index alone tells
  // which function was chosen.
  first.args = {b.local("x", b.root()), p};
  first.param_descriptions = {std::nullopt, std::string("from the first")};
  second.args = {p};
  second.param_descriptions = {std::string("from the second")};
  b.function(first);
  b.function(second);
  const std::optional<ParamPosition> at = param_position_of_symbol(b.ctx(), p);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->index, 1u);
  // The description has to follow the same choice of function and index; taking the second
  // function would give the other text.
  EXPECT_EQ(param_description(b.ctx(), p), "from the first");
}

// ---- file-level names

TEST(RootSymbolType, Cases) {
  TestStoreBuilder store;
  // Has a type, so the missing answer for it below shows that the lookup stays with the file's own
  // names and doesn't fall through to the store.
  store.global("StoreGlobal", {Num()});
  ContextBuilder b(store.build());
  const SymbolIndex g = b.global("G");
  b.resolve(g, 0, Num());
  // The assignment adds version 1, which the next line resolves to string. It has to come before
  // that line, and version 0 keeps its number.
  b.assign(g, b.root());
  b.resolve(g, 1, Str());
  // A root name without a resolved type: the symbol is found, but there is no type to return.
  const SymbolIndex untyped = b.global("Untyped");
  (void)untyped;
  const ScopeIndex inner = b.scope(b.root());
  const SymbolIndex nested = b.local("nested", inner);
  // Typed on purpose, so that only its scope can be the reason for the missing answer below.
  b.resolve(nested, 0, Num());
  EXPECT_EQ(D(root_symbol_type(b.ctx(), "G")), D(Str())) << "the last version";
  EXPECT_EQ(D(root_symbol_type(b.ctx(), "Untyped")), D(std::nullopt));
  EXPECT_EQ(D(root_symbol_type(b.ctx(), "nested")), D(std::nullopt)) << "not of the root scope";
  EXPECT_EQ(D(root_symbol_type(b.ctx(), "StoreGlobal")), D(std::nullopt)) << "the store's globals are not the file's";
  EXPECT_EQ(D(root_symbol_type(b.ctx(), "missing")), D(std::nullopt));
}

// ---- class-shaped returns

// A class Point {x, y} in the store, a subclass Point3 {z} of the file, and a function
// returning one table.
struct ShapeCase {
  // One variation of a function returning a table {x, y}. The tweak may change the returned table,
  // the function or the context, and the result is then compared with the named class.
  const char* what;
  std::function<void(ContextBuilder&, TableInfo& returned, Function& f)> tweak;
  const char* class_name;
  bool expected;
};

TEST(ReturnsClassShapedTable, Cases) {
  const auto plain = [](ContextBuilder&, TableInfo&, Function&) {};
  // The returned {x, y} fits Point directly and Point3 through its parent. Adding z breaks the fit
  // with Point, which has no such field, but not with Point3, which declares it. A table without
  // fields is rejected even though it holds nothing the class lacks.
  const std::vector<ShapeCase> cases = {
      {"fields of the class", plain, "Point", true},
      {"inherited fields count", plain, "Point3", true},
      {"a field the class lacks",
       [](ContextBuilder&, TableInfo& t, Function&) { t.fields.insert_or_assign("w", FieldInfo{}); }, "Point",
       false},
      {"the subclass field is not the parent's",
       [](ContextBuilder&, TableInfo& t, Function&) { t.fields.insert_or_assign("z", FieldInfo{}); }, "Point",
       false},
      {"the subclass field is the subclass's own",
       [](ContextBuilder&, TableInfo& t, Function&) { t.fields.insert_or_assign("z", FieldInfo{}); }, "Point3",
       true},
      {"an unknown class", plain, "Nope", false},
      {"a named table", [](ContextBuilder&, TableInfo& t, Function&) { t.name = "Other"; }, "Point", false},
      {"a table with a key type", [](ContextBuilder&, TableInfo& t, Function&) { t.key_type = Str(); }, "Point",
       false},
      {"a table with positional entries",
       [](ContextBuilder& b, TableInfo& t, Function&) { t.items = {b.constant(Num())}; }, "Point", false},
      {"a table without fields", [](ContextBuilder&, TableInfo& t, Function&) { t.fields = {}; }, "Point", false},
      {"may also return nothing", [](ContextBuilder&, TableInfo&, Function& f) { f.implicit_nil_return = true; },
       "Point", false},
  };
  for (const ShapeCase& c : cases) {
    TestStoreBuilder store;
    TableInfo point;
    point.fields.insert_or_assign("x", FieldInfo{});
    point.fields.insert_or_assign("y", FieldInfo{});
    // The store's index for Point is kept because the file's Point3 names it as its parent, which
    // makes the inherited lookup cross from the file into the store.
    const TableIndex point_id = store.class_table("Point", point);
    ContextBuilder b(store.build());
    TableInfo point3;
    point3.name = "Point3";
    point3.parents = {point_id};
    point3.fields.insert_or_assign("z", FieldInfo{});
    // Registers the table under its class name, so that Point3 can be found by name like the
    // store's Point.
    b.ctx().classes.insert("Point3", b.table(point3));
    TableInfo returned;
    returned.fields.insert_or_assign("x", FieldInfo{});
    returned.fields.insert_or_assign("y", FieldInfo{});
    Function f;
    // Runs before the table and the function are handed to the builder, so the context is built
    // from the changed values.
    c.tweak(b, returned, f);
    const TableIndex returned_id = b.table(returned);
    const FunctionIndex id = b.function(f);
    // Slot 0 is the first return value; with no other slot filled, the function returns exactly
    // one table.
    return_slot(b, id, 0, ValueType::table(returned_id));
    EXPECT_EQ(returns_class_shaped_table(b.ctx(), b.ctx().function(id), c.class_name), c.expected) << c.what;
  }
}

TEST(ReturnsClassShapedTable, OnlyOneReturnThatIsATable) {
  TestStoreBuilder store;
  TableInfo point;
  point.fields.insert_or_assign("x", FieldInfo{});
  store.class_table("Point", point);
  ContextBuilder b(store.build());
  TableInfo returned;
  // The table's only field is x, which Point has, so the table itself fits. Each false below
  // therefore comes from the shape of the returns.
  returned.fields.insert_or_assign("x", FieldInfo{});
  const TableIndex t = b.table(returned);

  const FunctionIndex two = b.function();
  return_slot(b, two, 0, ValueType::table(t));
  // A second slot means two returned values, as in "return t, 1", so the function is no plain
  // factory for the class.
  return_slot(b, two, 1, Num());
  // Gets no return slot at all, so there is no returned type to look at.
  const FunctionIndex none = b.function();
  const FunctionIndex string = b.function();
  return_slot(b, string, 0, Str());
  const FunctionIndex either = b.function();
  return_slot(b, either, 0, ValueType::table(t));
  // Slot 0 again, not slot 1: a single return value that is the table on one path and a number on
  // another.
  return_slot(b, either, 0, Num());
  for (const FunctionIndex id : {two, none, string, either})
    EXPECT_FALSE(returns_class_shaped_table(b.ctx(), b.ctx().function(id), "Point")) << id.value();
}

// ---- through the pipeline

FileAnalysis analyze(std::string_view source) {
  // Uses an empty store and default options, so what the tests find comes from the snippet's own
  // annotations and code.
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(source));
  return pipeline::analyze_file(std::move(tree), TestStoreBuilder().build(), {});
}

// The offset of the first occurrence of the needle in the source.
TextSize offset_of(std::string_view source, std::string_view needle) {
  // Takes the first match, so a needle has to be long enough to be unique: "name" alone would hit
  // the annotation, while "print(name)" occurs once.
  const std::size_t at = source.find(needle);
  EXPECT_NE(at, std::string_view::npos) << needle;
  return static_cast<TextSize>(at);
}

std::optional<SymbolIndex> parameter_named(const FileAnalysis& data, std::string_view name) {
  // Searches the functions in order and returns the first parameter with that name, so a snippet
  // should use the name for one parameter only. A symbol's name may have no text, hence the check
  // before it is dereferenced.
  for (std::size_t i = 0; i < data.functions.size(); ++i)
    for (const SymbolIndex arg : data.functions[i].args)
      if (data.symbol(arg).name.text() && *data.symbol(arg).name.text() == name) return arg;
  return std::nullopt;
}

TEST(SymbolFactsPipeline, AParameterNarrowedInABranch) {
  const std::string source =
      "---@param name string|nil the name to greet\n"
      "local function greet(name)\n"
      "  if name then\n"
      "    print(name)\n"
      "  end\n"
      "  return name\n"
      "end\n";
  const FileAnalysis data = analyze(source);
  const std::optional<SymbolIndex> name = parameter_named(data, "name");
  ASSERT_TRUE(name);
  // The first version carries the parameter's type on entry, here from its annotation, and this is
  // the declared type the narrowing starts from.
  const std::optional<ValueType>& declared = data.symbol(*name).versions.front().resolved;
  ASSERT_TRUE(declared);
  // The 6 skips "print(", so the offset lands on the name inside the branch, where nil has been
  // ruled out.
  EXPECT_EQ(D(narrowed_type_at(data, *declared, *name, offset_of(source, "print(name)") + 6)), D(Str()));
  // The 7 skips "return ". This use comes after the end of the if, so the branch's fact no longer
  // holds and no narrowing is reported.
  EXPECT_EQ(D(narrowed_type_at(data, *declared, *name, offset_of(source, "return name") + 7)), D(std::nullopt));
  EXPECT_EQ(param_description(data, *name), "the name to greet");
  EXPECT_EQ(param_annotation_text_of_symbol(data, *name), "string");
}

TEST(SymbolFactsPipeline, AFactoryReturningAClassShapedTable) {
  const std::string source =
      "---@class Point\n"
      "---@field x number\n"
      "---@field y number\n"
      "local function make() return { x = 1, y = 2 } end\n"
      "local function other() return { x = 1, w = 2 } end\n"
      "Count = 1\n"
      "Count = 'many'\n";
  const FileAnalysis data = analyze(source);
  // Goes from a file-level name to its type and then to the function behind it, giving null when
  // the name has no type or is no function. The pointer refers into data, which therefore has to
  // outlive it.
  auto function_of = [&](std::string_view name) -> const Function* {
    const std::optional<ValueType> t = root_symbol_type(data, name);
    if (!t || !t->function_index()) return nullptr;
    return &data.function(*t->function_index());
  };
  const Function* make = function_of("make");
  const Function* other = function_of("other");
  ASSERT_NE(make, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(returns_class_shaped_table(data, *make, "Point"));
  // The field w is not declared on Point, so one extra name is enough to reject the table although
  // x fits.
  EXPECT_FALSE(returns_class_shaped_table(data, *other, "Point"));
  // The number from the first assignment is replaced, and the literal 'many' is reported as plain
  // string.
  EXPECT_EQ(D(root_symbol_type(data, "Count")), D(Str())) << "the last assignment";
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
