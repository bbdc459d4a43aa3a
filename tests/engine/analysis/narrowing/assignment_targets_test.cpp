// The keys an if-chain assigned, the fact entries its scope holds about them, and where
// the entries the steps after the chain changed begin.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/analysis/narrowing/fact_store.hpp"
#include "narrowing_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

namespace nw = narrowing;
using model::FactKey;
using model::ScopeFactKind;

std::string text_of(const AnalysisContext& ctx, const FactTarget& target) {
  std::string text = *ctx.symbol(target.root()).name.text();
  if (const PathTarget* path = target.as_path())
    for (const std::string& name : path->names) text += "." + name;
  return text;
}

// The targets of the chain whose first branch holds `marker`, collected in the window the
// step after the chain opens: from the first version after the branch scopes on.
// `told_first_scope`: the chain tells where its scopes start, as the IR build's step does.
std::vector<std::string> targets_of_chain(NarrowBuilt& b, std::string_view marker, bool told_first_scope = false) {
  const ScopeIndex branch = b.scope_at(marker);
  const ScopeIndex outer = *b.ctx.scope(branch).parent;
  std::uint32_t start = b.ctx.scope(branch).version_mark + 1;
  for (std::size_t id = branch.value() + 1; id < b.ctx.scopes.size(); ++id)
    if (b.ctx.scope(ScopeIndex(id)).parent == outer) start = b.ctx.scope(ScopeIndex(id)).version_mark + 1;
  b.ctx.hidden_versions = HiddenVersions{true, start, b.ctx.next_version_order};
  if (told_first_scope) b.ctx.hidden_versions.first_scope = branch.value();
  std::vector<std::string> out;
  for (const FactTarget& target : nw::collect_assignment_targets(b.ctx, outer)) out.push_back(text_of(b.ctx, target));
  b.ctx.hidden_versions.active = false;
  std::sort(out.begin(), out.end());
  return out;
}

TEST(AssignmentTargets, KeysTheChainAssigned) {
  struct Case {
    const char* name;
    const char* source;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a variable and a field path", "local x, t = 1, {}\nif c then\n  local branch\n  x = 2\n  t.a = 1\nend\n",
       {"t.a", "x"}},
      {"a deep path", "local t = {}\nif c then\n  local branch\n  t.a.b.c = 1\nend\n", {"t.a.b.c"}},
      {"in a nested block", "local x = 1\nif c then\n  local branch\n  do\n    while d do x = 2 end\n  end\nend\n",
       {"x"}},
      {"in every branch", "local x, t = 1, {}\nif c then\n  local branch\n  x = 2\nelseif d then\n  t.a = 1\nelse\n  t.b = 2\nend\n",
       {"t.a", "t.b", "x"}},
      {"in a nested chain", "local x = 1\nif c then\n  local branch\n  if d then x = 2 end\nend\n", {"x"}},
      {"a name declared in the branch", "if c then\n  local branch\n  local y = {}\n  y = 2\n  y.a = 1\nend\n", {}},
      {"inside a function defined in the branch",
       "local x, t = 1, {}\nlocal f\nif c then\n  local branch\n  f = function() x = 2 t.a = 1 end\nend\n", {"f"}},
      {"before the chain", "local x, t = 1, {}\nx = 2\nt.a = 1\nif c then\n  local branch\n  t.b = 1\nend\n", {"t.b"}},
      {"a chain inside an earlier block",
       "local x, t = 1, {}\ndo\n  if d then x = 2 t.a = 1 end\nend\nif c then\n  local branch\n  t.b = 1\nend\n", {"t.b"}},
      // Told apart from the chain's own branch scopes only by the versions' order, so its
      // paths are taken too; the steps after the chain change no entry about them.
      {"a chain right before", "local x, t = 1, {}\nif d then x = 2 t.a = 1 end\nif c then\n  local branch\n  t.b = 1\nend\n",
       {"t.a", "t.b"}},
      {"a condition narrows but assigns nothing", "local x = f()\nif x then\n  local branch\n  print(x)\nend\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NarrowBuilt b = build_narrowed(c.source);
    EXPECT_EQ(targets_of_chain(b, "branch"), c.expected);
  }
}

// Told where the chain's scopes start, a chain right before it adds nothing, and a long
// run of sibling chains is not walked back over.
TEST(AssignmentTargets, FirstScopeOfTheChainBoundsTheSearch) {
  NarrowBuilt b = build_narrowed(
      "local x, t = 1, {}\nif d then x = 2 t.a = 1 end\nif c then\n  local branch\n  t.b = 1\nend\n");
  EXPECT_EQ(targets_of_chain(b, "branch", true), (std::vector<std::string>{"t.b"}));
  std::string many = "local t = {}\n";
  for (int i = 0; i < 200; ++i) many += "if d then t.a" + std::to_string(i) + " = 1 end\n";
  many += "if c then\n  local branch\n  t.b = 1\nend\n";
  NarrowBuilt long_run = build_narrowed(many);
  EXPECT_EQ(targets_of_chain(long_run, "branch", true), (std::vector<std::string>{"t.b"}));
}

