// Lowering of calls: callees, arguments, flags and spans; chains lowered recursively
// below 50 levels and unrolled from 50 on with the same entries; further results.
#include <gtest/gtest.h>

#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/ir/target_expressions.hpp"
#include "expr_printer.hpp"
#include "lowering_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using syntax::SyntaxKind;

// Reduces the recorded spans to their kinds, in recording order, so one vector comparison checks
// number, order and kind together.
std::vector<std::uint8_t> span_kinds(const AnalysisContext& ctx) {
  std::vector<std::uint8_t> out;
  for (const ReceiverSpan& s : ctx.receiver_spans) out.push_back(s.kind);
  return out;
}

TEST(LowerCall, CalleesArgumentsAndSpans) {
  struct Case {
    const char* source;
    const char* expected;
    std::vector<std::uint8_t> spans;
  };
  // In the printed form a trailing `:` marks method syntax and `Same` a parenthesized callee. The
  // kinds tell the links apart: 0 for a field read, 1 for a method call, 2 for a plain call. So
  // `t.a.b()` gives 0, 0, 2, innermost link first, and `o:m(a)(b)` gives 1, 2.
  const Case cases[] = {
      {"local f return f()", "Call(Ref(f@0))", {2}},
      {"local o, x return o:m(x)", "Call(Field(Ref(o@0).m);Ref(x@0)):", {1}},
      {"local o, a, b return o:m(a)(b)", "Call(Call(Field(Ref(o@0).m);Ref(a@0)):;Ref(b@0))", {1, 2}},
      {"local f, x return (f)(x)", "Call(Same(Ref(f@0));Ref(x@0))", {2}},
      {"local f return f(1, 'a')", "Call(Ref(f@0);Num(1);Str(a))", {2}},
      {"local t return t.a.b()", "Call(Field(Field(Ref(t@0).a).b))", {0, 0, 2}},
      {"local f return f()()", "Call(Call(Ref(f@0)))", {2, 2}},
  };
  for (const Case& c : cases) {
    Lowered l = lower_returned(c.source);
    EXPECT_EQ(l.text(), c.expected) << c.source;
    EXPECT_EQ(span_kinds(l.ctx()), c.spans) << c.source;
  }
}

TEST(LowerCall, ArgumentRangesAndCallRange) {
  // Offsets count from the start of the snippet and ranges are half-open. `f` sits at 15, `1` at
  // 17, `x` at 21 behind two blanks, and the closing parenthesis at 27, so the call ends at 28 and
  // includes the line break before it.
  Lowered l = lower_returned("local f return f(1,  x --c\n)");
  const auto* call = l.ctx().expr(l.value).as<Expr::Call>();
  ASSERT_NE(call, nullptr);
  ASSERT_EQ(call->args.ranges().size(), 2u);
  EXPECT_EQ(call->args.ranges()[0], (TextRange{17, 18}));
  // Blanks and the comment behind an argument stay outside its range.
  EXPECT_EQ(call->args.ranges()[1], (TextRange{21, 22}));
  EXPECT_EQ(call->range, (TextRange{15, 28}));
}

