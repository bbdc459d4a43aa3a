// Secret narrowing: wrapper functions of guard calls, the shadowing test of their callee,
// the dotted definitions the wrapper search reads, guards of callees and stored answers
// of condition variables.
#include <gtest/gtest.h>

#include "engine/analysis/narrowing/secret_narrowing.hpp"
#include "platform/invariant.hpp"
#include "secret_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using namespace narrowing;
using syntax::SyntaxKind;

std::optional<syntax::SyntaxNode> function_at(const NarrowBuilt& b, std::string_view marker) {
  // Matches a definition that starts exactly at the marker, which is why the markers begin with
  // the word `function`.
  return kind_node_at(b, marker, {SyntaxKind::FunctionDefinition});
}

TEST(ForwardingCallOf, WrappersReturnOneCall) {
  // The rejected bodies differ from M.a in one way each: M.e has a statement before the return,
  // M.f calls its own parameter, M.g returns two values and M.h returns no call.
  NarrowBuilt b = build_narrowed(
      "function M.a(v) return canaccessvalue(v) end\n"
      "function M.b(v) return not (issecretvalue(v)) end\n"
      "function M:c(v) return C_Foo.Check(self, v) end\n"
      "function M.d(...) return issecretvalue(...) end\n"
      "function M.e(v) local x = 1 return canaccessvalue(v) end\n"
      "function M.f(check, v) return check(v) end\n"
      "function M.g(v) return canaccessvalue(v), 1 end\n"
      "function M.h(v) return v end\n"
      "function M.i(v) return not not canaccessvalue(v) end\n");
  struct Case {
    const char* marker;
    bool method;
    bool found;
    std::vector<std::string> params;
    std::vector<std::string> callee;
    std::uint32_t negations;
    bool vararg;
    std::size_t args;
  };
  // M:c lists `self` in front of v, because a method receives it without declaring it. For M.d the
  // parameter list is empty, the vararg flag is set, and `...` counts as one argument of the call.
  const std::vector<Case> cases = {
      {"function M.a", false, true, {"v"}, {"canaccessvalue"}, 0, false, 1},
      {"function M.b", false, true, {"v"}, {"issecretvalue"}, 1, false, 1},
      {"function M:c", true, true, {"self", "v"}, {"C_Foo", "Check"}, 0, false, 2},
      {"function M.d", false, true, {}, {"issecretvalue"}, 0, true, 1},
      {"function M.e", false, false, {}, {}, 0, false, 0},
      {"function M.f", false, false, {}, {}, 0, false, 0},
      {"function M.g", false, false, {}, {}, 0, false, 0},
      {"function M.h", false, false, {}, {}, 0, false, 0},
      {"function M.i", false, true, {"v"}, {"canaccessvalue"}, 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    const std::optional<syntax::SyntaxNode> definition = function_at(b, c.marker);
    ASSERT_TRUE(definition);
    // Whether the function is a method is told by the caller, so the row has to agree with the
    // colon or dot in the source.
    const std::optional<ForwardingCall> forwarding = forwarding_call_of(*definition, c.method);
    ASSERT_EQ(forwarding.has_value(), c.found);
    // The rejected rows end here, since there is nothing further to compare.
    if (!forwarding) continue;
    EXPECT_EQ(forwarding->params, c.params);
    EXPECT_EQ(forwarding->callee_path, c.callee);
    // Compared by parity, because two negations cancel out: for `not not` in M.i a count of 0 or 2
    // is equally right.
    EXPECT_EQ(forwarding->negations % 2, c.negations);
    EXPECT_EQ(forwarding->is_vararg, c.vararg);
    EXPECT_EQ(forwarding->arguments.size(), c.args);
  }
}

TEST(WrapperParamForArgument, WhichParameterPassesTheArgumentOn) {
  NarrowBuilt b = build_narrowed(
      "function M.a(v, w) return F(w, v, 1) end\n"
      "function M.b(v, ...) return F(v, ...) end\n"
      "function M.c(v) return F(v, ...) end\n"
      "function M.d(v, v) return F(v) end\n"
      "function M.e(v) return F(v.x) end\n");
  struct Case {
    const char* marker;
    std::uint64_t index;
    bool varargs;
    std::optional<std::string> want;
  };
  // M.a passes its parameters on in swapped order, so argument 0 leads back to w and argument 1 to
  // v; argument 2 is the literal 1 and argument 3 doesn't exist. M.c declares no varargs, M.d uses
  // one name twice and M.e passes a field, so none of them has an answer.
  const std::vector<Case> cases = {
      {"function M.a", 0, false, "w"},    {"function M.a", 1, false, "v"},
      {"function M.a", 2, false, std::nullopt}, {"function M.a", 3, false, std::nullopt},
      {"function M.b", 1, true, "..."},    {"function M.b", 0, true, std::nullopt},
      {"function M.c", 1, true, std::nullopt}, {"function M.d", 0, false, std::nullopt},
      {"function M.e", 0, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.marker) + " " + std::to_string(c.index));
    const std::optional<ForwardingCall> forwarding = forwarding_call_of(*function_at(b, c.marker), false);
    ASSERT_TRUE(forwarding);
    // The third argument asks for the rest of the arguments from that index on. In M.b the `...`
    // stands at index 1, so asking at 1 succeeds and asking at 0, where v stands, gives nothing.
    EXPECT_EQ(wrapper_param_for_argument(*forwarding, c.index, c.varargs), c.want);
  }
}

