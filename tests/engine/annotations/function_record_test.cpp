// Function declaration records (parameters, self, varargs, overloads, return flags, ranges),
// the guard facts a body proves, and flavor tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/annotations/flavor_test.hpp"
#include "engine/annotations/function_guard.hpp"
#include "engine/annotations/function_record.hpp"
#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/scan_fixture.hpp"

namespace orvane::engine::annotations {
namespace {

using syntax::SyntaxKind;
using testing::Lua;

// Builds the record of the source's last statement, so the source needs at least one. A statement
// that is itself a definition serves as both arguments; otherwise the definition is looked up in
// the tree, while the statement is still passed on as the node the annotations belong to.
ExternalGlobal record_of(const Lua& lua, bool method = false) {
  const syntax::SyntaxNode statement = lua.root().statements().back().node();
  const syntax::SyntaxNode function =
      statement.kind() == SyntaxKind::FunctionDefinition ? statement : lua.nth(SyntaxKind::FunctionDefinition);
  return function_declaration_record(function, statement, method, std::filesystem::path("f.lua"));
}

// Writes each parameter as `name:type`, with `?` after an optional one. A parameter without an
// annotation has an empty type text, so an untyped `x` reads `x:` and an optional number `b` reads
// `b:number?`.
std::string params_text(const std::vector<ParamInfo>& params) {
  std::string out;
  for (const ParamInfo& p : params) {
    if (!out.empty()) out += ", ";
    out += p.name + ":" + p.typ.to_text() + (p.optional ? "?" : "");
  }
  return out;
}

// The two flags are not opposites. A body with no return at all counts as all empty, and a single
// return with a value turns that off and sets the other, as in `ev`. A declared `---@return`
// leaves both false even though the body's only return is empty, because the annotation already
// says that a value is expected.
TEST(FunctionRecord, ReturnFlags) {
  // `returns`: one letter per return in text order, `e` empty, `v` with a value.
  struct Case {
    const char* source;
    bool all_empty;
    bool some_value;
    const char* returns;
  };
  const Case cases[] = {
      {"function f() end", true, false, ""},
      {"function f() return end", true, false, "e"},
      {"function f() if x then return end return 1 end", false, true, "ev"},
      {"function f() local function g() return 1 end end", true, false, ""},
      {"function f() while x do return 1 end end", false, true, "v"},
      {"function f() if a then elseif b then else return 2 end end", false, true, "v"},
      {"function f() do return end for i = 1, 2 do if x then return end end return g() end", false, true, "eev"},
      {"function f() repeat if x then do return end end until y return end", true, false, "ee"},
      {"function f() if x then return 1 end return end", false, true, "ve"},
      {"---@return number\nfunction f() return end", false, false, "e"},
      // Returns of functions nested in the body, at any depth, are theirs.
      {"function f() if x then local g = function() return 1 end end end", true, false, ""},
      {"function f() for i = 1, 2 do t[i] = { function() return i end } end return end", true, false, "e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const Lua lua(c.source);
    ExternalGlobal g = record_of(lua);
    EXPECT_EQ(g.all_returns_empty, c.all_empty);
    EXPECT_EQ(g.some_return_has_value, c.some_value);
    // The node index only lets the walk pass over statements without returns: the same flags.
    const syntax::SyntaxNode function = lua.nth(SyntaxKind::FunctionDefinition);
    const ScanNodeIndex index(lua.tree);
    // Here the caller hands over an annotation block it has already collected, and no path. The
    // `---@return` case therefore checks that the annotation reaches the flags by this route too,
    // not just through the statement that `record_of` passes.
    const ExternalGlobal indexed = function_declaration_record(
        function, collect_annotation_block(lua.root().statements().back().node()), false, std::nullopt, &index);
    EXPECT_EQ(indexed.all_returns_empty, c.all_empty);
    EXPECT_EQ(indexed.some_return_has_value, c.some_value);
    std::vector<bool> emptiness;
    // Reads the returns straight from the body block, with no annotations involved. That is why
    // the `---@return` case still lists `e` here while its record has `all_returns_empty` false.
    // The order of the letters also pins the text order across nested blocks: two empty returns
    // inside loops and then `return g()` give `eev`.
    collect_return_emptiness(*lua.nth(SyntaxKind::FunctionDefinition).block(), emptiness);
    std::string letters;
    for (bool empty : emptiness) letters += empty ? 'e' : 'v';
    EXPECT_EQ(letters, c.returns);
  }
}

// The method flag decides what a written `self` means. With it, `self` leaves the parameter list
// and its `@param` type goes to `self_param`; without it, `self` is an ordinary first parameter
// and there is no `self_param`. When two `@param` lines name the same parameter the first one
// wins, so `b? number` followed by `b string` stays `b:number?`.
TEST(FunctionRecord, ParametersSelfAndVarargs) {
  struct Case {
    const char* source;
    bool method;
    const char* params;
    const char* self;  // "-" for none
  };
  const Case cases[] = {
      {"function f() end", false, "", "-"},
      {"function a:b(self, x) end", true, "x:", "-"},
      {"---@param self Foo\nfunction a:b(self, x) end", true, "x:", "Foo"},
      {"---@param self Foo\nfunction a.b(self, x) end", false, "self:Foo, x:", "-"},
      {"---@param ... string\nfunction f(a, ...) end", false, "a:, ...:string", "-"},
      {"---@param b? number\n---@param b string\nfunction f(b) end", false, "b:number?", "-"},
      {"---@param x number\nlocal function f(x) end", false, "x:number", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // The temporary `Lua` and its tree are gone after this statement, while the record is read
    // below, so the record must hold its own texts and not refer to the source.
    ExternalGlobal g = record_of(Lua(c.source), c.method);
    EXPECT_EQ(params_text(g.params), c.params);
    // The conditional yields a `std::string`, so the macro compares text with the expected literal
    // and not two pointers.
    EXPECT_EQ(g.working().self_param ? g.working().self_param->typ.to_text() : "-", c.self);
  }
}

// The second `@overload` is cut off after `fun(` and is dropped without disturbing its neighbours:
// two overloads remain, and index 1 is the one returning boolean. The label `label` belongs to the
// single return type, and the words after it are part of neither.
TEST(FunctionRecord, AnnotationsRangesAndOverloads) {
  Lua lua("---Does a thing.\n---@overload fun(x: number): string\n---@overload fun(\n---@overload fun(): boolean\n"
          "---@return string label the text\n---@generic T: table\n---@deprecated use g\n---@nodiscard\n"
          "---@private\n---@see Other\nfunction Lib.Do(x) end");
  ExternalGlobal g = record_of(lua);
  EXPECT_EQ(g.kind.kind(), GlobalKindIndex::Function);
  // The name stays empty although the declaration spells `Lib.Do`.
  EXPECT_TRUE(g.name.empty());
  ASSERT_EQ(g.rare().overloads.size(), 2u);
  EXPECT_EQ(g.rare().overloads[1].returns.front().to_text(), "boolean");
  ASSERT_EQ(g.rare().types.size(), 1u);
  EXPECT_EQ(g.rare().return_labels.front().value_or("-"), "label");
  EXPECT_EQ(g.rare().doc.value_or("-"), "Does a thing.");
  EXPECT_TRUE(g.deprecated);
  EXPECT_EQ(g.rare().deprecated_message.value_or("-"), "use g");
  EXPECT_TRUE(g.nodiscard);
  EXPECT_EQ(g.visibility, VISIBILITY_PRIVATE);
  EXPECT_EQ(g.rare().see, std::vector<std::string>{"Other"});
  ASSERT_EQ(g.rare().generics.size(), 1u);
  EXPECT_EQ(g.rare().generics[0].name, "T");
  const syntax::SyntaxNode function = lua.nth(SyntaxKind::FunctionDefinition);
  // The declaration range is that of the function node alone, so the annotation lines above it lie
  // outside.
  EXPECT_EQ(g.decl_start, function.text_range()->start);
  EXPECT_EQ(g.decl_end, function.text_range()->end);
  // `function Lib.Do` has no Name token of its own: the name range is the declaration's.
  EXPECT_EQ(g.name_start, g.decl_start);
  EXPECT_EQ(g.source_path, std::filesystem::path("f.lua"));

  Lua local("local function helper() end");
  ExternalGlobal h = record_of(local);
  // A local function does have a Name token of its own, so the name range is narrower than the
  // declaration. `helper` starts at offset 15, after `local function `, and the exclusive end is
  // 15 + 6 = 21.
  EXPECT_EQ(h.name_start, local.offset("helper"));
  EXPECT_EQ(h.name_end, local.offset("helper") + 6);
}

// The secret facts share the box the documentation facts fill: with or without those, a
// function keeps both.
TEST(FunctionRecord, SecretFactsBesideDocumentation) {
  const char* sources[] = {
      "---@secret-args none x\nfunction F(x) end",
      "---Reads x.\n---@secret-args none x\n---@return number\nfunction F(x) end",
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    ExternalGlobal g = record_of(Lua(source));
    // These checks stop the test before the next line would dereference a missing box.
    ASSERT_TRUE(g.rare().secret);
    ASSERT_TRUE(g.rare().secret->args);
    EXPECT_EQ(g.rare().secret->args->params, std::vector<std::string>{"x"});
  }
  ExternalGlobal documented = record_of(Lua(sources[1]));
  EXPECT_EQ(documented.rare().doc.value_or("-"), "Reads x.");
  EXPECT_EQ(documented.rare().types.size(), 1u);
}

// Writes the facts in list order, so a changed order fails a comparison as well. The parameter
// comes first and its chain follows with dots: parameter `t` with chain `name` and a non-nil test
// reads `t.name non-nil`. An empty list gives an empty string.
std::string facts_text(const std::vector<core::GuardFact>& facts) {
  std::string out;
  for (const core::GuardFact& f : facts) {
    if (!out.empty()) out += ", ";
    out += f.param;
    for (const std::string& c : f.chain) out += "." + c;
    switch (f.kind.kind()) {
      case core::GuardCondition::Kind::Truthy: out += " truthy"; break;
      case core::GuardCondition::Kind::Falsy: out += " falsy"; break;
      case core::GuardCondition::Kind::NonNil: out += " non-nil"; break;
      case core::GuardCondition::Kind::Nil: out += " nil"; break;
      case core::GuardCondition::Kind::TypeIs: out += " is " + std::string(f.kind.type_name()); break;
      case core::GuardCondition::Kind::TypeIsNot: out += " is not " + std::string(f.kind.type_name()); break;
    }
  }
  return out;
}

// An empty string means a guard exists but proves nothing for that outcome, while `-` means there
// is no guard. For `x or y` a truthy result could come from either side, so `when_true` is empty;
// a falsy result means both were falsy, which gives `x falsy`. In `x ~= nil or (y and false)` the
// right side can never be truthy, yet it is not itself a constant, so `when_true` stays empty.
TEST(FunctionGuard, FactsOfSingleReturnBodies) {
  struct Case {
    const char* function;
    const char* when_true;  // "-" for no guard at all
    const char* when_false;
  };
  const Case cases[] = {
      {"function(x) return type(x) == \"string\" end", "x is string", "x is not string"},
      {"function(x) return \"string\" == type(x) end", "x is string", "x is not string"},
      {"function(x) return type(x) ~= \"string\" end", "x is not string", "x is string"},
      {"function(t) return t ~= nil and t.name ~= nil end", "t non-nil, t.name non-nil", ""},
      {"function(x) return x or false end", "x truthy", "x falsy"},
      {"function(x) return x or y end", "", "x falsy"},
      {"function(x) return x == nil end", "x nil", "x non-nil"},
      {"function(x) return not x end", "x falsy", "x truthy"},
      {"function(x) return (x) end", "x truthy", "x falsy"},
      // Chains keep every segment past the parameter; a subject on no parameter adds nothing.
      {"function(t) return t.a.b ~= nil end", "t.a.b non-nil", "t.a.b nil"},
      // A name past the in-line length is kept whole, on both sides.
      {"function(settingsFromSavedVariables) return type(settingsFromSavedVariables.frame) == \"userdata\" end",
       "settingsFromSavedVariables.frame is userdata", "settingsFromSavedVariables.frame is not userdata"},
      {"function(x) return g ~= nil and x end", "x truthy", ""},
      {"function(x) return x[1].y end", "-", "-"},
      {"function(x) return x().y end", "-", "-"},
      {"function(a, a) return a.b end", "-", "-"},
      {"function(x) return g end", "-", "-"},
      {"function(x) local y = x return y end", "-", "-"},
      {"function(x) return x, 1 end", "-", "-"},
      {"function(x) return isString(x) end", "-", "-"},
      {"function(x) return t[x] end", "-", "-"},
      {"function(x) return type(x) == obj:GetType() end", "-", "-"},
      {"function(x) return x:type() == \"table\" end", "-", "-"},
      {"function(x) return type(x) == \"str\" end", "-", "-"},
      // `and`/`or` pass both sides on for one polarity and, for the other, only the side next
      // to a constant identity; `not` swaps what each polarity gets.
      {"function(x, y) return x and y end", "x truthy, y truthy", ""},
      {"function(x, y) return not (x and y) end", "", "x truthy, y truthy"},
      {"function(x) return x and true end", "x truthy", "x falsy"},
      {"function(x) return true and x end", "x truthy", "x falsy"},
      {"function(x) return not (x or nil) end", "x falsy", "x truthy"},
      {"function(x, y) return (x or false) and y == nil end", "x truthy, y nil", ""},
      {"function(x, y) return x ~= nil or (y and false) end", "", "x nil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    // A bare function expression is no Lua statement, so it is assigned to a name to make the text
    // parse.
    Lua lua(std::string("f = ") + c.function);
    auto guard = infer_function_guard(lua.nth(SyntaxKind::FunctionDefinition), false);
    EXPECT_EQ(guard ? facts_text(guard->when_true) : "-", c.when_true);
    EXPECT_EQ(guard ? facts_text(guard->when_false) : "-", c.when_false);
  }
  Lua method("function Obj:IsReady() return self.ready end");
  // The flag marks a method, which makes the implicit `self` a subject although the parameter list
  // does not name it.
  auto guard = infer_function_guard(method.nth(SyntaxKind::FunctionDefinition), true);
  ASSERT_TRUE(guard);
  EXPECT_EQ(facts_text(guard->when_true), "self.ready truthy");
  // The record keeps it.
  EXPECT_TRUE(record_of(method, true).inferred_guard.has_value());
}

// One walk fills both lists of a guard; each must hold what a walk for its polarity alone finds.
TEST(FunctionGuard, BothPolaritiesMatchTheirOwnWalks) {
  const char* const bodies[] = {
      "not (x and y ~= nil)",
      "(x or false) and (type(y) == \"table\" or nil)",
      "true and x or y",
      "not not x.a",
      "x and (y or false) and not (y.b == nil)",
      "(nil or x) and (y ~= nil and true)",
      "type(x) ~= \"number\" or (false or not y)",
  };
  // These names must match the parameters in the source built below, since the direct walks take
  // their subjects from this list and not from the function.
  const std::vector<std::string> params = {"x", "y"};
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    Lua lua(std::string("f = function(x, y) return ") + body + " end");
    const syntax::SyntaxNode function = lua.nth(SyntaxKind::FunctionDefinition);
    const syntax::AstExpr value = *lua.nth(SyntaxKind::ReturnStatement).call_arguments()->first_child_expression();
    std::vector<core::GuardFact> when_true;
    std::vector<core::GuardFact> when_false;
    collect_guard_facts(value, true, params, when_true);
    collect_guard_facts(value, false, params, when_false);
    // Without this check, a body that proved nothing on either side would pass by comparing empty
    // lists.
    ASSERT_FALSE(when_true.empty() && when_false.empty());
    auto guard = infer_function_guard(function, false);
    ASSERT_TRUE(guard);
    EXPECT_EQ(facts_text(guard->when_true), facts_text(when_true));
    EXPECT_EQ(facts_text(guard->when_false), facts_text(when_false));
    // The texts above make a failure readable; this compares the guards themselves, including
    // anything the text form does not show.
    EXPECT_EQ(*guard, (core::InferredGuard{when_true, when_false}));
  }
}

// The numbers are bit sets over four flavors, so a negated test is the rest of 15: `~=` classic
// gives 15 - 4 = 11 and `not` mainline gives 15 - 1 = 14. `or` joins sets, while a condition with
// `and` gives no set at all. The last case joins 14 and 1 to 15 and negates it to 0: an empty set
// is still an answer, different from -1.
TEST(FlavorTest, ProjectIdentifierComparisons) {
  struct Case {
    const char* condition;
    int expected;  // -1 for no flavor test
  };
  const Case cases[] = {
      {"WOW_PROJECT_ID == WOW_PROJECT_CLASSIC", 4},
      {"WOW_PROJECT_CLASSIC == WOW_PROJECT_ID", 4},
      {"WOW_PROJECT_ID ~= WOW_PROJECT_CLASSIC", 11},
      {"WOW_PROJECT_ID == WOW_PROJECT_WRATH_CLASSIC or WOW_PROJECT_ID == WOW_PROJECT_MISTS_CLASSIC", 2},
      {"WOW_PROJECT_ID == WOW_PROJECT_MAINLINE and WOW_PROJECT_ID == WOW_PROJECT_CLASSIC", -1},
      {"x and WOW_PROJECT_ID == WOW_PROJECT_MAINLINE", -1},
      {"WOW_PROJECT_ID == WOW_PROJECT_FOO", -1},
      {"WOW_PROJECT_ID == 2", -1},
      {"WOW_PROJECT_ID == WOW_PROJECT_ID", -1},
      {"not (WOW_PROJECT_ID == WOW_PROJECT_MAINLINE)", 14},
      {"WOW_PROJECT_ID == WOW_PROJECT_CAMELOT", 8},
      {"not (WOW_PROJECT_ID ~= WOW_PROJECT_MAINLINE or WOW_PROJECT_ID == WOW_PROJECT_MAINLINE)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    Lua lua(std::string("x = ") + c.condition);
    auto set = flavor_test_set(lua.first_value());
    // The cast to `int` lets one column hold both the bit values and -1 for no set.
    EXPECT_EQ(set ? static_cast<int>(set->bits()) : -1, c.expected);
  }
}

// Only the prefix counts, so an unknown or even empty ending is accepted as a constant's name.
// `WOW_PROJECT_ID` has the prefix too but is refused, since it is the value the constants are
// compared with. Accepting a name does not give it a flavor: `WOW_PROJECT_FOO` has no set in the
// test above.
TEST(FlavorTest, ConstantNames) {
  struct Case {
    const char* value;
    const char* expected;  // none: nullptr
  };
  const Case cases[] = {
      {"WOW_PROJECT_MAINLINE", "WOW_PROJECT_MAINLINE"},
      {"WOW_PROJECT_ANYTHING_NEW", "WOW_PROJECT_ANYTHING_NEW"},
      {"WOW_PROJECT_ID", nullptr},
      {"WOW_PROJECT", nullptr},  // eleven characters, shorter than the prefix
      {"WOW_PROJECT_", "WOW_PROJECT_"},
      {"t.WOW_PROJECT_MAINLINE", nullptr},  // not a plain name
      {"\"WOW_PROJECT_MAINLINE\"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Lua lua(std::string("x = ") + c.value);
    const std::optional<std::string> name = flavor_constant_name(lua.first_value());
    // A null expected value is replaced by the marker first, because comparing a `std::string`
    // with a null pointer is undefined.
    EXPECT_EQ(name.value_or("<none>"), c.expected ? c.expected : "<none>");
  }
}

// Both forms of declaration share one record per name, and the later one wins in either order: `g`
// goes from an assigned function to a `local function` with `a`, and `k` goes the other way, to
// `b` and `c`. A statement that declares several names records none for its function value, and
// the global `h` is not a local function.
TEST(LocalFunctionRecords, LaterDeclarationReplaces) {
  testing::Scanned s("---@param x number\nlocal function f(x) end\nlocal g = function() end\nlocal function g(a) end\n"
                     "local a, b = function() end, 1\nfunction h() end\n"
                     "local function k(a) end\nlocal k = function(b, c) end\n");
  // Checked first because the lookup returns null for a name without a record, and the next line
  // dereferences it.
  ASSERT_NE(s.state.local_function_record("f"), nullptr);
  EXPECT_EQ(params_text(s.state.local_function_record("f")->params), "x:number");
  EXPECT_EQ(params_text(s.state.local_function_record("g")->params), "a:");
  EXPECT_EQ(params_text(s.state.local_function_record("k")->params), "b:, c:");
  EXPECT_EQ(s.state.local_function_record("a"), nullptr);
  EXPECT_EQ(s.state.local_function_record("h"), nullptr);
  EXPECT_EQ(s.state.local_function_record("f")->source_path, s.path);
}

}  // namespace
}  // namespace orvane::engine::annotations
