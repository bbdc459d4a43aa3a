// Self fields of method bodies: first assignment wins, doc types, guessed types, ranges, and
// the blocks the walk enters.
#include <gtest/gtest.h>

#include <string>

#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/method_self_fields.hpp"
#include "engine/annotations/scan_index_fixtures.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::Lua;
using testing::simple;

// Wraps the given body as a method of `Foo`, so each case is just the statements under test. The
// newline after the header puts a leading `---@type` line on a line of its own, and the one before
// `end` keeps a trailing comment from swallowing it. `run()` picks Block 1, the method's body,
// since the walk does not enter nested functions from an outer block.
struct Scan {
  explicit Scan(std::string_view body) : lua(std::string("function Foo:Init()\n").append(body).append("\nend")) {}
  std::vector<MethodSelfField> run() const {
    const FieldTypeMaps maps{returns, fields, classes, class_fields};
    return scan_method_self_fields(lua.tree, lua.nth(syntax::SyntaxKind::Block, 1).index(), maps);
  }
  Lua lua;
  // The four maps start empty and `run()` reads them only when called, so a test can fill them
  // after construction.
  FunctionReturnsMap returns;
  FieldTypeMap fields;
  FieldClassMap classes;
  ClassFieldTypesMap class_fields;
};

// Keeps the order of the scan, so comparing summaries also checks the order in which fields are
// found; ranges and the inferred flag are dropped.
std::vector<std::pair<std::string, std::string>> summary(const std::vector<MethodSelfField>& fields) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const MethodSelfField& f : fields) out.emplace_back(f.name, f.type.to_text());
  return out;
}

TEST(MethodSelfFields, WhichAssignmentsCount) {
  using Fields = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* body;
    Fields fields;
  };
  // In `self.a, self.b = 1` the second target has no value at its position, so `b` is still
  // reported, as `any`. `self.a.b` is no direct field of `self`, and function bodies inside the
  // method are skipped, unlike branches and loops.
  const Case cases[] = {
      {"self.a = 1; self.a = 'x'", {{"a", "number"}}},
      {"self.a, self.b = 1", {{"a", "number"}, {"b", "any"}}},
      {"self.a.b = 1; other.a = 1; local c = 1", {}},
      {"local f = function() self.a = 1 end; function g() self.b = 1 end", {}},
      {"if x then self.a = 1 elseif y then self.b = '' else self.c = true end",
       {{"a", "number"}, {"b", "string"}, {"c", "boolean"}}},
      {"do self.a = 1 end while x do self.b = 1 end for i = 1, 2 do self.c = 1 end "
       "for k in pairs(t) do self.d = 1 end",
       {{"a", "number"}, {"b", "number"}, {"c", "number"}, {"d", "number"}}},
      // `repeat` bodies are entered like the other loops.
      {"repeat self.a = {} until x", {{"a", "table"}}},
      {"self.x = 1\nif c then self.y = 2 end\nself.z = 3", {{"x", "number"}, {"y", "number"}, {"z", "number"}}},
      // A target's value is the one at its own position, whatever targets before it are.
      {"x, self.a, t.b, self['c'] = 1, 'two', 3, true", {{"a", "string"}, {"c", "boolean"}}},
      {"self.a, self.a = 1, 'x'", {{"a", "number"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(summary(Scan(c.body).run()), c.fields);
  }
}

TEST(MethodSelfFields, TypesRangesAndCalls) {
  // The type line wins over the value: `typed` stays `any` and is not marked inferred, although
  // its value 1 alone would give `number`.
  const Scan scan("---@type any\nself.typed = 1\nself.call = GetThing()\nself.plain = 2\nself['key'] = 3");
  const auto fields = scan.run();
  ASSERT_EQ(fields.size(), 4u);
  // With the 20-character header line and the 13 characters of the type line, `self` starts at 33
  // and the name spans 38 to 43, the end being exclusive.
  EXPECT_EQ(fields[0], (MethodSelfField{"typed", simple("any"),
                                        syntax::TextRange{scan.lua.offset("typed"), scan.lua.offset("typed") + 5},
                                        std::nullopt, false}));
  // The range covers the whole call with its parentheses, 10 characters, and is kept even though
  // no return type is known for `GetThing`.
  const syntax::TextSize call = scan.lua.offset("GetThing()");
  EXPECT_EQ(fields[1].call_range, (syntax::TextRange{call, call + 10}));
  EXPECT_TRUE(fields[1].inferred);
  EXPECT_EQ(fields[2].call_range, std::nullopt);
  EXPECT_EQ(fields[3].name, "key");
  // A bracketed key still names the field, but has no name range.
  EXPECT_EQ(fields[3].name_range, std::nullopt);
}

TEST(MethodSelfFields, TypedFieldsTypeLaterCallsWithoutChangingTheCallersMap) {
  Scan scan("self.frame = Lib.Create()\nself.sub = self.frame:CreateSub()");
  // `self.frame` takes `Frame` from the first entry; `self.frame:CreateSub()` is then looked up as
  // `Frame.CreateSub`, with a dot despite the colon, and gives `Sub`. This works only if the first
  // field's type is known before the second statement is typed.
  scan.returns = {{"Lib.Create", {simple("Frame")}}, {"Frame.CreateSub", {simple("Sub")}}};
  EXPECT_EQ(summary(scan.run()), (std::vector<std::pair<std::string, std::string>>{{"frame", "Frame"}, {"sub", "Sub"}}));
  EXPECT_TRUE(scan.fields.empty());
}

// Each field once, at its first assignment, however many a body sets: repeats of early and
// late names past the first sixteen are still dropped.
TEST(MethodSelfFields, ManyFieldsEachReportedOnce) {
  // With 16 names `late` is the seventeenth field; with 17 it is `f16`, so both sides of the
  // threshold are crossed.
  for (const int distinct : {2, 16, 17, 40}) {
    std::string body;
    std::vector<std::pair<std::string, std::string>> expected;
    for (int i = 0; i < distinct; ++i) {
      body += "self.f" + std::to_string(i) + " = 1\n";
      expected.emplace_back("f" + std::to_string(i), "number");
    }
    // The repeats assign strings, so a later assignment that replaced the first would show up as
    // `string` instead of `number`.
    body += "self.f0 = 'x'\nif c then self.f" + std::to_string(distinct - 1) + " = 'x' end\nself.late = 'x'";
    expected.emplace_back("late", "string");
    SCOPED_TRACE(distinct);
    EXPECT_EQ(summary(Scan(body).run()), expected);
  }
}

TEST(MethodSelfFields, NotABlockGivesNothing) {
  const Scan scan("self.a = 1");
  const FieldTypeMaps maps{scan.returns, scan.fields, scan.classes, scan.class_fields};
  EXPECT_TRUE(scan_method_self_fields(scan.lua.tree, scan.lua.nth(syntax::SyntaxKind::DotAccess).index(), maps).empty());
  // An index far beyond the tree's nodes must give an empty result, just like a node of the wrong
  // kind.
  EXPECT_TRUE(scan_method_self_fields(scan.lua.tree, 1u << 30, maps).empty());
}

}  // namespace
}  // namespace orvane::engine::annotations
