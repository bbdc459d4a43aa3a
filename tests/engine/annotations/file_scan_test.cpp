// The file declaration scan: comment groups, declaration records, attached tables and callable classes.
#include "engine/annotations/file_scan.hpp"

#include <gtest/gtest.h>

#include "engine/annotations/declaration_names.hpp"
#include "engine/annotations/lua_fixture.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::Lua;

// Runs the whole-file scan. WholeTreeScanMatchesTheWalk compares its result with that of the walk,
// given the same tree and second argument.
FileAnnotationIndex declarations_of(const Lua& lua) { return scan_file_annotation_declarations(lua.tree, 0); }

using testing::member_names;

TEST(FileScan, Grouping) {
  {
    Lua lua("---@class A\n---@class B\nlocal x = 1\n");
    auto idx = declarations_of(lua);
    // The size is asserted before indexing, so a missing record ends the test instead of reading
    // past the vector. Cases that use at(0) throw instead.
    ASSERT_EQ(idx.classes.size(), 2u);
    EXPECT_EQ(idx.classes[0].name, "A");
    EXPECT_EQ(idx.classes[1].name, "B");
  }
  {
    // The prose goes to the class it stands above, even though an alias opens the same group. Each
    // declaring line makes its own record.
    Lua lua("---@alias Mode string\n--- The A class.\n---@class A\n");
    auto idx = declarations_of(lua);
    ASSERT_EQ(idx.classes.size(), 1u);
    EXPECT_EQ(idx.classes[0].description, "The A class.");
    ASSERT_EQ(idx.aliases.size(), 1u);
    EXPECT_EQ(idx.aliases[0].name, "Mode");
  }
  {
    // An empty line ends the group, and so does one holding only spaces. The field line then
    // starts a new group with no class to join, and A stays without members.
    Lua lua("---@class A\n\n---@field x number\n");
    EXPECT_TRUE(declarations_of(lua).classes.at(0).members.empty());
    Lua spaced("---@class A\n  \n---@field x number\n");
    EXPECT_TRUE(declarations_of(spaced).classes.at(0).members.empty());
  }
  {
    // A plain two-dash comment does not end the group, so the field after it still reaches A.
    Lua lua("---@class A\n-- note\n---@field x number\n");
    EXPECT_EQ(member_names(declarations_of(lua).classes.at(0)), std::vector<std::string>{"x"});
  }
  {
    // A doc comment after code on the same line can open a group that goes on below it. Prose in
    // that place belongs to the code before it and does not become the description of the class on
    // the next line.
    Lua lua("local y = 1 ---@class T\n---@field x number\n");
    EXPECT_EQ(member_names(declarations_of(lua).classes.at(0)), std::vector<std::string>{"x"});
    Lua prose("local y = 1 --- prose\n---@class T\n");
    EXPECT_FALSE(declarations_of(prose).classes.at(0).description);
  }
  {
    // The tag must be the whole word, so @classic is not @class, and a @class line without a name
    // declares nothing.
    Lua lua("---@classic X\n---@class\n---@class A\n");
    auto idx = declarations_of(lua);
    ASSERT_EQ(idx.classes.size(), 1u);
    EXPECT_EQ(idx.classes[0].name, "A");
    // Neither earlier line was a declaring line, so the group's class line is the A line.
    EXPECT_EQ(idx.classes[0].class_line->start, lua.offset("---@class A"));
  }
  {
    Lua lua("---@meta\n");
    auto idx = declarations_of(lua);
    EXPECT_TRUE(idx.is_meta);
    EXPECT_TRUE(idx.classes.empty() && idx.aliases.empty() && idx.events.empty());
  }
}

// Parents, overloads, ranges and members all come from one group, and the later classes check how
// enums are told apart.
TEST(FileScan, ClassRecords) {
  Lua lua(
      "--- A frame.\n"
      "---@class MyFrame : Frame\n"
      "---@field x number\n"
      "---@field x string\n"
      "---@field [\"k\"] string\n"
      "---@field Map<K> table\n"
      "---@overload fun(a: number): MyFrame\n"
      "---@overload not a signature\n"
      "local MyFrame = {}\n"
      "---@enum Enum.Color\n"
      "local c = {}\n"
      "---@class Enum.Thing\n"
      "local t = {}\n"
      "---@class Enumeration\n"
      "local e = {}\n");
  auto idx = declarations_of(lua);
  ASSERT_EQ(idx.classes.size(), 4u);
  const ClassDeclaration& c = idx.classes[0];
  EXPECT_EQ(c.description, "A frame.");
  EXPECT_EQ(c.parents, std::vector<std::string>{"Frame"});
  EXPECT_EQ(c.class_line->start, lua.offset("---@class MyFrame"));
  // Four field lines give three members. The range map is keyed by name, so the second x line
  // replaces the first and two keys remain.
  EXPECT_EQ(c.members.size(), 3u);
  EXPECT_EQ(c.member_ranges.at("x").start, lua.offset("---@field x string"));
  // A bracketed key is stored as it is written, with its brackets and quotes.
  EXPECT_TRUE(c.member_ranges.contains("[\"k\"]"));
  EXPECT_EQ(c.member_ranges.size(), 2u);
  // The overload line that is not a function signature is dropped, and the valid one is kept.
  ASSERT_EQ(c.overloads.size(), 1u);
  EXPECT_EQ(c.declared_field_names.size(), 2u);
  EXPECT_TRUE(idx.classes[1].is_enum);
  // A @class whose name starts with "Enum." counts as an enum without the @enum tag. The dot
  // matters, as Enumeration below is an ordinary class.
  EXPECT_TRUE(idx.classes[2].is_enum);
  EXPECT_FALSE(idx.classes[3].is_enum);
}

