// If chains: conditions and branch scopes, the facts each branch starts with, lazy
// assignments, the records queued for the joins, field-path merges and the facts
// recorded after the chain.
#include <gtest/gtest.h>

#include "branch_fixture.hpp"
#include "engine/analysis/ir/if_joins.hpp"
#include "expr_printer.hpp"

namespace orvane::engine::analysis::testing {
namespace {

// Joins the records in lowering order as "expression/flag", so one string checks order, lowered
// form and flag together.
std::string condition_texts(const AnalysisContext& ctx) {
  std::string out;
  for (const ConditionRecord& c : ctx.ir.conditions)
    out += (out.empty() ? "" : " ") + show(ctx, c.expr) + "/" + std::to_string(c.flag_b);
  return out;
}

TEST(IfChains, ConditionsAndBranchFacts) {
  auto fake = std::make_shared<BranchNarrowing>();
  const std::string source = "local a, b\nif a then x() elseif b then y() else z() end\n";
  Built b = walk_branches(source, fake);
  // Scopes 1 (then), 2 (elseif), 3 (else); conditions lowered in order.
  EXPECT_EQ(b.ctx.scopes.size(), 4u);
  EXPECT_EQ(condition_texts(b.ctx), "Ref(a@0)/0 Ref(b@0)/0");
  // Gives "start..end" with the end exclusive. It searches for the first match, so each marker
  // must occur once in the source: `x()` starts at 21, which makes "21..24".
  const auto block_of = [&](const char* from, const char* to) {
    return std::to_string(source.find(from)) + ".." + std::to_string(source.find(to) + std::string(to).size());
  };
  // The range opens at the `elseif` keyword, not at the block, and ends after `y()`: "25..42" for
  // this source.
  const std::string elseif_branch = std::to_string(source.find("elseif")) + ".." + std::to_string(source.find("y()") + 3);
  EXPECT_EQ(fake->calls,
            (std::vector<std::string>{
                "true a in 1", "secret a in 1 " + block_of("x()", "x()"),
                // The elseif: the first condition failed, over the branch's range, then its own holds.
                "false a in 2", "clears in 2 " + elseif_branch, "true b in 2", "secret b in 2 " + block_of("y()", "y()"),
                // The else: every condition failed.
                "false a in 3", "secret not a in 3 " + block_of("z()", "z()"), "false b in 3",
                "secret not b in 3 " + block_of("z()", "z()")}));
}

// A condition whose failure records nothing is left out of the later branches; the else
// still takes every condition, and each branch its own.
TEST(IfChains, LaterBranchesLeaveOutConditionsWhoseFailureRecordsNothing) {
  auto fake = std::make_shared<BranchNarrowing>();
  // Marks `k` as the condition whose failure yields no facts. It is the second of four, so there
  // are both later `elseif` branches and an `else` to compare.
  fake->records_nothing = [](const syntax::AstExpr& c) { return c.node().text() == "k"; };
  const std::string source = "local a, b, c, k\nif a then x() elseif k then y() elseif b then z() elseif c then w() else v() end\n";
  walk_branches(source, fake);
  std::vector<std::string> failed;
  for (const std::string& call : fake->calls)
    if (call.rfind("false ", 0) == 0) failed.push_back(call);
  // Scopes 2 to 4 are the `elseif` branches and 5 is the `else`. "false k" is absent from 3 and 4
  // but present in 5, where the order of the conditions is kept.
  EXPECT_EQ(failed, (std::vector<std::string>{"false a in 2", "false a in 3", "false a in 4", "false b in 4",
                                               "false a in 5", "false k in 5", "false b in 5", "false c in 5"}));
}

TEST(IfChains, ElseReturnsFlagOnConditions) {
  Built b = walk_branches("local a\nlocal function f() if a then x() else return end end\n");
  // The flag is 1 because the `else` returns. With an `else` that runs on, as in the first test,
  // it stays 0.
  EXPECT_EQ(condition_texts(b.ctx), "Ref(a@0)/1");
}

TEST(IfChains, LazyAssignment) {
  auto fake = std::make_shared<BranchNarrowing>();
  Built b = walk_branches("local cfg\nif not cfg then cfg = {} end\n", fake);
  EXPECT_TRUE(b.ctx.ir_state.lazily_assigned_symbols.contains(root_symbol(b.ctx, "cfg")));
  // Two near misses: the branch assigns a name other than the tested one, or the chain has a
  // second arm. Either is enough to keep `cfg` out of the set.
  for (const char* other : {"local cfg\nif not cfg then other = {} end\n",
                            "local cfg\nif not cfg then cfg = {} elseif x then y() end\n"}) {
    Built o = walk_branches(other, fake);
    EXPECT_TRUE(o.ctx.ir_state.lazily_assigned_symbols.empty()) << other;
  }
}

// The after-chain record: how many leading branches return, and the kind byte.
TEST(IfChains, AfterChainRecords) {
  struct Case {
    const char* body;
    std::uint64_t returning;
    std::uint8_t kind;
  };
  // The count stops at the first branch that does not return, so the last row gives 1 although its
  // third branch returns too. The kind is 1 for a lone `if` without `else`, whether or not it
  // returns. For longer chains it is 0 when the first branch returns and 2 when it does not.
  const Case cases[] = {
      {"if a then x() end", 0, 1},
      {"if a then return end", 1, 1},
      {"if a then x() else y() end", 0, 2},
      {"if a then return else y() end", 1, 0},
      {"if a then x() elseif b then y() end", 0, 2},
      {"if a then return elseif b then return elseif c then y() end", 2, 0},
      {"if a then return elseif b then y() elseif c then return end", 1, 0},
  };
  for (const Case& c : cases) {
    ir::WalkSteps steps = branch_steps();
    std::vector<ir::AfterIfRecord> seen;
    // Replaces the step with a recorder. `steps` and `seen` are used by address or reference, so
    // both must outlive the build below.
    steps.after_if = [&seen](AnalysisContext&, const ir::AfterIfRecord& r) { seen.push_back(r); };
    build(std::string("local function f() ") + c.body + " end\n", TestStoreBuilder().build(), {}, {.walk = &steps});
    ASSERT_EQ(seen.size(), 1u) << c.body;
    EXPECT_EQ(seen[0].returning_branches, c.returning) << c.body;
    EXPECT_EQ(seen[0].kind, c.kind) << c.body;
  }
}

TEST(IfChains, JoinRecords) {
  struct Case {
    const char* body;
    std::vector<std::size_t> branches;  // scope ids
    bool fallthrough;
  };
  // Scope 0 is the file and 1 the body of `f`, so branches count from 2. A returning branch uses
  // up its id but is left out of the list: in the second row scope 2 returns and 3 alone remains.
  // Fall-through is true exactly in the rows without an `else`.
  const Case cases[] = {
      {"if a then x() end", {2}, true},
      {"if a then return elseif b then y() end", {3}, true},
      {"if a then x() elseif b then return else z() end", {2, 4}, false},
  };
  for (const Case& c : cases) {
    ir::WalkSteps steps = branch_steps();
    std::vector<ir::IfRecord> seen;
    steps.join_if = [&seen](AnalysisContext&, const ir::WalkState&, const ir::IfRecord& r) { seen.push_back(r); };
    build(std::string("local function f() ") + c.body + " end\n", TestStoreBuilder().build(), {}, {.walk = &steps});
    ASSERT_EQ(seen.size(), 1u) << c.body;
    std::vector<std::size_t> scopes;
    for (ScopeIndex s : seen[0].branch_scopes) scopes.push_back(s.value());
    EXPECT_EQ(scopes, c.branches) << c.body;
    EXPECT_EQ(seen[0].has_fallthrough, c.fallthrough) << c.body;
    // The join belongs to the scope around the chain, here the function body, and not to any of
    // the branches.
    EXPECT_EQ(seen[0].scope, ScopeIndex(1)) << c.body;
  }
  // Every path returns, or every leading branch does: no join.
  for (const char* body : {"if a then return else return end", "if a then return elseif b then return end"}) {
    ir::WalkSteps steps = branch_steps();
    int joins = 0;
    steps.join_if = [&joins](AnalysisContext&, const ir::WalkState&, const ir::IfRecord&) { ++joins; };
    build(std::string("local function f() ") + body + " end\n", TestStoreBuilder().build(), {}, {.walk = &steps});
    EXPECT_EQ(joins, 0) << body;
  }
}

// ---- field paths

std::string path_value(const AnalysisContext& ctx, std::string_view root, std::vector<std::string> names) {
  const auto at = ctx.facts.class_facts.find(ScopeIndex(0));
  if (at == ctx.facts.class_facts.end()) return "none";
  const auto it = at->second.find(model::FactTarget::path(root_symbol(ctx, root), std::move(names)));
  return it == at->second.end() ? "none" : show(ctx, it->second);
}

std::shared_ptr<BranchNarrowing> unset_paths() {
  auto fake = std::make_shared<BranchNarrowing>();
  fake->unset_path = [](const syntax::AstExpr& condition) -> std::optional<std::vector<std::string>> {
    const std::string text(condition.node().text());
    // Accepts `not` followed by a dotted path. A bare condition such as `c` gives nullopt, so the
    // same fake can serve chains that do not test a path.
    if (text.rfind("not ", 0) != 0 || text.find('.') == std::string::npos) return std::nullopt;
    // Dropping the four characters of "not " turns "not t.a" into "t.a", which splits into {"t",
    // "a"}. The split is made at the first dot, so a path with more dots would keep the rest as
    // one name.
    const std::string path = text.substr(4);
    return std::vector<std::string>{path.substr(0, path.find('.')), path.substr(path.find('.') + 1)};
  };
  return fake;
}

TEST(IfFieldPaths, MergesWithAndWithoutElse) {
  struct Case {
    const char* source;
    const char* value;
  };
  // Merge order is branch values in source order, then the value from before the chain when
  // control can skip every branch. With an `else` that last value drops out, which is why row two
  // has no Num(1).
  const Case cases[] = {
      {"local t = {}\nt.a = 1\nif c then t.a = 2 end\n", "Merge[Num(2),Num(1)]"},
      {"local t = {}\nt.a = 1\nif c then t.a = 2 else t.a = 3 end\n", "Merge[Num(2),Num(3)]"},
      // The condition tests the path for being unset: no fall-through value.
      {"local t = {}\nt.a = 1\nif not t.a then t.a = 2 end\n", "Num(2)"},
      // Unknown before the chain: nothing is known after it.
      {"local t = {}\nif c then t.a = 2 end\n", "none"},
      // Changed deeper inside a branch (not merged into it): nothing recorded.
      {"local t = {}\nt.a = 1\nif c then do t.a = 2 end end\n", "Num(1)"},
  };
  for (const Case& c : cases) {
    Built b = walk_branches(c.source, unset_paths());
    EXPECT_EQ(path_value(b.ctx, "t", {"a"}), c.value) << c.source;
  }
}

TEST(IfFieldPaths, IgnoredPaths) {
  // A table local to the branch.
  Built local = walk_branches("if c then local t = {} t.a = 1 end\n", unset_paths());
  // Stricter than a "none" from `path_value`: the file scope must have no facts entry at all.
  EXPECT_TRUE(local.ctx.facts.class_facts.find(ScopeIndex(0)) == local.ctx.facts.class_facts.end());
  // A path with a fact in the enclosing chain keeps its value.
  class WithFact : public BranchNarrowing {
   public:
    // Ignores the target scope and polarity and puts the truthy fact in the file scope, so it lies
    // in the chain around the branch rather than in the branch itself.
    void record_condition_facts(AnalysisContext& ctx, const syntax::AstExpr&, ScopeIndex, ScopeIndex,
                                bool) const override {
      ctx.facts.truthy[ScopeIndex(0)].insert(model::FactTarget::path(root_symbol(ctx, "t"), {"a"}));
    }
  };
  Built fact = walk_branches("local t = {}\nt.a = 1\nif c then t.a = 2 end\n", std::make_shared<WithFact>());
  // The same source gives Merge[Num(2),Num(1)] in the test above. The one difference is the truthy
  // fact, so it must be what stops the merge.
  EXPECT_EQ(path_value(fact.ctx, "t", {"a"}), "Num(1)");
}

// A branch whose condition made the path non-nil adds no value; one that narrowed its
// type makes the path unknown after the chain.
TEST(IfFieldPaths, BranchFactsOnThePath) {
  class PathFacts : public BranchNarrowing {
   public:
    void record_condition_facts(AnalysisContext& ctx, const syntax::AstExpr& condition, ScopeIndex, ScopeIndex target,
                                bool polarity) const override {
      const model::FactTarget key = model::FactTarget::path(root_symbol(ctx, "t"), {"a"});
      const std::string text(condition.node().text());
      // Facts are written for a condition that holds, into the scope given as target. Doing so for
      // a failed one too would mark the `else` and change the merges expected below.
      if (polarity && text == "d") ctx.facts.non_nil[target].insert(key);
      if (polarity && text == "e") ctx.facts.narrowed_types[target].insert_or_assign(key, core::ValueType::number());
    }
  };
  auto fake = std::make_shared<PathFacts>();
  const char* prefix = "local t = {}\nt.a = 1\n";
  struct Case {
    const char* chain;
    const char* value;
  };
  // The three rows differ in the middle condition alone. `x` records no fact, so its branch adds
  // the earlier Num(1). `d` makes the path non-nil and its branch adds nothing. `e` narrows the
  // type, so no merge is written and the lookup still finds Num(1) from `t.a = 1`.
  const Case cases[] = {
      {"if c then t.a = 2 elseif d then g() else t.a = 3 end\n", "Merge[Num(2),Num(3)]"},
      {"if c then t.a = 2 elseif x then g() else t.a = 3 end\n", "Merge[Num(2),Num(1),Num(3)]"},
      {"if c then t.a = 2 elseif e then g() else t.a = 3 end\n", "Num(1)"},
  };
  for (const Case& c : cases) {
    Built b = walk_branches(std::string(prefix) + c.chain, fake);
    EXPECT_EQ(path_value(b.ctx, "t", {"a"}), c.value) << c.chain;
  }
}

// ---- facts after the chain

TEST(AfterIf, FailedConditionsOfReturningBranches) {
  auto fake = std::make_shared<BranchNarrowing>();
  const std::string source = "local function f(x)\n  if not x then return end\n  g(x)\nend\n";
  walk_branches(source, fake);
  // Offset just past the `end` of the `if`, 46 here. The search text includes the following line
  // so that it cannot match the function's own `end`.
  const std::string chain_end = std::to_string(source.find("end\n  g") + 3);
  const std::string body_end = std::to_string(source.find("g(x)") + 4);
  std::vector<std::string> after;
  for (const std::string& call : fake->calls)
    if (call.rfind("failed", 0) == 0 || call.rfind("clears", 0) == 0) after.push_back(call);
  // The failed condition is reported in scope 1, the function body, because the returning branch
  // never reaches the code after the chain. The clearing check then covers the rest of that body,
  // from 46 to 53.
  EXPECT_EQ(after, (std::vector<std::string>{"failed not x in 1 until " + chain_end,
                                             "clears in 1 " + chain_end + ".." + body_end}));
  // No returning branch: no failed conditions.
  fake->calls.clear();
  walk_branches("local function f(x)\n  if not x then g() end\nend\n", fake);
  for (const std::string& call : fake->calls) EXPECT_NE(call.rfind("failed", 0), 0u) << call;
}

TEST(AfterIf, CorrelatedPairsAndImplications) {
  auto fake = std::make_shared<BranchNarrowing>();
  // Each condition text stands for a pair of name sets: `p` and `q` are mirror images, and `r`
  // repeats `p`. This sets up the mirrored and the equal case without real conditions.
  fake->name_sets = [](const AnalysisContext& ctx, const syntax::AstExpr& condition)
      -> std::optional<ir::ConjunctNameSets> {
    const SymbolIndex a = root_symbol(ctx, "a");
    const SymbolIndex b = root_symbol(ctx, "b");
    const std::string text(condition.node().text());
    if (text == "p") return ir::ConjunctNameSets{{a}, {b}};
    if (text == "q") return ir::ConjunctNameSets{{b}, {a}};
    if (text == "r") return ir::ConjunctNameSets{{a}, {b}};
    return std::nullopt;
  };
  Built mirrored = walk_branches("local a, b\nif p then return elseif q then return end\n", fake);
  // `p` pairs a with b and `q` pairs b with a, and together these make one group of the two
  // symbols.
  EXPECT_EQ(mirrored.ctx.symbol_groups,
            (std::vector<std::vector<SymbolIndex>>{{root_symbol(mirrored.ctx, "a"), root_symbol(mirrored.ctx, "b")}}));
  // Two implications, one per distinct (list, key, scope).
  ASSERT_EQ(mirrored.ctx.ir_state.symbol_group_facts.size(), 2u);
  EXPECT_EQ(mirrored.ctx.ir_state.symbol_group_facts[0].key, root_symbol(mirrored.ctx, "b"));
  Built equal = walk_branches("local a, b\nif p then return elseif r then return end\n", fake);
  EXPECT_TRUE(equal.ctx.symbol_groups.empty());
  // `r` gives the same implication as `p`, so the second is not stored again, and without a
  // mirrored pair there is no group.
  EXPECT_EQ(equal.ctx.ir_state.symbol_group_facts.size(), 1u);
  // Assigning b ends its group and the implications keyed on it; a's stays.
  Built reassigned = build("local a, b\nif p then return elseif q then return end\nb = 1\n", TestStoreBuilder().build(), {},
                          {.narrowing = fake});
  EXPECT_TRUE(reassigned.ctx.symbol_groups.empty());
  ASSERT_EQ(reassigned.ctx.ir_state.symbol_group_facts.size(), 1u);
  EXPECT_EQ(reassigned.ctx.ir_state.symbol_group_facts[0].key, root_symbol(reassigned.ctx, "a"));
}

TEST(AfterIf, FirstBranchCreatesTheTestedPath) {
  auto fake = unset_paths();
  walk_branches("local t = {}\nif not t.a then t.a = {} end\n", fake);
  // Counted rather than searched for, since the call must come exactly once. "in 0" is the scope
  // around the chain, where the path holds a value on either way out.
  EXPECT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "created t.a in 0"), 1);
  // Each source breaks one condition: a computed key in place of the tested name, a different
  // field, or an `else` after the branch.
  for (const char* other : {"local t = {}\nif not t.a then t[k] = {} end\n",
                            "local t = {}\nif not t.a then t.b = {} end\n",
                            "local t = {}\nif not t.a then t.a = {} else x() end\n"}) {
    fake->calls.clear();
    walk_branches(other, fake);
    EXPECT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "created t.a in 0"), 0) << other;
  }
}

