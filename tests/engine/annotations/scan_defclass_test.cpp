// Per-file class discovery: defining calls, parents passed as variables, fields assigned to
// class variables, constructors, add-on-named methods and event tables.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/scan_defclass.hpp"
#include "engine/annotations/scan_index_fixtures.hpp"
#include "engine/annotations/tree_walks.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::Lua;
using testing::simple;

DefclassIndex class_index() {
  DefclassIndex index;
  DefclassFunction define;
  define.name_positions = {0};
  define.first_name_position = 0;
  define.parent_position = 1;
  define.name_position = 2;
  index.defclass_functions["Lib.NewClass"] = define;
  DefclassFunction plain;
  plain.name_positions = {0};
  index.defclass_functions["Lib.Plain"] = plain;
  index.constructor_names = {"New"};
  index.function_returns = {{"Lib.Frame", {simple("Frame")}}};
  index.name_param_by_path = {{"Builder.Make", 1}};
  index.class_field_types = {{"Base", {{"inherited", simple("number")}}}};
  index.class_parents = {{"Mid", {"Base", "Mid"}}, {"Base", {"Mid"}}};
  index.event_generators = {{"RegisterEvents", GeneratedEvents{2, "Events"}}};
  index.known_class_names = {"Known"};
  return index;
}

std::vector<ClassDeclaration> defclass_scan(std::string_view text, bool prefix = false, const DefclassIndex& index = class_index(),
                                   std::optional<std::string_view> addon = std::nullopt) {
  const Lua lua(text);
  return scan_defclass(lua.tree, 0, index, prefix, addon);
}

std::vector<std::string> field_names(const ClassDeclaration& c) {
  std::vector<std::string> out;
  for (const FieldDoc& f : c.members) out.push_back(f.name + ":" + f.typ.to_text());
  return out;
}

TEST(ScanDefclass, EmptyInputsGiveNothing) {
  EXPECT_TRUE(defclass_scan("").empty());
  EXPECT_TRUE(defclass_scan("local A = Lib.NewClass('A')", false, DefclassIndex{}).empty());
  const Lua lua("local A = Lib.NewClass('A')");
  EXPECT_TRUE(scan_defclass(lua.tree, 1, class_index(), false, std::nullopt).empty());
  EXPECT_TRUE(scan_defclass(lua.tree, 1u << 30, class_index(), false, std::nullopt).empty());
}