// Blank lines separate the groups here, so each value line starting with a bar belongs to the
// alias or event above it.
TEST(FileScan, AliasAndEventRecords) {
  Lua lua(
      "---@alias U \"a\" | \"b\"\n\n"
      "---@alias V\n---| \"x\"\n---| \"y\"\n\n"
      "---@alias W string\n---| \"z\"\n\n"
      "---@alias X unknown\n---| \"only\"\n\n"
      "---@event LOADED \"ADDON_LOADED\"\n---@param isLogin boolean\n\n"
      "--- Unit events.\n---@event UNIT\n---| \"UNIT_HEALTH\" -> unit: string\n---| \"UNIT_POWER\" -> unit: string\n\n"
      "---@event NOTHING\n");
  auto idx = declarations_of(lua);
  ASSERT_EQ(idx.aliases.size(), 4u);
  EXPECT_EQ(idx.aliases[0].typ.to_text(), "\"a\" | \"b\"");
  EXPECT_EQ(idx.aliases[1].typ.to_text(), "\"x\" | \"y\"");
  // A type on the alias line comes first and the value lines are joined to it. The exception is
  // "unknown", which gives way to the values, so X becomes just "only".
  EXPECT_EQ(idx.aliases[2].typ.to_text(), "string | \"z\"");
  EXPECT_EQ(idx.aliases[3].typ.to_text(), "\"only\"");
  EXPECT_EQ(idx.aliases[0].alias_line->start, lua.offset("---@alias U"));

  // LOADED gives one record and UNIT gives one for each of its two value lines. NOTHING names no
  // event string and gives none, which makes three.
  ASSERT_EQ(idx.events.size(), 3u);
  EXPECT_EQ(idx.events[0].name, "LOADED");
  EXPECT_EQ(idx.events[0].event, "ADDON_LOADED");
  ASSERT_EQ(idx.events[0].payload.size(), 1u);
  EXPECT_EQ(idx.events[0].payload[0].type_name, "boolean");
  EXPECT_EQ(idx.events[1].event, "UNIT_HEALTH");
  // An event from a value line points at that line, not at the @event line above it.
  EXPECT_EQ(idx.events[1].event_line->start, lua.offset("---| \"UNIT_HEALTH\""));
  EXPECT_EQ(idx.events[2].event, "UNIT_POWER");
  // The prose above the group is carried to the events made from its value lines, here the second
  // one.
  EXPECT_EQ(idx.events[2].description, "Unit events.");
}

// The table may be the value of a local, of a global assignment or of a field inside another
// table. In each case its fields become members of the class declared directly above.
TEST(FileScan, TablesAttachToClassRecords) {
  Lua lua(
      "---@class A\n"
      "local A = { x = 1, name = \"n\", neg = -5, f = function() end, t = {}, c = g(), z = nil }\n"
      "---@class G\n"
      "G = { y = true }\n"
      "local outer = {\n"
      "  ---@class B\n"
      "  inner = { w = 1 },\n"
      "}\n");
  auto idx = declarations_of(lua);
  ASSERT_EQ(idx.classes.size(), 3u);
  const ClassDeclaration& a = idx.classes[0];
  // Members keep the order of the table. The field z is left out because its value is nil.
  EXPECT_EQ(member_names(a), (std::vector<std::string>{"x", "name", "neg", "f", "t", "c"}));
  EXPECT_EQ(a.members[0].typ.to_text(), "number");
  EXPECT_EQ(a.member_values.at("x"), "1");
  // Values are kept as source text, so a string keeps its quotes and -5 its sign.
  EXPECT_EQ(a.member_values.at("name"), "\"n\"");
  EXPECT_EQ(a.member_values.at("neg"), "-5");
  EXPECT_EQ(a.members[3].typ.to_text(), "function");
  EXPECT_TRUE(a.function_members.contains("f"));
  EXPECT_EQ(a.members[5].typ.to_text(), "any");
  // The call g() cannot be typed, so c is still a member, with the type any, and is also listed as
  // untyped.
  EXPECT_TRUE(a.untyped_members.contains("c"));
  EXPECT_EQ(a.inferred_members.size(), 6u);
  EXPECT_EQ(a.member_ranges.at("x").start, lua.offset("x = 1"));
  EXPECT_EQ(member_names(idx.classes[1]), std::vector<std::string>{"y"});
  EXPECT_EQ(member_names(idx.classes[2]), std::vector<std::string>{"w"});
}

