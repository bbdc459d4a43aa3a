// Class names read from call arguments: file string constants, the add-on-name local,
// and the positions a call is searched at.
#include <gtest/gtest.h>

#include "engine/annotations/annotation_debug.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/class_name_arguments.hpp"
#include "lua_fixture.hpp"

namespace orvane::engine::annotations::testing {
namespace {

using syntax::SyntaxKind;

// A second binding of the name drops the constant wherever it stands: another local, an
// assignment, a parameter, a loop variable, a local function or a local in an inner body. A field
// `T.A` or an index `T[A]` is no binding of `A`.
TEST(FileStringConstants, OnlyTheSoleBindingOfANameCounts) {
  struct Case {
    const char* source;
    FileStringConstants expected;
  };
  // The value has to be a lone string in a file-level statement with one name, so a pair of
  // locals, a concatenation, a number and a `do` block give nothing. Inner quotes are stripped
  // (`"'X'"` gives `X`), long brackets are kept.
  const Case cases[] = {
      {"local A = 'X'", {{"A", "X"}}},
      {"local A = \"'X'\"", {{"A", "X"}}},
      {"local A = [[X]]", {{"A", "[[X]]"}}},
      {"local A = 'X'\nlocal A = 'Y'", {}},
      {"local A = 'X'\nA = 'Y'", {}},
      {"local A = 'X'\nfunction f(A) end", {}},
      {"local A = 'X'\nfor A = 1, 2 do end", {}},
      {"local A = 'X'\nfor k, A in pairs(t) do end", {}},
      {"local A = 'X'\nlocal function A() end", {}},
      {"local A = 'X'\nfunction g() local A = 1 end", {}},
      {"local A = 'X'\nT.A = 1\nT[A] = 1\nfunction A() end", {{"A", "X"}}},
      {"local A, B = 'X', 'Y'", {}},
      {"local A = 'X' .. 'Y'", {}},
      {"local A = 5", {}},
      {"do local A = 'X' end", {}},
  };
  for (const Case& c : cases) {
    Lua lua(c.source);
    EXPECT_EQ(file_string_constants(lua.root()), c.expected) << c.source;
  }
}

TEST(AddonNameLocal, FirstLocalOfTheVarargOnly) {
  struct Case {
    const char* source;
    std::optional<std::string> expected;
  };
  // The answer is the first name of the first file-level local whose value is `...` alone, even
  // when that name is `_`. A second value after the dots, a call around them or an enclosing block
  // rules the statement out.
  const Case cases[] = {
      {"local _, ns = ...", "_"},
      {"local b = ...\nlocal a = ...", "b"},
      {"local a = ..., 1", std::nullopt},
      {"local a = select(1, ...)", std::nullopt},
      {"do local a = ... end", std::nullopt},
      {"x = ...", std::nullopt},
  };
  for (const Case& c : cases) {
    Lua lua(c.source);
    EXPECT_EQ(addon_name_local(lua.root()), c.expected) << c.source;
  }
}

TEST(ResolveClassNameArgument, PositionsInTheirOrder) {
  Lua lua("local addon = ...\nlocal NAME = 'Const'\nf('first', NAME, addon, Addon.NAME, 5, {})");
  const FileStringConstants constants = file_string_constants(lua.root());
  const std::optional<std::string> local = addon_name_local(lua.root());
  const std::vector<syntax::AstExpr> args = lua.find(SyntaxKind::ArgumentList, "(").child_expressions();
  // The two contexts differ in the add-on name alone, so rows that share a position show what its
  // absence changes.
  const ClassNameContext named{constants, local, std::string_view("MyAddon")};
  const ClassNameContext unnamed{constants, local, std::nullopt};
  struct Case {
    std::vector<std::uint64_t> positions;
    const ClassNameContext* context;
    std::optional<std::pair<std::string, std::uint64_t>> expected;
  };
  // Positions count from 0 and are tried in the order listed, not in argument order: `{1, 0}`
  // gives `Const` from position 1 although position 0 would resolve too. The position that
  // answered is returned with the name. Without an add-on name, `{2, 0}` stops at `addon`, whereas
  // `{3, 0}` passes over the path `Addon.NAME` and reaches `first`.
  const Case cases[] = {
      {{0}, &named, std::pair{std::string("first"), 0}},
      {{1, 0}, &named, std::pair{std::string("Const"), 1}},
      {{2}, &named, std::pair{std::string("MyAddon"), 2}},
      {{3, 4, 5, 9}, &named, std::nullopt},  // paths, numbers, tables and positions past the end
      {{2, 0}, &unnamed, std::nullopt},      // the add-on-name local ends the search
      {{3, 0}, &unnamed, std::pair{std::string("first"), 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_class_name_argument(args, c.positions, *c.context), c.expected);
  }
}

TEST(PlainNameArguments, OnlyOneSegmentNamesInOrder) {
  Lua lua("f(B, 'lit', A.B, A, g(), 5, C[1], self, {})");
  const std::vector<syntax::AstExpr> args = lua.find(SyntaxKind::ArgumentList, "(").child_expressions();
  // `B` before `A` shows source order rather than sorting. Skipped arguments leave no gap, so an
  // index into the result is not an argument position. `self` counts as a plain name.
  EXPECT_EQ(plain_name_arguments(args), (std::vector<std::string>{"B", "A", "self"}));
  EXPECT_TRUE(plain_name_arguments({}).empty());
}

TEST(AnnotationDebugText, VariantsAndRecords) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // The optional mark has two forms: `string?` becomes a union with `nil`, while the parameter
  // `b?` sets its `optional` flag and, having no type, reads as `any`.
  const Case cases[] = {
      {"string", "Simple(\"string\")"},
      {"string?", "Union([Simple(\"string\"), Simple(\"nil\")])"},
      {"Foo[]", "Array(Simple(\"Foo\"))"},
      {"table<K, V>", "Parameterized(\"table\", [Simple(\"K\"), Simple(\"V\")])"},
      {"fun(a: number, b?): string",
       "Fun([ParamInfo { name: \"a\", typ: Simple(\"number\"), optional: false, description: None }, "
       "ParamInfo { name: \"b\", typ: Simple(\"any\"), optional: true, description: None }], [Simple(\"string\")], "
       "false)"},
      {"{ a: T }", "TableLiteral([(\"a\", Simple(\"T\"))])"},
      {"keyof Foo", "KeyOf(\"Foo\")"},
  };
  for (const Case& c : cases) {
    // A fresh state for each row keeps one parse from affecting the next.
    TypeParseState state;
    EXPECT_EQ(to_debug_string(parse_annotation_type(c.text, state)), c.expected) << c.text;
  }
  // An absent type has a text of its own, so the function can be given an empty optional.
  EXPECT_EQ(to_debug_string(std::optional<AnnotationType>()), "None");
}

}  // namespace
}  // namespace orvane::engine::annotations::testing