// Argument lists up to and past eight entries (where they stop fitting in place),
// with calls among the arguments: ids, texts and ranges stay in source order.
TEST(LowerCall, ArgumentListsOfAnyLength) {
  for (int n : {0, 1, 2, 8, 9, 17}) {
    std::string source = "local f, x return f(";
    std::string expected = "Call(Ref(f@0)";
    std::vector<TextRange> ranges;
    for (int i = 0; i < n; ++i) {
      if (i > 0) source += ", ";
      // Cycles through a name, a number and a nested call, so n = 3 gives `x, 1, f(x, 2)`. The
      // nested calls lower arguments of their own while the outer list is still being gathered,
      // which would show if the two lists mixed.
      const std::string arg = i % 3 == 0 ? "x" : i % 3 == 1 ? std::to_string(i) : "f(x, " + std::to_string(i) + ")";
      // Taken after the separator and before the argument is appended, so the range covers the
      // argument alone. With n = 2 the text up to the parenthesis is 20 long: the first range is
      // 20 to 21, and `, ` moves the second to 23 to 24.
      const auto start = static_cast<TextSize>(source.size());
      ranges.push_back(TextRange{start, static_cast<TextSize>(start + arg.size())});
      source += arg;
      expected += i % 3 == 0   ? ";Ref(x@0)"
                  : i % 3 == 1 ? ";Num(" + std::to_string(i) + ")"
                               : ";Call(Ref(f@0);Ref(x@0);Num(" + std::to_string(i) + "))";
    }
    source += ")";
    expected += ")";
    Lowered l = lower_returned(source);
    EXPECT_EQ(l.text(), expected) << n;
    const auto* call = l.ctx().expr(l.value).as<Expr::Call>();
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->args.size(), static_cast<std::size_t>(n));
    // Compares the whole list at once; the ranges of nested arguments must not show up here, only
    // those of the outer call.
    EXPECT_EQ(std::vector<TextRange>(call->args.ranges().begin(), call->args.ranges().end()), ranges) << n;
  }
}

// `o:m():m()...` with `n` calls, as the recursive form lowers it.
std::string method_chain(int n, int cast_at = -1) {
  std::string s = "Ref(o@0)";
  for (int i = 0; i < n; ++i) {
    // Each pass wraps the text so far as the receiver of the next call, so the first call of the
    // source ends up innermost. Two calls give `Call(Field(Call(Field(Ref(o@0).m)):.m)):`.
    s = "Call(Field(" + s + ".m)):";
    // The cast's constant replaces everything built so far, and later passes wrap the constant
    // instead. With n = 12 and a cast at 10, the result is `Call(Field(Const(Number).m)):`. The
    // default of -1 matches no pass.
    if (i == cast_at) s = "Const(Number)";
  }
  return s;
}

// `cast_at` counts calls from zero exactly as in method_chain, so passing the same pair to both
// keeps source and expectation in step. The cast comment lands directly behind that call and
// before the next `:m`.
std::string chain_source(int n, int cast_at = -1) {
  std::string s = "local o return o";
  for (int i = 0; i < n; ++i) {
    s += ":m()";
    if (i == cast_at) s += " --[[@as number]]\n";
  }
  return s;
}

TEST(LowerCall, ChainsLowerAlikeOnBothSidesOfTheUnrollingDepth) {
  for (int n : {49, 50, 120}) {
    Lowered l = lower_returned(chain_source(n));
    EXPECT_EQ(l.text(), method_chain(n)) << n;
    // Every link has to leave a span of kind 1, not just the outermost call, whichever way the
    // chain was lowered.
    EXPECT_EQ(span_kinds(l.ctx()), std::vector<std::uint8_t>(n, 1)) << n;
    // A cast after an inner call applies to that call's value, the receiver of the next.
    Lowered cast = lower_returned(chain_source(n, 10));
    // The cast sits on the eleventh call, so even the chain of 49 has 38 more calls on top of the
    // constant.
    EXPECT_EQ(cast.text(), method_chain(n, 10)) << n;
  }
}

// Method calls and calls of fields taken in turn, `o:m().f():m()...`: the depth counts
// links of both kinds, whichever kind the outermost call is.
TEST(LowerCall, MixedChainsLowerAlikeOnBothSidesOfTheUnrollingDepth) {
  // Even links are method calls, so odd lengths end in a method call and even ones in a call of a
  // field. 50 and 51 thus reach the unrolling depth with each kind outermost.
  for (int n : {49, 50, 51, 120}) {
    std::string source = "local o return o";
    std::string expected = "Ref(o@0)";
    for (int i = 0; i < n; ++i) {
      const bool method = i % 2 == 0;
      source += method ? ":m()" : ".f()";
      expected = "Call(Field(" + expected + (method ? ".m)):" : ".f))");
    }
    EXPECT_EQ(lower_returned(source).text(), expected) << n;
  }
}