TEST(ScanDefclass, ClassesAndTheirParents) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, std::vector<std::string>>> classes;  // name, parents
  };
  const Case cases[] = {
      {"local A = Lib.NewClass('A')\nlocal B = Lib.NewClass('B', A)", {{"A", {}}, {"B", {"A"}}}},
      // The parent variable is only assigned further down: the variable name stays.
      {"local B = Lib.NewClass('B', A)\nlocal A = Lib.NewClass('A')", {{"B", {"A"}}, {"A", {}}}},
      {"local B = Lib.NewClass('B', X)\nlocal X = Lib.NewClass('Real')", {{"B", {"X"}}, {"Real", {}}}},
      // A class whose parent argument is its own variable.
      {"local A = Lib.NewClass('A')\nA = Lib.NewClass('A', A)", {{"A", {}}, {"A", {"A"}}}},
      {"Lib.NewClass('S')\nlocal M = { x = Lib.NewClass('T'), y = { z = Lib.Plain('U') } }",
       {{"S", {}}, {"T", {}}, {"U", {}}}},
      {"if c then local A = Lib.NewClass('A') end\nfunction f() Lib.NewClass('Hidden') end", {{"A", {}}}},
      {"local A = Lib.NewClass('A', 'Base', { sub = { x = 1 }, y = 2 })", {{"A_sub", {}}, {"A", {"Base"}}}},
      // A name passed as a file-level string constant, wherever the constant stands; a
      // name bound twice is no constant.
      {"local NAME = 'Real'\nlocal A = Lib.NewClass(NAME)\nlocal B = Lib.NewClass(LATE)\nlocal LATE = 'Late'",
       {{"Real", {}}, {"Late", {}}}},
      {"local NAME = 'Real'\nNAME = 'Other'\nlocal A = Lib.NewClass(NAME)", {}},
      // A class made in a table field or a call statement gets no class variable.
      {"local M = { X = Lib.NewClass('T') }\nLib.NewClass('S')\nlocal B = Lib.NewClass('B', X)\nlocal C = Lib.NewClass('C', M)",
       {{"T", {}}, {"S", {}}, {"B", {"X"}}, {"C", {"M"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::pair<std::string, std::vector<std::string>>> got;
    for (const ClassDeclaration& d : defclass_scan(c.text)) got.emplace_back(d.name, d.parents);
    EXPECT_EQ(got, c.classes);
  }
  const auto classes = defclass_scan("local A = Lib.NewClass('A')");
  EXPECT_EQ(classes[0].class_line, (syntax::TextRange{10, 27}));
  EXPECT_FALSE(classes[0].origin);
  // The line of a class is its defining call's, wherever the call stands.
  const std::string text = "local M = { x = Lib.NewClass('T') }\nLib.NewClass('S')";
  const auto placed = defclass_scan(text);
  ASSERT_EQ(placed.size(), 2u);
  const auto at = [&](std::string_view call) {
    const auto start = static_cast<syntax::TextSize>(text.find(call));
    return syntax::TextRange{start, start + static_cast<syntax::TextSize>(call.size())};
  };
  EXPECT_EQ(placed[0].class_line, at("Lib.NewClass('T')"));
  EXPECT_EQ(placed[1].class_line, at("Lib.NewClass('S')"));
}

TEST(ScanDefclass, FieldsAssignedToClassVariables) {
  const char* text =
      "local Foo = Lib.NewClass('Foo', nil, { lit = 1 })\n"
      "Foo.z = 1\nFoo.z = 'x'\nFoo.lit = 'changed'\nFoo.sub.deep = true\nFoo._hidden = {}\n"
      "---@type Frame\nFoo.typed = nil\n"
      "Foo.made = Builder.Make('Widget')\n"
      "Foo.chain = Foo.chain:Other()\n"
      "Foo.frame = Lib.Frame()\n"
      "Foo.panel:Init(Builder.Make('Panel'))\n";
  const auto classes = defclass_scan(text, true);
  ASSERT_EQ(classes.size(), 1u);
  const ClassDeclaration& foo = classes[0];
  EXPECT_EQ(field_names(foo), (std::vector<std::string>{"lit:any", "_hidden:table", "deep:boolean", "frame:Frame",
                                                        "made:any", "typed:Frame", "z:string"}));
  EXPECT_EQ(foo.members[1].visibility, VISIBILITY_PROTECTED);
  EXPECT_EQ(foo.text_map, (std::unordered_map<std::string, std::string>{{"made", "Widget"}}));
}

TEST(ScanDefclass, SecondDefiningCallTakesTheVariable) {
  const auto classes = defclass_scan("local V = Lib.NewClass('First')\nV.a = 1\nV = Lib.NewClass('Second')\nV.b = 2\n"
                            "function V.New() self.c = 3 end");
  ASSERT_EQ(classes.size(), 2u);
  EXPECT_TRUE(classes[0].members.empty());
  EXPECT_EQ(field_names(classes[1]), (std::vector<std::string>{"a:number", "b:number", "c:number"}));
  // Without constructor names, fields assigned to class variables are not recorded.
  DefclassIndex index = class_index();
  index.constructor_names.clear();
  EXPECT_TRUE(defclass_scan("local V = Lib.NewClass('A')\nV.a = 1", false, index)[0].members.empty());
}

TEST(ScanDefclass, ConstructorsAndMethods) {
  const char* text =
      "local C = Lib.NewClass('C')\n"
      "function C.New() self.count = 0; self.frame = Lib.Frame(); self.thing = Make() end\n"
      "function C:Update() self.later = 1 end\n"
      "local A = Lib.NewClass(ADDON)\n"
      "function A:Init() self.x = 1; self.inherited = 2; self.x = 'y' end\n"
      "local P = Lib.Plain('P')\n"
      "function P:Init() self.y = 1 end\n";
  const std::string source = std::string("local ADDON = ...\n") + text;
  const Lua lua(source);
  const auto classes = scan_defclass(lua.tree, 0, class_index(), false, "MyAddon");
  ASSERT_EQ(classes.size(), 3u);
  const ClassDeclaration& c = classes[0];
  EXPECT_EQ(field_names(c), (std::vector<std::string>{"count:number", "frame:Frame", "thing:any"}));
  EXPECT_EQ(c.inferred_members, (std::unordered_set<std::string>{"count", "frame", "thing"}));
  EXPECT_EQ(c.range_map.at("thing").start, lua.offset("Make()"));
  EXPECT_EQ(c.member_ranges.at("count").start, lua.offset("count"));
  // Named by the add-on-name local: method self fields typed `any`, unless an ancestor declares them.
  const ClassDeclaration& a = classes[1];
  EXPECT_EQ(a.name, "MyAddon");
  EXPECT_EQ(field_names(a), (std::vector<std::string>{"x:any", "inherited:any"}));
  EXPECT_TRUE(classes[2].members.empty());
}

TEST(ScanDefclass, AncestorWalkEndsOnCycles) {
  DefclassIndex index = class_index();
  const std::string text = "local A = Lib.NewClass('A', 'Mid')\nfunction A:Init() self.inherited = 1; self.own = 1 end";
  const auto classes = defclass_scan(text, false, index);
  ASSERT_EQ(classes.size(), 1u);
  EXPECT_EQ(field_names(classes[0]), (std::vector<std::string>{"own:any"}));
  index.class_field_types.clear();
  EXPECT_EQ(field_names(defclass_scan(text, false, index)[0]), (std::vector<std::string>{"inherited:any", "own:any"}));
}

TEST(ScanDefclass, EventTablesComeLast) {
  const char* text =
      "Known:RegisterEvents(self, { 'OnA', Enum.OnB, \"OnA\", x = 'skip', f() })\n"
      "Other:RegisterEvents(self, { 'OnA' })\nKnown:RegisterEvents(self, {})\n"
      "local A = Lib.NewClass('A')\n"
      "function f() Known.RegisterEvents(self, { 'OnC' }) Known:RegisterEvents(self, { 'OnD' }) end";
  const auto classes = defclass_scan(text);
  ASSERT_EQ(classes.size(), 3u);
  EXPECT_EQ(classes[0].name, "A");
  EXPECT_EQ(classes[1].name, "Known");
  EXPECT_EQ(classes[1].members,
            (std::vector<FieldDoc>{{"Events",
                                    AnnotationType(ty::TableLiteral{{{"OnA", simple("string")}, {"OnB", simple("string")}}}),
                                    VISIBILITY_PUBLIC}}));
  EXPECT_EQ(classes[2].members[0].typ, AnnotationType(ty::TableLiteral{{{"OnD", simple("string")}}}));
  // Given the file's list of every call, the dotted call is still passed over.
  const Lua lua(text);
  const std::vector<std::uint32_t> calls = calls_in_preorder(lua.root(), false);
  EXPECT_EQ(scan_defclass(lua.tree, 0, class_index(), false, std::nullopt, &calls), classes);
  // Event generators alone run the event step.
  DefclassIndex events;
  events.event_generators = {{"RegisterEvents", GeneratedEvents{0, "Events"}}};
  events.known_class_names = {"Known"};
  EXPECT_EQ(defclass_scan("Known:RegisterEvents({ 'OnA' })", false, events).size(), 1u);
}

// Each event name once, in first-seen order, for lists short and long: a repeat of an early
// name, late in a long list, is still dropped.
TEST(ScanDefclass, EventTablesDropRepeatsAtAnyLength) {
  for (const int distinct : {3, 16, 17, 40}) {
    std::string list;
    std::vector<TableEntry> expected;
    for (int i = 0; i < distinct; ++i) {
      const std::string name = "E" + std::to_string(i);
      list += "'" + name + "', Enum." + name + ", ";
      expected.push_back(TableEntry{name, simple("string")});
    }
    list += "'E0', 'E1', 'E" + std::to_string(distinct - 1) + "'";
    SCOPED_TRACE(distinct);
    const auto classes = defclass_scan("Known:RegisterEvents(self, { " + list + " })");
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].members[0].typ, AnnotationType(ty::TableLiteral{expected}));
  }
}

TEST(ScanDefclass, ManyClassesAndFields) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "local C" + std::to_string(i) + " = Lib.NewClass('C" + std::to_string(i) + "')\n";
  for (int i = 0; i < 10000; ++i) text += "C0.k" + std::to_string(i) + " = 1\n";
  const auto classes = defclass_scan(text);
  ASSERT_EQ(classes.size(), 10000u);
  EXPECT_EQ(classes[0].members.size(), 10000u);
}

