// Function ends: the implicit nil return, widened single-value returns, and return-only
// overloads inferred from differently shaped return statements.
#include <gtest/gtest.h>

#include "core/value_type.hpp"
#include "engine/analysis/ir/narrowing_hooks.hpp"
#include "expr_printer.hpp"
#include "function_stand_ins.hpp"

namespace orvane::engine::analysis::testing {
namespace {

// Each return slot's versions: "position: source source ...".
std::vector<std::string> slot_versions(const AnalysisContext& ctx, const Function& f) {
  std::vector<std::string> out;
  for (SymbolIndex r : f.rets) {
    const Symbol& s = ctx.symbol(r);
    // The position comes from the slot's name, because the list can hold the same position more
    // than once: returns in different scopes have separate symbols, so "0:" may appear again after
    // "1:".
    std::string line = std::to_string(s.name.function_ret()->index) + ":";
    for (const SymbolVersion& v : s.versions) line += " " + (v.source ? show(ctx, *v.source) : "none");
    out.push_back(line);
  }
  return out;
}

// One line for each overload, with its return types joined by commas. The "ret-only " prefix tells
// inferred or tuple-made overloads from those that have a full signature.
std::vector<std::string> overload_returns(const Function& f) {
  std::vector<std::string> out;
  for (const core::ResolvedOverload& o : f.overloads) {
    std::string line;
    for (const core::ValueType& t : o.returns) line += (line.empty() ? "" : ", ") + core::to_debug_string(t);
    out.push_back((o.is_return_only ? "ret-only " : "") + line);
  }
  return out;
}

// The reference points into the context of `b`, so the build must outlive it. The head is a prefix
// match and the first hit wins.
const Function& only(const Built& b, std::string_view head) { return b.ctx.function(function_named(b.ctx, head)); }

TEST(FunctionEnd, ImplicitNilReturn) {
  struct Case {
    const char* source;
    bool implicit_nil;
  };
  // A body falls off its end if one path reaches it. In the second case the call to `g` has no
  // known target and so counts as returning. In the last case both branches return, which leaves
  // no such path.
  const Case cases[] = {
      {"local function f() if x then return 1 end end\n", true},
      {"local function f() g() end\n", true},
      {"local function f() return 1 end\n", false},
      {"local function f() if x then return 1 else return 2 end end\n", false},
  };
  for (const Case& c : cases) {
    Built b = build_functions(c.source);
    EXPECT_EQ(only(b, "function f").implicit_nil_return, c.implicit_nil) << c.source;
  }
}

// Every target of the call is `---@noreturn`: the body does not fall off its end.
class NoReturnTargets : public ir::NarrowingHooks {
 public:
  std::vector<FunctionIndex> guard_call_targets(const AnalysisData&, const syntax::SyntaxNode& call,
                                                ScopeIndex) const override {
    // The sources below define `fail` first, so it is function 0. Other calls get no target, which
    // must not count as never returning.
    if (call.text().find("fail") != std::string_view::npos) return {FunctionIndex(0)};
    return {};
  }
};

TEST(FunctionEnd, NeverReturningCallEndsTheBody) {
  auto hooks = std::make_shared<NoReturnTargets>();
  Built b = build_functions("---@noreturn\nlocal function fail() end\nlocal function f() fail() end\n"
                            "local function g() other() end\n", {}, hooks);
  // The head includes the parentheses because "function f" alone would already match "function
  // fail", which comes first in the source.
  EXPECT_FALSE(only(b, "function f()").implicit_nil_return);
  EXPECT_TRUE(only(b, "function g()").implicit_nil_return);
  // A target without the tag returns.
  Built plain = build_functions("local function fail() end\nlocal function f() fail() end\n", {}, hooks);
  EXPECT_TRUE(only(plain, "function f()").implicit_nil_return);
}

TEST(FunctionEnd, WidensSingleReturnsToTheWidestStatement) {
  ir::AnalysisOptions off;
  // Return-only overloads are switched off so that the slots show the effect of widening alone.
  off.correlated_return_overloads = false;
  struct Case {
    const char* source;
    std::vector<std::string> slots;
  };
  // A lone call or `...` can yield several values, so it is spread to the width of the widest
  // return. Next to `return nil, 'err'` the width is 2, and `g()` gains slot 1 as `Call(?)[1]`.
  // Next to three values, `...` gains slots 1 and 2. In the first case the call is the widest
  // return itself and nothing is added. In the last case the return in the function's own scope
  // adds a version to the declared slot 0, while the one inside the `if` gets slots of its own.
  const Case cases[] = {
      {"local function f() return g() end\n", {"0: Call(?)"}},
      {"local function f() if x then return nil, 'err' end return g() end\n",
       {"0: Const(Nil)", "1: Str(err)", "0: Call(?)", "1: Call(?)[1]"}},
      {"local function f(...) if x then return 1, 2, 3 end return ... end\n",
       {"0: Num(1)", "1: Num(2)", "2: Num(3)", "0: Vararg(0)", "1: Vararg(1)", "2: Vararg(2)"}},
      // Other single values are left alone.
      {"local function f() if x then return 1, 2 end return y end\n", {"0: Num(1)", "1: Num(2)", "0: ?"}},
      // A declared return list turns widening off.
      {"---@return number, number\nlocal function f() if x then return 1, 2 end return g() end\n",
       {"0: Const(Number) Call(?)", "1: Const(Number)", "0: Num(1)", "1: Num(2)"}},
  };
  for (const Case& c : cases) {
    Built b = build_functions(c.source, off);
    EXPECT_EQ(slot_versions(b.ctx, only(b, "function f")), c.slots) << c.source;
  }
}

TEST(FunctionEnd, WidenedSlotBelongsToItsStatement) {
  ir::AnalysisOptions off;
  off.correlated_return_overloads = false;
  Built b = build_functions("local function f() if x then return nil, 'err' end return g() end\n", off);
  const Function& f = only(b, "function f");
  const Symbol& widened = b.ctx.symbol(f.rets.back());
  // The list holds the two slots of the `if` branch, then slot 0 of `return g()` at index 2, then
  // the widened slot 1 at the end. The added slot must share scope and definition with index 2,
  // not with the branch that set the width.
  const Symbol& first = b.ctx.symbol(f.rets[2]);
  EXPECT_EQ(widened.scope, first.scope);
  EXPECT_EQ(widened.versions[0].def, first.versions[0].def);
  // `return g()` stands directly in the body, so its scope is the function's own and not the
  // branch's.
  EXPECT_EQ(widened.scope, f.scope);
}

TEST(FunctionEnd, InferredReturnOverloads) {
  Built b = build_functions("local function f(x, y) if y then return x, nil end return nil, 'bad' end\n");
  const Function& f = only(b, "function f");
  // An unannotated parameter returned as it stands becomes a type variable, here `x` as T1. `y` is
  // only tested and gets none. A literal keeps its type but not its value, so 'bad' shows as
  // String(None).
  EXPECT_EQ(overload_returns(f),
            (std::vector<std::string>{"ret-only TypeVariable(\"T1\"), Nil", "ret-only Nil, String(None)"}));
  ASSERT_EQ(f.generics.size(), 1u);
  EXPECT_EQ(f.generics[0].name, "T1");
  EXPECT_EQ(f.generic_constraints_raw[0].name, "T1");
  // The parameter's entry version must get the same type variable as the overload, or the argument
  // and the returned value would not be linked.
  EXPECT_EQ(b.ctx.symbol(f.args[0]).versions[0].resolved, core::ValueType::type_variable("T1"));
  EXPECT_TRUE(b.ctx.ir_state.inferred_overload_functions.contains(function_named(b.ctx, "function f")));
  // Only `Any` positions wait for type resolution; the literal and generic ones need nothing.
  EXPECT_TRUE(b.ctx.ir_state.pending_overload_returns.empty());

  Built open = build_functions("local function f(x) if x then return g(), 1 end return 'a', h() end\n");
  const Function& o = only(open, "function f");
  EXPECT_EQ(overload_returns(o), (std::vector<std::string>{"ret-only Any, Number", "ret-only String(None), Any"}));
  // Each entry names an overload and a position within it: `g()` is overload 0, position 0, and
  // `h()` is overload 1, position 1. The literals beside them are already typed and are not
  // queued.
  ASSERT_EQ(open.ctx.ir_state.pending_overload_returns.size(), 2u);
  const PendingReturnEntry& first = open.ctx.ir_state.pending_overload_returns[0];
  EXPECT_EQ((std::pair{first.overload, first.position}), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));
  EXPECT_EQ(show(open.ctx, first.exprs.at(0)), "Call(?)");
  EXPECT_EQ(open.ctx.ir_state.pending_overload_returns[1].overload, 1u);

