// Syntax questions of the global scan: declared names, assignment targets of values, `and`
// guards, member definitions, string arguments, literal kinds, sole values, method chains.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/annotations/call_recognisers.hpp"
#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/scan_syntax.hpp"
#include "engine/annotations/value_kind_text.hpp"
#include "engine/annotations/value_recognisers.hpp"

namespace orvane::engine::annotations {
namespace {

using syntax::SyntaxKind;
using testing::dotted;
using testing::kind_text;
using testing::Lua;

// Parses short Lua sources, picks a node by its kind or position, and compares what the scan's
// syntax helpers say about it with expected texts and flags. The tests are mostly tables of cases,
// where SCOPED_TRACE names the failing source. Name lists and paths are both joined with dots, so
// "a.b" can mean two names or one path, and "-" stands for no answer. marked_value chooses the
// node that the target questions are asked about.
TEST(ScanRecognisers, DeclaredLocalNames) {
  struct Case {
    const char* source;
    SyntaxKind kind;
    const char* expected;
  };
  // Only names local to some scope count, so a global function and a plain assignment give none.
  // The "..." of a parameter list is not a name and is skipped.
  const Case cases[] = {
      {"function f() end", SyntaxKind::FunctionDefinition, ""},
      {"local function f() end", SyntaxKind::FunctionDefinition, "f"},
      {"for k, v in pairs(t) do end", SyntaxKind::ForInLoop, "k.v"},
      {"for i = 1, 2 do end", SyntaxKind::ForCountLoop, "i"},
      {"local a, b = 1", SyntaxKind::LocalAssignStatement, "a.b"},
      {"local function f(x, y, ...) end", SyntaxKind::ParameterList, "x.y"},
      {"a = 1", SyntaxKind::AssignStatement, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Lua lua(c.source);
    EXPECT_EQ(dotted(declared_local_names(lua.nth(c.kind))), c.expected);
  }
  Lua nested("local a = 1\nfunction f(b) local c for d = 1, 2 do end end");
  // Names are gathered at every depth, the parameter b and the loop variable d included. f is
  // absent because the function is global.
  const NameSet names = collect_subtree_names(nested.root());
  EXPECT_EQ(names, (NameSet{"a", "b", "c", "d"}));
}

// The value is the last function expression or table constructor of the source.
syntax::SyntaxNode marked_value(const Lua& lua) {
  std::optional<syntax::SyntaxNode> last;
  for (syntax::SyntaxNode n : lua.root().descendant_nodes()) {
    if (n.kind() == SyntaxKind::TableConstructor) last = n;
    // A function directly in a Block is a statement, such as "function M.f() end", and not a
    // value, so it is passed over.
    if (n.kind() == SyntaxKind::FunctionDefinition && n.parent()->kind() != SyntaxKind::Block) last = n;
  }
  // ADD_FAILURE records the failure without ending the test, so the root is returned to give the
  // caller a valid node.
  if (!last) ADD_FAILURE() << "no marked value";
  return last.value_or(lua.root());
}

TEST(ScanRecognisers, ValuesAndTheirTargets) {
  struct Case {
    const char* source;
    const char* target;  // single_assignment_target_path, "-" for none
    // Holds when the value is itself the right side of "and". In "x = a and b or function() end"
    // the value belongs to the "or", so it does not.
    bool and_guarded;
    // The last key must be m, whether in an assigned path or in a table constructor; a bare "m =
    // ..." is no member.
    bool member_named_m;
    // Both "m" and "_G.m" name the global. "_G.X.m" does not, since m is then a field of X.
    bool global_m;
    // The local must be the statement's only name: "local m, n = {}, 1" is refused, while the
    // default in "local m = m or {}" is accepted.
    bool local_m;
  };
  // A value on the right of "and" or "or" keeps its target; one on the left or inside parentheses
  // loses it. Constant string keys join the path, so t["k"].x reads t.k.x, but a variable key or a
  // call in the target gives none.
  const Case cases[] = {
      {"a, b = {}, g", "-", false, false, false, false},
      {"f().x = {}", "-", false, false, false, false},
      {"t[k] = {}", "-", false, false, false, false},
      {"t[\"k\"].x = {}", "t.k.x", false, false, false, false},
      {"x = c and function() end", "x", true, false, false, false},
      {"x = function() end or c", "-", false, false, false, false},
      {"x = c or function() end", "x", false, false, false, false},
      {"x = a and (b or function() end)", "-", false, false, false, false},
      {"x = a and b or function() end", "x", false, false, false, false},
      {"x = c and (d or {})", "-", false, false, false, false},
      {"M.m = function() end", "M.m", false, true, false, false},
      {"a.b.m = {}", "a.b.m", false, true, false, false},
      {"m = function() end", "m", false, false, true, false},
      {"_G.m = {}", "_G.m", false, true, true, false},
      {"_G.X.m = {}", "_G.X.m", false, true, false, false},
      {"local m = {}", "-", false, false, false, true},
      {"local m, n = {}, 1", "-", false, false, false, false},
      {"local m = m or {}", "-", false, false, false, true},
      {"t = { m = function() end }", "-", false, true, false, false},
      {"t = { [\"m\"] = {} }", "-", false, true, false, false},
      {"return {}", "-", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Lua lua(c.source);
    const syntax::SyntaxNode value = marked_value(lua);
    auto target = single_assignment_target_path(value);
    EXPECT_EQ(target ? dotted(*target) : "-", c.target);
    EXPECT_EQ(is_and_guarded_value(value), c.and_guarded);
    EXPECT_EQ(is_member_definition_named(value, "m"), c.member_named_m);
    EXPECT_EQ(is_global_assigned_value(value, "m"), c.global_m);
    EXPECT_EQ(is_local_declared_value(value, "m"), c.local_m);
  }
}

TEST(ScanRecognisers, SoleValueStatements) {
  Lua lua("local T = T or {}\nlocal a, b = {}, {}\nreturn {}\nf({})");
  // Tables are numbered from 0 in source order: the default of T is 0, those of a and b are 1 and
  // 2, the returned one is 3 and the argument of f is 4.
  auto tables = [&](std::size_t n) { return lua.nth(SyntaxKind::TableConstructor, n); };
  EXPECT_EQ(sole_value_statement(tables(0))->kind(), syntax::Statement::Kind::LocalAssign);
  EXPECT_FALSE(sole_value_statement(lua.find(SyntaxKind::NameRef, "T")));  // left of `or`
  // Its statement holds two values, so neither is the sole one.
  EXPECT_FALSE(sole_value_statement(tables(1)));
  EXPECT_EQ(sole_value_statement(tables(3))->kind(), syntax::Statement::Kind::Return);
  EXPECT_EQ(sole_value_statement(tables(4))->kind(), syntax::Statement::Kind::Call);
}

TEST(ScanRecognisers, CallStringArgumentsAndStaticReferences) {
  struct Case {
    const char* source;
    const char* strings;
  };
  // One argument that is not a string empties the whole result, so ("A", b) does not give a
  // partial "A". The result of another call, as in f()("A"), is no accepted callee.
  const Case cases[] = {
      {"RegisterThing(\"A\", 'B')", "A.B"},
      {"RegisterThing(\"A\", b)", ""},
      {"f()(\"A\")", ""},
      {"RegisterThing()", ""},
      {"a.b:c(\"A\")", "A"},
      // Longer than a short string's inline buffer: the texts must outlive their literals.
      {"RegisterThing(\"a first argument of some length\", 'and a second one as long')",
       "a first argument of some length.and a second one as long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Lua lua(c.source);
    EXPECT_EQ(dotted(call_string_arguments(lua.root().statements().front().node())), c.strings);
  }
  Lua refs("x = a\nx = a.b[\"c\"]\nx = a[k]\nx = f().y\nx = (a).b\nx = f()");
  const auto statements = refs.root().statements();
  std::vector<bool> got;
  for (const auto& s : statements) got.push_back(is_static_var_reference(*s.node().call_arguments()->first_child_expression()));
  // Names, dots and constant string keys are static. A variable key, a call or parentheses
  // anywhere in the chain makes it not so.
  EXPECT_EQ(got, (std::vector<bool>{true, true, false, false, false, false}));
}

TEST(ScanRecognisers, LiteralKindsAndAndOr) {
  struct Case {
    const char* value;
    const char* literal;  // "-" for none
    // The last operand of an and/or expression, "c" for "a and b or c"; other values come back
    // unchanged.
    const char* stripped;
    // Quotes are removed, but a long string keeps its brackets.
    const char* string_argument;
  };
  // The S: and N: texts keep the source form, with quotes, sign and hex digits; a boolean gives
  // only B, without its value.
  const Case cases[] = {
      {"\"a\"", "S:\"a\"", "\"a\"", "a"},
      {"''", "S:''", "''", "-"},
      {"-0x10", "N:-0x10", "-0x10", "-"},
      {"-x", "-", "-x", "-"},
      {"not true", "-", "not true", "-"},
      {"...", "-", "...", "-"},
      {"nil", "nil", "nil", "-"},
      {"false", "B", "false", "-"},
      {"x or {}", "-", "{}", "-"},
      {"a and b or c", "-", "c", "-"},
      {"[[a]]", "S:[[a]]", "[[a]]", "[[a]]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // A bare expression is not a Lua statement, so each value is parsed as the right side of an
    // assignment.
    Lua lua(std::string("x = ") + c.value);
    const syntax::AstExpr value = lua.first_value();
    auto kind = literal_value_kind(value);
    EXPECT_EQ(kind ? kind_text(*kind) : "-", c.literal);
    EXPECT_EQ(strip_and_or(value).node().text(), c.stripped);
    EXPECT_EQ(string_argument_text(value).value_or("-"), c.string_argument);
  }
}

TEST(ScanRecognisers, MethodChains) {
  struct Case {
    const char* call;
    // Every call in the chain must be a method call with a string argument, so a plain call at the
    // head, as in F("a"):Get("b"), rules it out.
    bool string_chain;
    // The search goes from the last call inwards: a:B("x"):D() gives "x" because D has no
    // argument. It ends at a plain call or a field access, so F("Lib"):Get() gives none.
    const char* chain_argument;  // "-" for none
  };
  const Case cases[] = {
      {"obj:Get(\"a\")", true, "a"},
      {"obj:Get(\"a\"):Sub(\"b\")", true, "b"},
      {"F(\"a\"):Get(\"b\")", false, "b"},
      {"obj:Get(name)", false, "-"},
      {"F(\"Lib\"):Get()", false, "-"},
      {"a:B(\"x\"):D()", false, "x"},
      {"a:B(\"x\").c:D()", false, "-"},
      {"Lib.New(\"x\")", false, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    Lua lua(c.call);
    // The statement's node is the outermost call, which is the last one in the written chain.
    const syntax::SyntaxNode call = lua.root().statements().front().node();
    EXPECT_EQ(is_string_method_chain(call), c.string_chain);
    EXPECT_EQ(method_chain_string_argument(call).value_or("-"), c.chain_argument);
  }
}

}  // namespace
}  // namespace orvane::engine::annotations
