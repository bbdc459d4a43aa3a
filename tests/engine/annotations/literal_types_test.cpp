// Literal table types of constructors, their joins, and the literal types of field values.
#include "engine/annotations/literal_types.hpp"

#include <gtest/gtest.h>

#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/type_dump.hpp"

namespace orvane::engine::annotations {
namespace {

using syntax::SyntaxKind;
using testing::Lua;

// A missing type prints as "-", which matches no dumped type since those start with "T{" or "S(",
// so a row can expect absence without a separate flag.
std::string constructor_text(std::string_view source) {
  Lua lua(source);
  auto t = table_constructor_literal_type(lua.nth(SyntaxKind::TableConstructor));
  return t ? testing::dump(*t) : "-";
}

// Each named or string-keyed entry keeps its own type. String keys also add a [string] entry that
// joins their value types: number with number stays number, number with string becomes any. A nil
// value is typed any and adds no such entry. A positional value beside a keyed one gives
// [any]:S(any) instead, while positional values alone give no type.
TEST(LiteralTypes, TableConstructors) {
  struct Case {
    const char* source;
    const char* type;
  };
  // An annotation on an entry outranks its value: g() alone is any, but with --[[@as Tex]] it
  // becomes Tex.
  const Case cases[] = {
      {"t = {}", "-"},
      {"t = { 1, 2, 3 }", "-"},
      {"t = { a = 1, 2 }", "T{a:S(number), [any]:S(any)}"},
      {"t = { a = 'x', b = nil }", "T{a:S(string), b:S(any)}"},
      {"t = { ['x'] = 1, ['y'] = 2 }", "T{x:S(number), y:S(number), [string]:S(number)}"},
      {"t = { ['x'] = 1, ['y'] = 's' }", "T{x:S(number), y:S(string), [string]:S(any)}"},
      {"t = { ['x'] = nil }", "T{x:S(any)}"},
      {"t = { ['x'] = 1, 5 }", "T{x:S(number), [any]:S(any)}"},
      {"t = { [k] = 1 }", "-"},
      {"t = { inner = { n = 1 } }", "T{inner:T{n:S(number)}}"},
      {"t = { inner = {} }", "T{inner:S(table)}"},
      {"t = { f = function() end, c = g(), b = not x, s = a .. b }",
       "T{f:S(function), c:S(any), b:S(boolean), s:S(string)}"},
      {"t = {\n  ---@class Opts\n  opts = { n = 1 },\n}", "T{opts:S(Opts)}"},
      {"t = {\n  a = f(), ---@type Frame\n  b = g() --[[@as Tex]],\n}", "T{a:S(Frame), b:S(Tex)}"},
      {"t = { ['a'] = { n = 1 }, ['b'] = { n = 2 } }",
       "T{a:T{n:S(number)}, b:T{n:S(number)}, [string]:T{n:S(number)}}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(constructor_text(c.source), c.type);
  }
}

// Tables join field by field when both sides hold the same names in whatever order; otherwise the
// whole result is any. Repeated names pair up by order of appearance: number meets string, then
// string meets number, so both fields end as any.
TEST(LiteralTypes, Joins) {
  auto t = [](std::string_view text) { return parse_annotation_type(text); };
  struct Case {
    const char* a;
    const char* b;
    const char* joined;
  };
  const Case cases[] = {
      {"{ a: number, b: string }", "{ b: string, a: number }", "T{a:S(number), b:S(string)}"},
      {"{ a: number, b: string }", "{ a: number }", "S(any)"},
      {"{ a: number, b: string }", "{ a: number, c: string }", "S(any)"},
      {"{ a: number }", "{ a: string }", "T{a:S(any)}"},
      {"{ a: number, a: string }", "{ a: string, a: number }", "T{a:S(any), a:S(any)}"},
      {"number", "number", "S(number)"},
      {"number", "string", "S(any)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " + " + c.b);
    EXPECT_EQ(testing::dump(join_literal_types(t(c.a), t(c.b))), c.joined);
  }
}

TEST(LiteralTypes, FieldValueLiterals) {
  struct Case {
    const char* expr;
    BindingOrigin origin;
    const char* type;  // "-" for none
  };
  using O = BindingOrigin;
  // The origin matters for nil and functions, which give no type for a self parameter but any for
  // setmetatable. A minus sign keeps number only before a numeric literal.
  const Case cases[] = {
      {"nil", O::SelfParameter, "-"},         {"nil", O::ClassAnnotation, "-"},  {"nil", O::Setmetatable, "any"},
      {"function() end", O::SelfParameter, "-"}, {"function() end", O::Setmetatable, "any"},
      {"-5", O::SelfParameter, "number"},     {"-x", O::SelfParameter, "any"},   {"#t", O::SelfParameter, "any"},
      {"f()", O::SelfParameter, "-"},         {"f():g()", O::SelfParameter, "any"},
      {"1", O::SelfParameter, "number"},      {"'s'", O::SelfParameter, "string"},
      {"true", O::SelfParameter, "boolean"},  {"...", O::SelfParameter, "any"},  {"(1)", O::SelfParameter, "any"},
      {"a + b", O::SelfParameter, "any"},     {"opts", O::SelfParameter, "Options"}, {"other", O::SelfParameter, "any"},
      {"a.opts", O::SelfParameter, "any"},    {"{}", O::SelfParameter, "table"},  {"{ n = 1 }", O::SelfParameter, "{n: number}"},
  };
  // Only a bare name is looked up here, so opts gives Options while a.opts stays any.
  ParamTypes params{{"opts", AnnotationType::simple("Options")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    Lua lua(std::string("local v = ") + c.expr + "\n");
    auto t = literal_annotation_type(lua.first_value(), params, c.origin);
    EXPECT_EQ(t ? t->to_text() : "-", c.type);
  }
  EXPECT_EQ(literal_annotation_type(std::nullopt, params, BindingOrigin::SelfParameter)->to_text(), "any");
}

// The source nests far deeper than the type may, so the result must be cut off at MAX_TYPE_NESTING
// levels.
TEST(LiteralTypes, DeepConstructorsStayShallow) {
  std::string source = "t = ";
  for (int i = 0; i < 20000; ++i) source += "{ a = ";
  source += "1";
  for (int i = 0; i < 20000; ++i) source += " }";
  Lua lua(source);
  auto t = table_constructor_literal_type(lua.nth(SyntaxKind::TableConstructor));
  ASSERT_TRUE(t);
  std::size_t depth = 0;
  // This points into t, which has to outlive the walk.
  const AnnotationType* at = &*t;
  while (const auto* literal = at->as<ty::TableLiteral>()) {
    ++depth;
    at = &literal->entries.at(0).typ;
  }
  EXPECT_EQ(depth, MAX_TYPE_NESTING);
  // Ending on table rather than number shows that the walk met the cut and not the innermost 1.
  EXPECT_TRUE(at->is_simple("table"));
}

}  // namespace
}  // namespace orvane::engine::annotations
