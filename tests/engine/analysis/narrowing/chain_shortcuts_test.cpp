// The shortcuts of long condition chains build exactly what the long way round builds: an
// elseif branch that leaves out the earlier conditions whose failure records nothing, and
// an `and` / `or` whose right operand puts the condition cells' entries back.
#include <gtest/gtest.h>

#include <string>

#include "build_fingerprint.hpp"
#include "engine/analysis/ir/chain_shortcuts.hpp"
#include "engine/analysis/narrowing/condition_walks.hpp"
#include "narrowing_fixture.hpp"
#include "scans_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

// Turns a shortcut off for one build.
class LongWay {
 public:
  explicit LongWay(bool& shortcut) : shortcut_(shortcut) { shortcut_ = false; }
  ~LongWay() { shortcut_ = true; }
  LongWay(const LongWay&) = delete;
  LongWay& operator=(const LongWay&) = delete;

 private:
  bool& shortcut_;
};

void expect_same_builds(const std::string& source, bool& shortcut) {
  const NarrowBuilt fast = build_narrowed(source);
  std::optional<NarrowBuilt> slow;
  {
    const LongWay off(shortcut);
    slow.emplace(build_narrowed(source));
  }
  EXPECT_EQ(build_fingerprint(fast.ctx), build_fingerprint(slow->ctx));
  EXPECT_TRUE(fast.ctx.facts == slow->ctx.facts);
  EXPECT_EQ(fast.ctx.ir.conditions, slow->ctx.ir.conditions);
  EXPECT_EQ(fast.ctx.scope_flavor_guards, slow->ctx.scope_flavor_guards);
  EXPECT_EQ(fast.ctx.narrowing.secret_ranges, slow->ctx.narrowing.secret_ranges);
  EXPECT_EQ(fast.ctx.ir_state.correlated_groups, slow->ctx.ir_state.correlated_groups);
  EXPECT_EQ(fast.ctx.symbol_groups, slow->ctx.symbol_groups);
}

// Number and ordered comparisons between conditions that do record facts as false: nil
// tests, string literals, type names, truthiness, field paths, secret and flavor tests.
TEST(ChainShortcuts, ElseifChainsBuildAlikeWithoutTheInertConditions) {
  const char* locals =
      "---@secret-guard value is-secret\nlocal function isSecret(value) end\n"
      "---@secret-guard value accessible\nlocal function canRead(value) end\n"
      "---@type string|number|table|nil\nlocal x = f()\nlocal t, y, n = {}, nil, 0\n";
  const char* chains[] = {
      "if x == 1 then y = 1 elseif x == 2 then y = 2 elseif x == 3 then y = 3 else y = x end\n",
      "if not x then y = 0 elseif x == 1 then y = x elseif x == 'a' then y = x elseif x > 4 then y = x\n"
      "elseif type(x) == 'string' then y = x:upper() elseif 5 == x then y = x elseif t.k then y = t.k\n"
      "elseif x <= -2 then y = x elseif x == nil then y = 1 else y = x end\nprint(x, y)\n",
      "if t.a == nil then return elseif n == 1 then n = 2 elseif t.b then t.c = 1\n"
      "elseif n >= 3 then n = t.a end\nprint(t.a, t.b, n)\n",
      "if isSecret(x) then y = 1 elseif x == 2 then y = x elseif not canRead(t.k) then y = t.k\n"
      "elseif x < 3 then y = 3 elseif canRead(x) then y = x.z end\nprint(y, t.k.q)\n",
      "if WOW_PROJECT_ID == 1 then y = 1 elseif x == 2 then y = 2 elseif WOW_PROJECT_ID == WOW_PROJECT_MAINLINE then\n"
      "y = 3 elseif n > 2 then y = n end\n",
      "for i = 1, 3 do if i == 1 then n = 1 elseif x then n = 2 elseif i == 2 then break elseif x == 'b' then\n"
      "n = #x else n = i end end\nprint(n)\n",
      "local function g(v) if v == 1 then return 'a' elseif v == 2 then return 'b' elseif v then\n"
      "if v == 3 then return 'c' elseif v == 4 then return nil end end return v end\nprint(g(x))\n",
  };
  for (const char* chain : chains) {
    SCOPED_TRACE(chain);
    expect_same_builds(std::string(locals) + chain, ir::ChainShortcuts::skip_inert_failed_conditions);
  }
}

// Right operands holding chains of their own, with facts that the cells carry along.
TEST(ChainShortcuts, AndOrChainsBuildAlikeWithoutKeepingTheCells) {
  const char* sources[] = {
      "local a, b, c, d = f()\nlocal r = a and b or c and d or a and c or b and d\nprint(r)\n",
      "local a, t = f()\nlocal r = a and t.x or t.y and t.x.z or not a and t.w or (a or t.v) and t.v.u\n",
      "local a, b = f()\nif type(a) == 'string' and a:len() or a == nil and b or b ~= nil and b.k or a then\n"
      "print(a, b) end\n",
      "---@secret-guard value accessible\nlocal function canRead(value) end\nlocal a, t = f()\n"
      "local r = canRead(a) and a.x or canRead(t.k) and t.k.y or issecretvalue(a) and t or canRead(t) and t.w\n",
      "local a, b = f()\nlocal r = WOW_PROJECT_ID == WOW_PROJECT_MAINLINE and a or b and (a or b and a.x) or a and b\n",
      "local a, b = f()\nlocal r = a and (b and a.x or a.y) or b and (a or b.z) and g(a and b or a)\n",
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    expect_same_builds(source, ir::ChainShortcuts::keep_condition_cells);
  }
}

TEST(ChainShortcuts, ConditionsWhoseFailureRecordsNothing) {
  struct Case {
    const char* condition;
    bool nothing;
  };
  const Case cases[] = {
      {"x == 1", true},
      {"1 == x", true},
      {"x == -2.5", true},
      {"t.k == 0x10", true},
      {"f(x) == 3", true},
      {"x < y", true},
      {"n >= 3", true},
      {"#t > 0", true},
      // The project id against a number is no flavor test.
      {"WOW_PROJECT_ID == 1", true},
      {"WOW_PROJECT_ID > 2", true},
      // Each of these records something when false.
      {"x ~= 1", false},
      {"x == 'a'", false},
      {"x == nil", false},
      {"x == true", false},
      {"'a' == 1", false},
      {"x == y", false},
      {"type(x) == 'string'", false},
      {"WOW_PROJECT_ID == WOW_PROJECT_MAINLINE", false},
      {"(x == 1)", false},
      {"x", false},
      {"not x", false},
      {"x == 1 and y", false},
      {"f(x)", false},
  };
  for (const Case& c : cases) {
    const ScannedCondition scanned = scan(std::string("local x, y, n, t = f()\nif ") + c.condition + " then end\n");
    EXPECT_EQ(narrowing::failure_records_nothing(scanned.condition()), c.nothing) << c.condition;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