TEST(LowerCall, FlagsOnlyOnTheOutermostCall) {
  for (int n : {49, 50}) {
    ParsedContext p = parse_with_scopes(chain_source(n));
    // Every call of the chain begins with the text `o:m()`. The test relies on the lookup
    // returning the outermost one, since the expectation holds all n calls.
    const syntax::SyntaxNode call = p.find(SyntaxKind::MethodCall, "o:m()");
    const ExprId id = ir::lower_call_expression(p.ctx(), call, ScopeIndex(0), 2, true);
    // The n - 1 inner calls are expected without flags. The last link is written out by hand
    // because method_chain has no flags; the 2 and the true passed above print as `[2]` and `!`.
    std::string expected = method_chain(n - 1);
    expected = "Call(Field(" + expected + ".m))[2]!:";
    EXPECT_EQ(show(p.ctx(), id), expected) << n;
  }
}

TEST(LowerCall, DeepCallOfCallResults) {
  std::string source = "local f return f";
  for (int i = 0; i < 3000; ++i) source += "()";
  Lowered l = lower_returned(source);
  // One entry for `f` and one for each of the 3000 calls. Counting from `first` leaves out
  // anything the context held before lowering.
  EXPECT_EQ(l.ctx().exprs.size() - l.first, 3001u);
}

TEST(LowerCall, FurtherResultsAreCopies) {
  Lowered l = lower_returned("local f, x return f(x)");
  const std::size_t count = l.ctx().exprs.size();
  const std::optional<ExprId> copy = ir::call_with_result_index(l.ctx(), l.value, 2);
  ASSERT_TRUE(copy);
  // A single new entry: the callee and the arguments are not lowered a second time for the further
  // result.
  EXPECT_EQ(l.ctx().exprs.size(), count + 1);
  // Copied by value, so changing the index here leaves the stored call alone. The comparison then
  // proves that the two calls differ in nothing but the result index.
  Expr::Call expected = *l.ctx().expr(l.value).as<Expr::Call>();
  expected.result_index = 2;
  EXPECT_EQ(*l.ctx().expr(*copy).as<Expr::Call>(), expected);
  // The argument `x` is a name reference, not a call, so the function returns nothing and the
  // count checked next shows that it appended nothing either.
  EXPECT_FALSE(ir::call_with_result_index(l.ctx(), *l.ctx().expr(l.value).as<Expr::Call>()->args.begin(), 1));
  EXPECT_EQ(l.ctx().exprs.size(), count + 1);
}

TEST(LowerCall, KeyedArgumentRecordsTheEntryValue) {
  TestStoreBuilder builder;
  builder.global("Lookup");
  // The lookup runs through three maps: the callee name gives the argument position, the string at
  // that position gives an id, and the id gives the value. Here `Lookup(1, 'thing')` goes to
  // position 2, then 7, then 42. Positions count from one.
  builder.fields().keyed_argument_positions.emplace("Lookup", 2);
  builder.fields().keyed_entry_ids.emplace("thing", 7);
  builder.fields().keyed_entry_values.emplace(7, 42);
  const StoreRef store = builder.build();
  struct Case {
    const char* source;
    std::optional<std::uint64_t> target;
  };
  const Case cases[] = {
      {"return Lookup(1, 'thing')", 42},
      {"return Lookup(1, \"thing\")", 42},
      {"return Lookup('thing')", std::nullopt},       // position past the arguments
      {"return Lookup(1, 'other')", std::nullopt},    // no entry of that name
      {"local t return t:Lookup(1, 'thing')", std::nullopt},  // method syntax
  };
  for (const Case& c : cases) {
    Lowered l = lower_returned(c.source, {.store = store});
    auto it = l.ctx().keyed_call_targets.find(l.value);
    // Targets are stored under the id of the call expression. A missing entry becomes nullopt, so
    // hits and misses share one comparison.
    EXPECT_EQ(it == l.ctx().keyed_call_targets.end() ? std::nullopt : std::optional(it->second), c.target)
        << c.source;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