// Assigned fields against an ordered map: names in byte order (upper case, digits, "_" and
// bytes past 0x7f included, names equal in their first 8 bytes or prefixes of each other), the
// last type of a name, literal fields never repeated; and a constructor still reads the last
// concrete type of a field later assigned `any`.
TEST(ScanDefclass, AssignedFieldsMatchAnOrderedMap) {
  const std::vector<std::string> names = {"a",        "B",         "_x",        "k10",      "k9",
                                          "k",        "\xc3\xa9t\xc3\xa9", "Z",         "lit",      "a1",
                                          "abcdefg",  "abcdefgh",  "abcdefghi", "abcdefghJ", "abcdefgi",
                                          "abcdefgh_and_more", "abcdefgh\xc3\xbf", "\x01"};
  const std::vector<std::pair<std::string, std::string>> values = {
      {"1", "number"}, {"'s'", "string"}, {"true", "boolean"}, {"{}", "table"}};
  std::uint32_t seed = 7;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 1000u; };
  for (int round = 0; round < 20; ++round) {
    std::string text = "local Foo = Lib.NewClass('Foo', nil, { lit = 1 })\n";
    std::map<std::string, std::string> expected;
    for (int line = 0; line < 60; ++line) {
      const std::string& name = names[next() % names.size()];
      const auto& [value, type] = values[next() % values.size()];
      text += "Foo[\"" + name + "\"] = " + value + "\n";
      if (name != "lit") expected[name] = type;
    }
    SCOPED_TRACE(text);
    const auto classes = defclass_scan(text);
    ASSERT_EQ(classes.size(), 1u);
    std::vector<std::string> want = {"lit:any"};
    for (const auto& [name, type] : expected) want.push_back(name + ":" + type);
    EXPECT_EQ(field_names(classes[0]), want);
  }
  DefclassIndex index = class_index();
  index.function_returns.emplace("Frame.Size", std::vector<AnnotationType>{simple("number")});
  const auto classes = defclass_scan(
      "local Foo = Lib.NewClass('Foo')\nFoo.frame = Lib.Frame()\nFoo.frame = Other()\n"
      "function Foo.New() self.size = self.frame:Size() end\n",
      false, index);
  ASSERT_EQ(classes.size(), 1u);
  EXPECT_EQ(field_names(classes[0]), (std::vector<std::string>{"frame:any", "size:number"}));
}