// Peels `not` and parentheses off an expression until a call is reached. Another operator on the
// way, such as minus or `and`, means that the result is not simply the call's answer, so nothing
// is returned.
TEST(StripToCall, NotAndParenthesesCount) {
  NarrowBuilt b = build_narrowed(
      "local a = F()\n"
      "local b = not (F())\n"
      "local c = not not F()\n"
      "local d = -F()\n"
      "local e = F() and 1\n");
  struct Case {
    const char* marker;
    bool found;
    bool negated;
  };
  // `F()` occurs on every line of the source, so the first marker includes the start of the next
  // line to pin down the plain call.
  for (const Case& c : std::vector<Case>{{"F()\nlocal b", true, false},
                                          {"not (F())", true, true},
                                          {"not not", true, false},
                                          {"-F()", false, false},
                                          {"F() and", false, false}}) {
    SCOPED_TRACE(c.marker);
    const std::optional<syntax::AstExpr> e = widest_expr_at(b, c.marker);
    ASSERT_TRUE(e);
    // Starts from "not negated", and each `not` flips that. `not (F())` flips once and ends true;
    // `not not F()` flips twice and is back at false; parentheses change nothing.
    const auto stripped = strip_to_call(*e, false);
    ASSERT_EQ(stripped.has_value(), c.found);
    if (!stripped) continue;
    EXPECT_EQ(stripped->second, c.negated);
    EXPECT_EQ(stripped->first.kind(), SyntaxKind::FunctionCall);
  }
}