// Each class takes only the table right below its comment: b goes to Deeper, although Deeper
// stands inside the same function and if block as Inner.
TEST(FileScan, DeclarationsDeepInNestedBlocksInTextOrder) {
  // The scan reads comments and statements at every depth, in the order of the text.
  Lua lua(
      "local function setup()\n"
      "  if ready then\n"
      "    ---@class Inner\n"
      "    local Inner = { a = 1 }\n"
      "    do\n"
      "      ---@class Deeper\n"
      "      Deeper = { b = 2 }\n"
      "    end\n"
      "  end\n"
      "end\n"
      "---@class Last\n"
      "local Last = { c = 3 }\n");
  auto idx = declarations_of(lua);
  ASSERT_EQ(idx.classes.size(), 3u);
  EXPECT_EQ(idx.classes[0].name, "Inner");
  EXPECT_EQ(idx.classes[1].name, "Deeper");
  EXPECT_EQ(idx.classes[2].name, "Last");
  EXPECT_EQ(idx.classes[1].class_line->start, lua.offset("---@class Deeper"));
  EXPECT_EQ(member_names(idx.classes[0]), std::vector<std::string>{"a"});
  EXPECT_EQ(member_names(idx.classes[1]), std::vector<std::string>{"b"});
  EXPECT_EQ(member_names(idx.classes[2]), std::vector<std::string>{"c"});
}

// No blank lines separate the groups, so the code between them must end each one. The last group
// has a @field but no class, so z is recorded nowhere, and the two classes are Spaced and Dashes.
TEST(FileScan, DocCommentsOfFunctionsBetweenDeclarationsRecordNothing) {
  // Groups that declare nothing sit between ones that do, some spelled with spaces or
  // extra dashes before the tag.
  Lua lua(
      "---Does a thing.\n---@param x number\n---@return boolean\nlocal function f(x) return x end\n"
      "--- @class Spaced\nlocal S = {}\n"
      "---@param y string\nfunction S.g(y) end\n"
      "----@enum Dashes\nlocal D = { A = 1 }\n"
      "---@type number\nlocal n = 1\n"
      "---  @alias Wide string\n"
      "---@private\n---@field z number\nlocal t = {}\n");
  auto idx = declarations_of(lua);
  ASSERT_EQ(idx.classes.size(), 2u);
  EXPECT_EQ(idx.classes[0].name, "Spaced");
  EXPECT_EQ(idx.classes[1].name, "Dashes");
  ASSERT_EQ(idx.aliases.size(), 1u);
  EXPECT_EQ(idx.aliases[0].name, "Wide");
  EXPECT_TRUE(idx.events.empty());
  EXPECT_FALSE(idx.is_meta);
}

TEST(FileScan, ExactModifierAndConstructorCalls) {
  {
    // With the exact modifier the class keeps to its declared fields, so x from the table is not
    // added.
    Lua lua("---@class (exact) A\nlocal A = { x = 1 }\n");
    EXPECT_TRUE(declarations_of(lua).classes.at(0).members.empty());
  }
  {
    Lua lua("local _, ns = ...\n---@class A\nlocal A = ns.NewClass(\"A\")\n");
    auto idx = declarations_of(lua);
    ASSERT_TRUE(idx.classes.at(0).constructor_call);
    const ConstructorCall& call = *idx.classes[0].constructor_call;
    // The second value unpacked from the file's "..." is written as "__addon_ns__", whatever the
    // local is called.
    EXPECT_EQ(call.callee_path, (std::vector<std::string>{"__addon_ns__", "NewClass"}));
    ASSERT_EQ(call.arguments.size(), 1u);
    EXPECT_EQ(call.arguments[0].text, "A");
    // The argument's text comes without its quotes, but its range starts at the opening quote.
    EXPECT_EQ(call.arguments[0].range.start, lua.offset("\"A\""));
  }
  {
    // The bare name x among the arguments keeps the whole call from being recorded. The next case
    // is the same call without it and is recorded.
    Lua lua("---@class Lib\nlocal L = {}\n---@class B\nlocal B = L.Make(\"B\", x)\n");
    EXPECT_FALSE(declarations_of(lua).classes.at(1).constructor_call);
  }
  {
    Lua lua("---@class Lib\nlocal L = {}\n---@class B\nlocal B = L.Make(\"B\")\n");
    // The local L is bound to the class Lib, so the path starts with the class name rather than
    // the variable's name.
    EXPECT_EQ(declarations_of(lua).classes.at(1).constructor_call->callee_path, (std::vector<std::string>{"Lib", "Make"}));
  }
}