  // One return statement and the fall-through off the end are two shapes.
  Built falls = build_functions("local function f() if x then return 1, 'a' end end\n");
  // The fall-through shape is filled with Nil to the width of the return statement, so both
  // overloads have two positions.
  EXPECT_EQ(overload_returns(only(falls, "function f")),
            (std::vector<std::string>{"ret-only Number, String(None)", "ret-only Nil, Nil"}));
}

TEST(FunctionEnd, NoInferredOverloads) {
  ir::AnalysisOptions off;
  off.correlated_return_overloads = false;
  struct Case {
    const char* source;
    ir::AnalysisOptions options;
  };
  // In the first case the returns differ only in the number's value, and shapes compare types, so
  // both are the same Number and boolean pair.
  const Case cases[] = {
      // One shape.
      {"local function f() if x then return 1, true end return 2, true end\n", {}},
      // One return statement and no fall-through.
      {"local function f() return 1, 2 end\n", {}},
      // One value and the fall-through: a single position makes no overload.
      {"local function f() if x then return 1 end end\n", {}},
      // A declared return list.
      {"---@return number\nlocal function f() if x then return 1, 2 end return nil end\n", {}},
      // The option is off.
      {"local function f() if x then return 1, 'a' end return nil end\n", off},
  };
  for (const Case& c : cases) {
    Built b = build_functions(c.source, c.options);
    const Function& f = only(b, "function f");
    EXPECT_TRUE(std::none_of(f.overloads.begin(), f.overloads.end(),
                             [](const core::ResolvedOverload& o) { return o.is_return_only; }))
        << c.source;
    // The function must also stay out of the set of inferred ones, not just end up without such
    // overloads.
    EXPECT_TRUE(b.ctx.ir_state.inferred_overload_functions.empty()) << c.source;
  }
}

TEST(FunctionEnd, InferredGenericNames) {
  // A name the function already has is skipped; an annotated parameter keeps its entry.
  Built b = build_functions(
      "---@generic T1\n---@param b string\nlocal function f(a, b) if a then return a, b end return nil, nil end\n");
  const Function& f = only(b, "function f");
  // `a` becomes T2 because T1 is taken by the `---@generic` line. `b` is annotated, so it gets no
  // type variable and its position shows Any.
  EXPECT_EQ(overload_returns(f), (std::vector<std::string>{"ret-only TypeVariable(\"T2\"), Any", "ret-only Nil, Nil"}));
  ASSERT_EQ(f.generics.size(), 2u);
  EXPECT_EQ(f.generics[1].name, "T2");

  // Falling off the end adds a nil shape.
  Built fall = build_functions("local function f(a) if a then return a, 1 end end\n");
  EXPECT_EQ(overload_returns(only(fall, "function f")),
            (std::vector<std::string>{"ret-only TypeVariable(\"T1\"), Number", "ret-only Nil, Nil"}));
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