TEST(CalleeRootUnshadowed, EarlierLocalsAndParametersShadow) {
  struct Case {
    const char* name;
    std::string source;
    bool want;
  };
  // Appended to or placed inside the other sources, so the function under test stays the same and
  // the declarations around it vary.
  const std::string wrapper = "function M.w(v) return canaccessvalue(v) end\n";
  // A declaration counts if it comes before the wrapper in its own block or an enclosing one, or
  // is a parameter of an enclosing function. `local canaccessvalue = canaccessvalue or print` is
  // the exception: the global comes first in the `or`, so the name still stands for it. With the
  // operands swapped it doesn't.
  const std::vector<Case> cases = {
      {"global", wrapper, true},
      {"earlier local", "local canaccessvalue = print\n" + wrapper, false},
      {"local keeping the global", "local canaccessvalue = canaccessvalue or print\n" + wrapper, true},
      {"local of another value with or", "local canaccessvalue = print or canaccessvalue\n" + wrapper, false},
      {"local function", "local function canaccessvalue(x) end\n" + wrapper, false},
      {"later local", wrapper + "local canaccessvalue = print\n", true},
      {"enclosing parameter", "local function outer(canaccessvalue)\n" + wrapper + "end\n", false},
      {"local in an enclosing block", "do\n local canaccessvalue = 1\n " + wrapper + "end\n", false},
      {"local in a sibling block", "do\n local canaccessvalue = 1\nend\n" + wrapper, true},
      {"second name of a local", "local a, canaccessvalue = 1, 2\n" + wrapper, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NarrowBuilt b = build_narrowed(c.source);
    const std::optional<syntax::SyntaxNode> definition = function_at(b, "function M.w");
    ASSERT_TRUE(definition);
    EXPECT_EQ(callee_root_unshadowed(*definition, "canaccessvalue"), c.want);
    // Through the per-block memo: asked twice, the same answer.
    NarrowingState state;
    EXPECT_EQ(callee_root_unshadowed(*definition, "canaccessvalue", &state), c.want);
    EXPECT_EQ(callee_root_unshadowed(*definition, "canaccessvalue", &state), c.want);
  }
}

// One memo answers wrappers on both sides of the shadowing local.
TEST(CalleeRootUnshadowed, MemoKnowsWhereInTheBlockTheShadowStarts) {
  NarrowBuilt b = build_narrowed(
      "function M.a(v) return canaccessvalue(v) end\n"
      "local canaccessvalue = print\n"
      "function M.b(v) return canaccessvalue(v) end\n");
  const std::optional<syntax::SyntaxNode> a = function_at(b, "function M.a");
  const std::optional<syntax::SyntaxNode> later = function_at(b, "function M.b");
  ASSERT_TRUE(a && later);
  NarrowingState state;
  // The later wrapper is asked first on purpose, so the memo is already filled when M.a is looked
  // up. A memo holding just yes or no for the block would then give M.a the wrong answer; it has
  // to hold the position of the shadowing statement.
  EXPECT_FALSE(callee_root_unshadowed(*later, "canaccessvalue", &state));
  EXPECT_TRUE(callee_root_unshadowed(*a, "canaccessvalue", &state));
  // Both wrappers sit in the same block and ask for the same name, so they must share one entry.
  EXPECT_EQ(state.first_shadowing_statement.size(), 1u);
}

TEST(IsNameRefTo, PlainNamesOnly) {
  NarrowBuilt b = build_narrowed("local a = x\nlocal b = x.y\nlocal c = w\n");
  // The newline in the marker ends the name, so it can't match the x in `x.y`.
  const auto plain = widest_expr_at(b, "x\n");
  const auto access = widest_expr_at(b, "x.y");
  const auto other = widest_expr_at(b, "w\n");
  ASSERT_TRUE(plain && access && other);
  EXPECT_TRUE(is_name_ref_to("x", *plain));
  // `x.y` begins with x but is an access, so a test of the first name alone would be too weak.
  EXPECT_FALSE(is_name_ref_to("x", *access));
  EXPECT_FALSE(is_name_ref_to("x", *other));
}

// Names of one segment, local or global, are left out. A colon separates segments just as a dot
// does, and a definition nested in another function's body is still found.
TEST(DottedFunctionDefinitions, DottedAndMethodNamesInTreeOrder) {
  NarrowBuilt b = build_narrowed(
      "function M.a() end\n"
      "local function plain() end\n"
      "function top() end\n"
      "function M.N:b() end\n"
      "local f = function() function M.a() end end\n");
  const std::vector<DottedDefinition>& defs = dotted_function_definitions(b.ctx);
  ASSERT_EQ(defs.size(), 3u);
  EXPECT_EQ(defs[0].segments, (std::vector<std::string>{"M", "a"}));
  EXPECT_EQ(defs[1].segments, (std::vector<std::string>{"M", "N", "b"}));
  EXPECT_EQ(defs[2].segments, (std::vector<std::string>{"M", "a"}));
  // The index maps a last segment to positions in the list. `M.a` is defined twice, at 0 and 2,
  // and both positions are kept in tree order instead of the later one replacing the earlier.
  EXPECT_EQ(b.ctx.narrowing_state.dotted_definitions_by_last_segment.at("a"), (std::vector<std::uint32_t>{0, 2}));
  // Computed once: the same list answers again.
  EXPECT_EQ(&dotted_function_definitions(b.ctx), &defs);
}

TEST(DottedFunctionDefinitions, ReentrantComputationStops) {
  NarrowBuilt b = build_narrowed("function M.a() end\n");
  // Sets the marker of a running computation by hand, so the next call looks like one made from
  // inside it.
  b.ctx.narrowing_state.dotted_definitions_computing = true;
  try {
    dotted_function_definitions(b.ctx);
    // Reached if the call returns normally; without this line, a missing stop would let the test
    // pass.
    FAIL() << "expected a stop";
  } catch (const platform::InvariantError& e) {
    EXPECT_EQ(e.message(), "reentrant init");
  }
}

TEST(DirectCallGuard, GuardedParameterPosition) {
  NarrowBuilt b = build_narrowed("local function G(self, value, ...) end\n");
  const FunctionIndex f = *local_function(b, "G");
  // Has to run before the loop, which gives G metadata: a function without any has no guard.
  EXPECT_EQ(direct_call_guard(b.ctx, f, false), std::nullopt);
  struct Case {
    const char* param;
    core::SecretGuardKind kind;
    bool method;
    std::optional<std::uint32_t> index;
  };
  using K = core::SecretGuardKind;
  // Positions are counted in the arguments as written at the call. `value` is the second
  // parameter, so its index is 1, but a method call doesn't write `self`, which moves it to 0.
  // `...` comes after two named parameters and gets 2. A parameter name that G doesn't have gives
  // no guard.
  for (const Case& c : std::vector<Case>{{"value", K::Accessible, false, 1},
                                          {"value", K::IsSecret, true, 0},
                                          {"...", K::AnySecret, false, 2},
                                          {"missing", K::IsSecret, false, std::nullopt}}) {
    SCOPED_TRACE(std::string(c.param) + (c.method ? " method" : ""));
    core::SecretMeta meta;
    meta.guard = core::SecretGuard{c.param, c.kind};
    // Overwrites the metadata of the previous row, so one build serves them all and f stays the
    // same function.
    with_meta(b, "G", meta);
    const std::optional<CallGuard> guard = direct_call_guard(b.ctx, f, c.method);
    ASSERT_EQ(guard.has_value(), c.index.has_value());
    if (guard) {
      EXPECT_EQ(*guard, (CallGuard{c.param, c.kind, *c.index}));
    }
  }
}

TEST(ConditionVariableNarrowing, StoredAnswersByPolarity) {
  NarrowBuilt b = build_narrowed("local ok, hp, t = 1, 2, {}\n");
  const SymbolIndex ok = *b.symbol("ok", ScopeIndex(0));
  const SymbolIndex hp = *b.symbol("hp", ScopeIndex(0));
  const SymbolIndex t = *b.symbol("t", ScopeIndex(0));
  // Asked before anything is stored: a variable without an entry has no answer.
  EXPECT_EQ(condition_variable_narrowing(b.ctx, ok, true), std::nullopt);
  ConditionVariableFacts facts;
  // The boolean tells whether the listed targets are secret. False becomes a NotSecret answer with
  // all targets, here hp and t.x; true becomes a SecretIs answer, which names a single target.
  facts.narrowing_true = ConditionVariableNarrowing{{FactTarget::symbol(hp), FactTarget::path(t, {"x"})}, false};
  facts.narrowing_false = ConditionVariableNarrowing{{FactTarget::symbol(hp)}, true};
  b.ctx.narrowing_state.condition_variables.insert_or_assign(ok, facts);
  EXPECT_EQ(condition_variable_narrowing(b.ctx, ok, true),
            std::optional<SecretNarrowing>(NotSecret{{FactTarget::symbol(hp), FactTarget::path(t, {"x"})}}));
  EXPECT_EQ(condition_variable_narrowing(b.ctx, ok, false),
            std::optional<SecretNarrowing>(SecretIs{FactTarget::symbol(hp)}));
  // A secret answer with an empty target list has nothing to name, so it has to read as no answer
  // and must not touch a first element.
  facts.narrowing_false = ConditionVariableNarrowing{{}, true};
  facts.narrowing_true.reset();
  // The map holds its own copy, so the changes to facts have no effect on the lookups until they
  // are stored again.
  b.ctx.narrowing_state.condition_variables.insert_or_assign(ok, facts);
  EXPECT_EQ(condition_variable_narrowing(b.ctx, ok, false), std::nullopt);
  EXPECT_EQ(condition_variable_narrowing(b.ctx, ok, true), std::nullopt);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
