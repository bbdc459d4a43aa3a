// Return statements: the function's return slots, the implicit nil return, filling
// declared positions from a last call or `...`, and the module's declared return.
#include <gtest/gtest.h>

#include "branch_fixture.hpp"
#include "engine/analysis/ir/function_definition.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/ir/statement_handlers.hpp"
#include "expr_printer.hpp"
#include "stand_in_handlers.hpp"

namespace orvane::engine::analysis::testing {
namespace {

// `local function f` with as many declared returns as the number after `-- returns`.
void local_function_with_returns(ir::StatementSite& site) {
  // Runs first because it registers the function; the declared returns are then put on the newest
  // function in the list.
  stand_in_local_function(site);
  const std::string_view text = site.statement.node().tree().source();
  // The search covers the entire source, so one marker applies to each local function this handler
  // sees, wherever the marker stands.
  const std::size_t at = text.find("-- returns ");
  if (at == std::string_view::npos) return;
  // The marker text is 11 characters long, so the count is the single character behind it: for `--
  // returns 2` that is '2' - '0' = 2. Counts above 9 cannot be written this way.
  const std::size_t count = static_cast<std::size_t>(text[at + 11] - '0');
  site.ctx.function_mut(FunctionIndex(site.ctx.functions.size() - 1)).return_annotations.assign(
      count, core::ValueType::number());
}

Built walk_returns(std::string_view source) {
  // Built once and kept for the whole run, since `build` is given the address. The branch steps
  // are kept and only the handler for function definitions is swapped.
  static const ir::WalkSteps steps = [] {
    ir::WalkSteps s = branch_steps();
    s.handler(syntax::Statement::Kind::FunctionDefinition) = local_function_with_returns;
    return s;
  }();
  return build(source, TestStoreBuilder().build(), {}, {.walk = &steps});
}

// The return slots of function 0: "position:source|..." in `rets` order, each slot's newest version.
std::string newest_slots(const AnalysisContext& ctx) {
  std::string out;
  // Several slots can share a position, because branches make their own symbols; the text then
  // repeats the number, as in `0:Num(1)|0:Num(2)`. Each symbol listed must be a return slot, since
  // its position is read without a check.
  for (SymbolIndex r : ctx.function(FunctionIndex(0)).rets) {
    const Symbol& s = ctx.symbol(r);
    const SymbolVersion& v = s.versions.back();
    out += (out.empty() ? "" : "|") + std::to_string(s.name.function_ret()->index) + ":" +
           (v.source ? show(ctx, *v.source) : "none");
  }
  return out;
}

TEST(Returns, SlotsOfOneStatement) {
  struct Case {
    const char* source;
    const char* slots;
    bool implicit_nil;
  };
  // Only a bare `return` sets the implicit nil; a written `return nil` gets a slot like any other
  // value. In the row with three declared returns, position 0 is the written 1, and positions 1
  // and 2 take the first and second value of `...`, numbered from 0.
  const Case cases[] = {
      {"local function f() return end\n", "", true},
      {"local function f() return nil end\n", "0:Const(Nil)", false},
      {"local function f() return 1, 'a' end\n", "0:Num(1)|1:Str(a)", false},
      // Declared returns beyond the written ones: further results of a last call.
      {"local g\n-- returns 2\nlocal function f() return g() end\n", "0:Call(Ref(g@0))|1:Call(Ref(g@0))[1]", false},
      {"-- returns 3\nlocal function f(...) return 1, ... end\n", "0:Num(1)|1:Vararg(0)|2:Vararg(1)", false},
      // A last value that is neither a call nor `...` fills nothing; written values are never cut.
      {"-- returns 3\nlocal function f() return 1 end\n", "0:Num(1)", false},
      {"-- returns 1\nlocal function f() return 1, 2 end\n", "0:Num(1)|1:Num(2)", false},
  };
  for (const Case& c : cases) {
    Built b = walk_returns(c.source);
    EXPECT_EQ(newest_slots(b.ctx), c.slots) << c.source;
    EXPECT_EQ(b.ctx.function(FunctionIndex(0)).implicit_nil_return, c.implicit_nil) << c.source;
    // Holds for the bare `return` too: the function counts as having a return statement even
    // though it has no slots.
    EXPECT_TRUE(b.ctx.ir_state.functions_with_return.contains(FunctionIndex(0))) << c.source;
  }
}

TEST(Returns, CallValueKeepsTheCallAsEarlierSource) {
  // The functions are numbered in source order, so `f` is 0 and `h` is 1; `g` is a plain local and
  // adds none.
  Built b = walk_returns("local g\nlocal function f() return (g()) end\nlocal function h() return g() end\n");
  const SymbolVersion& grouped = b.ctx.symbol(b.ctx.function(FunctionIndex(0)).rets[0]).versions.back();
  // Parentheses cut a call down to one value, so the slot's source wraps the call instead of
  // naming it directly, and no link to the call is kept. The bare call in `h` does keep that link.
  EXPECT_EQ(show(b.ctx, *grouped.source), "Same(Call(Ref(g@0)))");
  EXPECT_FALSE(grouped.link);
  const SymbolVersion& call = b.ctx.symbol(b.ctx.function(FunctionIndex(1)).rets[0]).versions.back();
  EXPECT_EQ(show(b.ctx, *call.link), "Call(Ref(g@0))");
}

TEST(Returns, BranchesGetTheirOwnSlotSymbols) {
  Built b = walk_returns("local function f() if c then return 1 end return 2 end\n");
  const Function& f = b.ctx.function(FunctionIndex(0));
  // Two slots, although both returns fill position 0: the second return does not add a version to
  // the first one's symbol. The check is fatal because both slots are indexed next.
  ASSERT_EQ(f.rets.size(), 2u);
  EXPECT_NE(b.ctx.symbol(f.rets[0]).scope, b.ctx.symbol(f.rets[1]).scope);
  EXPECT_EQ(newest_slots(b.ctx), "0:Num(1)|0:Num(2)");
}

TEST(Returns, ModuleReturnNeedsADeclaredType) {
  Built plain = walk_returns("local M = {}\nreturn M\n");
  // Without a type comment the module's return gets no symbol at all, so the lookup itself comes
  // back empty.
  EXPECT_FALSE(lookup_name(plain.ctx, SymbolNameRef::file_return(), ScopeIndex(0)));
  Built typed = walk_returns("local M = {}\n---@type number\nreturn M\n");
  const std::optional<SymbolIndex> module = lookup_name(typed.ctx, SymbolNameRef::file_return(), ScopeIndex(0));
  ASSERT_TRUE(module);
  const SymbolVersion& v = typed.ctx.last_version(*module);
  // The declared type becomes the source, and the returned expression stays reachable through the
  // link. The type is also recorded under the symbol, as for a declared local.
  EXPECT_EQ(show(typed.ctx, *v.source), "Const(Number)");
  EXPECT_EQ(show(typed.ctx, *v.link), "Ref(M@0)");
  EXPECT_EQ(typed.ctx.ir.declared_local_types.at(*module), core::ValueType::number());
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