TEST(AssignmentTargets, NoneWhileTheWindowIsClosed) {
  NarrowBuilt b = build_narrowed("local x = 1\nif c then x = 2 end\n");
  EXPECT_TRUE(nw::collect_assignment_targets(b.ctx, ScopeIndex(0)).empty());
}

TEST(AssignmentTargets, EntriesOfTheScopeAboutTheTargets) {
  NarrowBuilt b = build_narrowed("local x, y, t = f()\n");
  const ScopeIndex root(0);
  const SymbolIndex x = *b.symbol("x", root);
  const SymbolIndex y = *b.symbol("y", root);
  const SymbolIndex t = *b.symbol("t", root);
  const FactTarget path = FactTarget::path(t, {"a"});
  ScopeFacts& facts = b.ctx.facts;
  facts.non_nil[root].insert(path);
  facts.truthy[root].insert(FactTarget::symbol(x));
  facts.falsy[root].insert(y);
  facts.narrowed_types[root].emplace(path, core::ValueType::string());
  facts.excluded_types[root].emplace(FactTarget::symbol(x), core::ValueType::nil());
  facts.type_facts[root].emplace(y, core::ValueType::number());
  facts.non_nil[ScopeIndex(1)].insert(FactTarget::symbol(x));  // another scope: not read

  const FactEntryMap entries =
      nw::assignment_target_entries(b.ctx, root, {FactTarget::symbol(x), FactTarget::symbol(y), path});
  const FactEntryMap expected{
      {FactKey{ScopeFactKind::NonNil, path}, std::nullopt},
      {FactKey{ScopeFactKind::NarrowedType, path}, core::ValueType::string()},
      {FactKey{ScopeFactKind::Truthy, FactTarget::symbol(x)}, std::nullopt},
      {FactKey{ScopeFactKind::ExcludedType, FactTarget::symbol(x)}, core::ValueType::nil()},
      {FactKey{ScopeFactKind::Falsy, FactTarget::symbol(y)}, std::nullopt},
      {FactKey{ScopeFactKind::TypeFact, FactTarget::symbol(y)}, core::ValueType::number()},
  };
  EXPECT_EQ(entries, expected);
  EXPECT_TRUE(nw::assignment_target_entries(b.ctx, root, {FactTarget::path(t, {"b"})}).empty());
}

// Only entries that are new, or whose type moved, begin at the chain's end.
TEST(AssignmentTargets, ChangedEntriesBeginAtTheOffset) {
  struct Case {
    const char* name;
    std::optional<std::optional<core::ValueType>> before;  // absent: no entry before
    std::optional<core::ValueType> now;
    bool begins;
  };
  const Case cases[] = {
      {"a new flag", std::nullopt, std::nullopt, true},
      {"the same flag", std::optional<core::ValueType>{}, std::nullopt, false},
      {"a new type", std::nullopt, core::ValueType::string(), true},
      {"the same type", core::ValueType::string(), core::ValueType::string(), false},
      {"another type", core::ValueType::string(), core::ValueType::number(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NarrowBuilt b = build_narrowed("local x = f()\n");
    const ScopeIndex root(0);
    const FactTarget x = FactTarget::symbol(*b.symbol("x", root));
    const ScopeFactKind kind = c.now ? ScopeFactKind::NarrowedType : ScopeFactKind::NonNil;
    const FactKey key{kind, x};
    FactEntryMap before;
    if (c.before) before.emplace(key, *c.before);
    if (c.now)
      b.ctx.facts.narrowed_types[root].insert_or_assign(x, *c.now);
    else
      b.ctx.facts.non_nil[root].insert(x);
    b.ctx.facts.fact_starts[root].erase(key);
    nw::record_assignment_facts(b.ctx, root, {x}, before, 40);
    EXPECT_EQ(b.ctx.facts.fact_starts_after(root, kind, x, 39), c.begins);
  }
}

// `if not t.a then t.a = {} end` makes t.a known set after the statement, not before it.
TEST(AssignmentTargets, CreatedPathHoldsFromTheChainOn) {
  NarrowBuilt b = build_narrowed("local t = {}\nlocal before = t.a\nif not t.a then t.a = {} end\nlocal after = t.a\n");
  const ScopeIndex root(0);
  const SymbolIndex t = *b.symbol("t", root);
  const std::vector<std::string> a{"a"};
  const ScopeList& scopes = b.ctx.scopes;
  EXPECT_FALSE(b.ctx.facts.path_non_nil_at(scopes, t, a, root, b.offset_of("before")));
  EXPECT_TRUE(b.ctx.facts.path_non_nil_at(scopes, t, a, root, b.offset_of("after")));
}

// An entry the scope held before the chain keeps its start when the chain leaves it as it was.
TEST(AssignmentTargets, KeptEntryKeepsItsStart) {
  NarrowBuilt b = build_narrowed("local t = {}\nassert(t.a)\nlocal mid = t.a\nif not t.a then t.a = {} end\n");
  const ScopeIndex root(0);
  const SymbolIndex t = *b.symbol("t", root);
  EXPECT_TRUE(b.ctx.facts.path_non_nil_at(b.ctx.scopes, t, std::vector<std::string>{"a"}, root, b.offset_of("mid")));
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