// Only A qualifies: its setmetatable call stands at the top level and its metatable is a literal
// with a __call function. B gets its metatable through the variable mt, which is empty, and C's
// call sits inside a function and sets __call to 1.
TEST(FileScan, CallableClasses) {
  Lua lua(
      "---@class A\nlocal A = {}\n"
      "---@class B\nlocal B = {}\n"
      "---@class C\nlocal C = {}\n"
      "setmetatable(A, { __call = function() end })\n"
      "local mt = {}\nsetmetatable(B, mt)\n"
      "local function f() setmetatable(C, { __call = 1 }) end\n");
  auto idx = declarations_of(lua);
  EXPECT_EQ(idx.callable_classes, std::unordered_set<std::string>{"A"});
  // The table t has no class comment above it, so there is no class name to record.
  Lua none("local t = {}\nsetmetatable(t, { __call = 1 })\n");
  EXPECT_TRUE(declarations_of(none).callable_classes.empty());
}

TEST(FileScan, WholeTreeScanMatchesTheWalk) {
  // The whole-file scan reads the token and node arrays and keeps only the assignments a
  // declaring comment may stand above; the walk keeps them all. `members`: over all classes.
  struct Case {
    const char* source;
    std::size_t members;
  };
  const Case cases[] = {
      {"---@class A\n---@class B\nlocal B = { x = 1 }\n", 1},
      {"---@class A\n\nlocal A = { x = 1 }\n", 0},
      {"---@class A\nlocal A = {}\nlocal B = { y = 1 }\n", 0},
      {"---@class A\n-- note\nlocal A = { x = 1 }\n", 1},
      {"local y = 1 ---@class T\nlocal T = { x = 1 }\n", 1},
      {"--- @enum E\nlocal E = { A = 1, B = 2 }\n", 2},
      {"---@class A\nlocal A = { x = 1 }\n---@class A\nA = { y = 2 }\n", 2},
      {"local t = {\n  ---@class B\n  inner = { w = 1 },\n  ---@class C\n  other = { v = 1, u = 2 },\n}\n", 3},
      {"local function f()\n  ---@class D\n  local D = { a = 1 }\nend\n---@class E\nE = { b = 1 }\n", 2},
      {"local _, ns = ...\n---@class A\nlocal A = ns.NewClass(\"A\")\n", 0},
      {"---@class A\nlocal A = {", 0},
      {"---@class\n---@class A : \nlocal = = = {", 0},
      {"---@class A\nlocal A = { x = 1 }\nsetmetatable(A, { __call = function() end })\n", 1},
      // Code, a comment and code again on one line: each code run ends the group before it.
      {"local t = 1 --[[x]] ---@class B\nlocal B = { z = 1 }\n", 1},
      {"---@class A\nf() g() -- a\n---@class C\nlocal C = { y = 1, w = 2 }\n", 2},
      {"---@class A\nx = 1 ---@class D\n  y = 2\nlocal D = { v = 1 }\n", 0},
  };
  // In the last row y = 2 stands between the class comment and the table. The class belongs to the
  // statement right after its comment, so D's table adds no member and the total is 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Lua lua(c.source);
    const FileAnnotationIndex fast = declarations_of(lua);
    // The whole indexes are compared, so the two scans must agree on everything that equality
    // covers. The member count below is checked as well, since both could agree on a wrong result.
    EXPECT_TRUE(fast == scan_annotation_declarations_walked(lua.tree, 0));
    std::size_t members = 0;
    for (const ClassDeclaration& d : fast.classes) members += d.members.size();
    EXPECT_EQ(members, c.members);
  }
}

// The sources include unclosed tables, strings and calls, tags with nothing after them and bytes
// that are not valid UTF-8. No result is checked, so a case passes if the scan simply returns.
TEST(FileScan, BrokenLuaNeverCrashes) {
  const char* sources[] = {
      "---@class A\nlocal A = {",
      "---@class\n---@class A : \nlocal = = = {",
      "local _, ns = ...\n---@class A\nlocal A = ns..(\"x\"\n",
      "---@event\n---| \"\n---@alias\n---|",
      "\xff\xfe---@class \xc3\n",
      "setmetatable(",
  };
  for (const char* s : sources) {
    SCOPED_TRACE(s);
    Lua lua(s);
    (void)declarations_of(lua);
  }
}

}  // namespace
}  // namespace orvane::engine::annotations
