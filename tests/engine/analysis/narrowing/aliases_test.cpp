// Truthiness aliases of assignments: what an assignment records, what drops it, and how
// a fact on the assigned variable spreads to its dependents.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/analysis/names.hpp"
#include "engine/analysis/narrowing/fact_store.hpp"
#include "narrowing_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

namespace nw = narrowing;

// The dependents recorded after a build, by symbol name.
struct Recorded {
  // Pairs an assigned variable with the variables narrowed along with it: `local ok = t and t.n`
  // gives {"ok", {"t"}}.
  std::vector<std::pair<std::string, std::vector<std::string>>> symbols;
  // The same pairing for dependents that are field paths, spelled with the root's name first:
  // `local ok = t.inner.v and f()` gives {"ok", {"t.inner.v"}}.
  std::vector<std::pair<std::string, std::vector<std::string>>> paths;
  // Compares both vectors element by element, so the order of entries matters, and an entry with
  // an empty list differs from no entry.
  friend bool operator==(const Recorded&, const Recorded&) = default;
};

// Needs a symbol whose name is text, since the result of text() is dereferenced without a check.
std::string name_of(const AnalysisContext& ctx, SymbolIndex s) { return *ctx.symbol(s).name.text(); }

// Turns both dependent maps into source names, so that expectations need no symbol indexes. A key
// whose list has become empty still yields an entry, so a case expecting {} passes only if
// dropping an alias removes the key as well.
Recorded recorded(const AnalysisContext& ctx) {
  Recorded r;
  for (const auto& [key, list] : ctx.narrowing_state.dependent_symbols) {
    std::vector<std::string> names;
    for (SymbolIndex s : list) names.push_back(name_of(ctx, s));
    r.symbols.emplace_back(name_of(ctx, key), names);
  }
  // The keys here are raw values and must be wrapped in SymbolIndex before the name can be read.
  for (const auto& [key, list] : ctx.ir_state.field_path_key_lists) {
    std::vector<std::string> names;
    for (const FactTarget& t : list) {
      std::string text = name_of(ctx, t.root());
      // Every target in these lists has to be a path, because as_path() is dereferenced directly.
      for (const std::string& n : t.as_path()->names) text += "." + n;
      names.push_back(text);
    }
    r.paths.emplace_back(name_of(ctx, SymbolIndex(key)), names);
  }
  // Sorting by key name frees the result from the maps' iteration order. Dependents under one key
  // keep the order in which they were recorded.
  std::sort(r.symbols.begin(), r.symbols.end());
  std::sort(r.paths.begin(), r.paths.end());
  return r;
}