// Each constructor starts from the fields of the class variable alone: a field the first one
// types is unknown to the second, whatever their order, and the last still sees the class's.
TEST(ScanDefclass, ConstructorsDoNotSeeEachOthersFields) {
  DefclassIndex index = class_index();
  index.constructor_names = {"New", "Create"};
  index.function_returns.emplace("Frame.Size", std::vector<AnnotationType>{simple("number")});
  const auto classes = defclass_scan(
      "local C = Lib.NewClass('C')\nC.base = Lib.Frame()\n"
      "function C.New() self.widget = Lib.Frame(); self.w = self.widget:Size() end\n"
      "function C.Create() self.h = self.widget:Size(); self.b = self.base:Size() end\n",
      false, index);
  ASSERT_EQ(classes.size(), 1u);
  EXPECT_EQ(field_names(classes[0]),
            (std::vector<std::string>{"base:Frame", "widget:Frame", "w:number", "h:any", "b:number"}));
}

// The classes that fields hold, from built names: read from the file's shared matches or
// matched here, the same; a value the matches do not cover (not its statement's sole value)
// is matched here.
TEST(ScanDefclass, FieldClassesFromSharedBuiltNameMatches) {
  const std::string text =
      "local C = Lib.NewClass('C')\nC.made = Builder.Make('Made')\nC.two = Builder.Make('Two'), 1\n"
      "C.widget:Make('Q')\nC.plain = Other('N')\n";
  const Lua lua(text);
  const std::vector<syntax::Statement> statements = lua.flat_statements();
  const DefclassIndex index = class_index();
  const auto alone = scan_defclass(lua.tree, 0, index, false, std::nullopt, nullptr, &statements);
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone[0].text_map, (std::unordered_map<std::string, std::string>{
                                   {"made", "Made"}, {"two", "Two"}, {"widget", "Q"}}));
  const NameParamMap equal_keys = index.name_param_by_path;
  const BuiltNameCalls shared = match_built_name_calls(statements, equal_keys);
  EXPECT_EQ(shared.matches.size(), 2u);  // `made` and `widget`: `two` is no sole value
  EXPECT_EQ(scan_defclass(lua.tree, 0, index, false, std::nullopt, nullptr, &statements, &shared), alone);
  // Matches against other keys are not read.
  const NameParamMap other_keys = {{"Other", 1}};
  const BuiltNameCalls other = match_built_name_calls(statements, other_keys);
  EXPECT_EQ(other.matches.size(), 1u);
  EXPECT_EQ(scan_defclass(lua.tree, 0, index, false, std::nullopt, nullptr, &statements, &other), alone);
}

TEST(ScanDefclass, RunDefclassScanBuildsTheIndex) {
  StubScanIndex stubs;
  ExternalGlobal define = testing::member_global("Lib", {}, "NewClass");
  define.edit_rare().defclass = "T";
  define.edit_rare().generics = {GenericDoc{"T", std::nullopt}};
  define.params = {ParamInfo{"name", AnnotationType::backtick(simple("T")), false, {}}};
  stubs.annotated = {define};
  const Lua lua("local A = Lib.NewClass('A')");
  const auto classes = run_defclass_scan(lua.tree, 0, DefclassInput{{}, {}, stubs}, false, std::nullopt);
  ASSERT_EQ(classes.size(), 1u);
  EXPECT_EQ(classes[0].name, "A");
}

}  // namespace
}  // namespace orvane::engine::annotations