// The chain's versions are hidden from name lookups while the assignment facts are recorded.
TEST(AfterIf, AssignmentWindowCoversTheChain) {
  class Window : public BranchNarrowing {
   public:
    // The window has to be sampled during this call, because it is closed again by the end of the
    // walk. The override is const, hence the mutable members; the empty result adds no targets.
    model::TargetSet collect_assignment_targets(const AnalysisContext& data, ScopeIndex) const override {
      window = std::pair{data.hidden_versions.start, data.hidden_versions.end};
      active = data.hidden_versions.active;
      return {};
    }
    mutable std::pair<std::uint32_t, std::uint32_t> window;
    mutable bool active = false;
  };
  auto fake = std::make_shared<Window>();
  Built b = walk_branches("local x = 1\nif c then x = 2 end\n", fake);
  EXPECT_TRUE(fake->active);
  const SymbolIndex x = root_symbol(b.ctx, "x");
  // Version 1 is the `x = 2` of the branch. Start is inclusive and end exclusive, so its order
  // must be at least the first and below the second.
  EXPECT_LE(fake->window.first, b.ctx.version(x, 1).order);
  EXPECT_GT(fake->window.second, b.ctx.version(x, 1).order);
  // The window must not outlast the chain, or later lookups by name would go on missing these
  // versions.
  EXPECT_FALSE(b.ctx.hidden_versions.active);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