// Each snippet is built from scratch and its whole record compared, so an unexpected extra alias
// fails a case just as a missing one does.
TEST(AssignmentAliases, PatternsRecordAndReassignmentsDrop) {
  struct Case {
    const char* name;
    const char* source;
    Recorded expected;
  };
  // An alias holds only where a truthy result proves the dependent truthy. `t and #t or nil` can
  // be truthy only through t, while `t and #t or "none"` is truthy even when t is nil. For the
  // path t.a.b, writing t.a or t.a.b.c drops the alias, but writing t.x leaves it.
  const Case cases[] = {
      {"x = x or y makes x follow y", "local y = f()\nlocal x = f()\nx = x or y\n", {{{"y", {"x"}}}, {}}},
      {"a local declaration records no fallback alias", "local y = f()\nlocal x = x or y\n", {}},
      {"y and E", "local t = f()\nlocal ok = t and t.n\n", {{{"ok", {"t"}}}, {}}},
      {"y and E or nil", "local t = f()\nlocal n = t and #t or nil\n", {{{"n", {"t"}}}, {}}},
      {"y and E or a string", "local t = f()\nlocal n = t and #t or \"none\"\n", {}},
      {"the variable's own name", "local x = f()\nx = x and g()\n", {}},
      {"a path", "local t = f()\nlocal ok = t.inner.v and f()\n", {{}, {{"ok", {"t.inner.v"}}}}},
      {"a path through a call", "local t = f()\nlocal ok = t().v and f()\n", {}},
      {"a dynamic key", "local t = f()\nlocal ok = t[k].v and f()\n", {}},
      {"not a binary value", "local t = f()\nlocal ok = t\n", {}},
      {"reassigning the alias", "local t = f()\nlocal ok = t and t.n\nok = 1\n", {}},
      {"reassigning the dependent", "local t = f()\nlocal ok = t and t.n\nt = g()\n", {}},
      {"reassigning the guard of a fallback", "local y = f()\nlocal x = f()\nx = x or y\nx = 2\n", {}},
      {"reassigning a path's root", "local t = f()\nlocal ok = t.a and f()\nt = g()\n", {}},
      {"assigning the aliased path", "local t = f()\nlocal ok = t.a.b and f()\nt.a = 1\n", {}},
      {"assigning below the aliased path", "local t = f()\nlocal ok = t.a.b and f()\nt.a.b.c = 1\n", {}},
      {"assigning a sibling path", "local t = f()\nlocal ok = t.a.b and f()\nt.x = 1\n", {{}, {{"ok", {"t.a.b"}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const NarrowBuilt b = build_narrowed(c.source);
    EXPECT_EQ(recorded(b.ctx), c.expected);
    // No snippet compares numbers, so no bound may turn up as a side effect.
    EXPECT_TRUE(b.ctx.narrowing_state.numeric_bounds.empty());
  }
}

// ok depends on the symbol t, and p on the path t.inner. The locals `inside` and `shadowed` serve
// as markers for finding the two branches, and the second branch declares its own t.
constexpr std::string_view ALIASED = R"(local t = f()
local ok = t and t.n
local p = t.inner and f()
if c then
  local inside = 1
end
if d then
  local t = 2
  local shadowed = 1
end
)";

template <class Map>
bool holds_alias_fact(const Map& map, ScopeIndex scope, const FactTarget& target) {
  // Uses find, so asking never creates an entry for the scope. Parent scopes are not searched: the
  // fact must sit in exactly this scope.
  const auto it = map.find(scope);
  return it != map.end() && it->second.contains(target);
}

TEST(AssignmentAliases, FactsSpreadToDependentSymbols) {
  for (const bool truthy : {true, false}) {
    SCOPED_TRACE(truthy ? "truthy" : "non-nil");
    // Propagation changes the context, so each pass needs its own build.
    NarrowBuilt b = build_narrowed(ALIASED);
    const ScopeIndex branch = b.scope_at("inside");
    const SymbolIndex ok = *b.symbol("ok", branch);
    const SymbolIndex t = *b.symbol("t", branch);
    // Counted before the call, which is expected to append exactly one version.
    const std::size_t versions = b.ctx.symbol(t).versions.size();
    nw::propagate_alias_facts(b.ctx, ok, branch, truthy);
    EXPECT_TRUE(holds_alias_fact(b.ctx.facts.non_nil, branch, FactTarget::symbol(t)));
    EXPECT_EQ(holds_alias_fact(b.ctx.facts.truthy, branch, FactTarget::symbol(t)), truthy);
    // Only a symbol with fewer than two versions counts as truthy before any assignment;
    // the lowering of `t and t.n` may already have narrowed t.
    EXPECT_EQ(b.ctx.facts.truthy_before_assignment.contains(t), truthy && versions < 2);
    ASSERT_EQ(b.ctx.symbol(t).versions.size(), versions + 1);
    const SymbolVersion& made = b.ctx.symbol(t).versions.back();
    EXPECT_EQ(made.scope, branch);
    // The new version's source shows the strength of the fact: a truthy view for a truthy fact, a
    // non-nil view for the weaker one.
    EXPECT_EQ(b.ctx.expr(*made.source).kind(), truthy ? ExprKind::TruthyView : ExprKind::NonNilView);
    // The fact must stay inside the branch, because the root scope also runs when the condition
    // fails.
    EXPECT_FALSE(holds_alias_fact(b.ctx.facts.non_nil, ScopeIndex(0), FactTarget::symbol(t)));
  }
}

// Pinned as written: a dependent already non-nil in the scope gets nothing more, even
// when the spread fact is truthy.
TEST(AssignmentAliases, DependentAlreadyNonNilIsSkipped) {
  NarrowBuilt b = build_narrowed(ALIASED);
  const ScopeIndex branch = b.scope_at("inside");
  const SymbolIndex ok = *b.symbol("ok", branch);
  const SymbolIndex t = *b.symbol("t", branch);
  // Only the non-nil map is seeded, so the missing truthy fact below shows that this map alone is
  // enough to cause the skip.
  b.ctx.facts.non_nil[branch].insert(FactTarget::symbol(t));
  const std::size_t versions = b.ctx.symbol(t).versions.size();
  nw::propagate_alias_facts(b.ctx, ok, branch, true);
  EXPECT_FALSE(holds_alias_fact(b.ctx.facts.truthy, branch, FactTarget::symbol(t)));
  EXPECT_EQ(b.ctx.symbol(t).versions.size(), versions);
}

TEST(AssignmentAliases, PathDependentsNeedTheirRootInScope) {
  NarrowBuilt b = build_narrowed(ALIASED);
  const SymbolIndex p = *b.symbol("p", ScopeIndex(0));
  const SymbolIndex t = *b.symbol("t", ScopeIndex(0));
  // The path is rooted at the file's t, which is still the visible t inside the first branch.
  const FactTarget inner = FactTarget::path(t, {"inner"});

  const ScopeIndex branch = b.scope_at("inside");
  nw::propagate_alias_facts(b.ctx, p, branch, true);
  EXPECT_TRUE(holds_alias_fact(b.ctx.facts.truthy, branch, inner));
  EXPECT_TRUE(holds_alias_fact(b.ctx.facts.non_nil, branch, inner));

  // Here the name t means the branch's own local, so a fact about the outer t.inner must not be
  // stored.
  const ScopeIndex shadowed = b.scope_at("shadowed");
  nw::propagate_alias_facts(b.ctx, p, shadowed, false);
  // A missing entry and an empty one both count as no fact; at() is reached only once contains has
  // succeeded.
  EXPECT_FALSE(b.ctx.facts.non_nil.contains(shadowed) && !b.ctx.facts.non_nil.at(shadowed).empty());
}

TEST(AssignmentAliases, TypeTestAliasesWithoutAFact) {
  NarrowBuilt b = build_narrowed("local v = f()\nlocal isNot = type(v) ~= \"string\"\nlocal isNil = type(v) == \"nil\"\n");
  const SymbolIndex v = *b.symbol("v", ScopeIndex(0));
  const SymbolIndex is_not = *b.symbol("isNot", ScopeIndex(0));
  const SymbolIndex is_nil = *b.symbol("isNil", ScopeIndex(0));
  auto& aliases = b.ctx.ir_state.type_test_aliases;
  // Written by hand, replacing anything the build recorded under these keys, so the result depends
  // on the lookup alone. The negated "string" test and the positive "nil" test must both give no
  // alias, as must v, which gets no entry here.
  aliases.insert_or_assign(is_not, TypeTestAlias{"string", v, false});
  aliases.insert_or_assign(is_nil, TypeTestAlias{"nil", v, true});
  EXPECT_FALSE(nw::type_test_alias_of(b.ctx, is_not));
  EXPECT_FALSE(nw::type_test_alias_of(b.ctx, is_nil));
  EXPECT_FALSE(nw::type_test_alias_of(b.ctx, v));
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
