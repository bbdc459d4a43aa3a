// Flag facts of names and field paths, `@correlated` siblings, and the "any fact" query.
#include <gtest/gtest.h>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/narrowing/fact_store.hpp"
#include "narrowing_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

namespace nw = narrowing;
using core::ValueType;

// `inside` marks the branch scope. The nested tables `inner` and `other` share the field name `p`,
// which lets the sibling tests place groups on either of them.
constexpr std::string_view BRANCHED = R"(local x = f()
local obj = { a = 1, b = 2, c = 3, inner = { p = 1, q = 2 }, other = { p = 1 } }
if c then
  local inside = 1
end
)";

// Looks up with find instead of indexing, so that asking creates no entry for the scope; a scope
// without an entry counts as holding no fact.
bool holds_flags(const PerScope<FlagFacts>& map, ScopeIndex scope, const FactTarget& target) {
  const auto it = map.find(scope);
  return it != map.end() && it->second.contains(target);
}

TEST(FlowFacts, AnyFactOfAnEnclosingScopeCounts) {
  struct Case {
    const char* name;
    // Writes straight into one fact map, past the recording functions, so each case shows that the
    // query consults that map on its own. The lambdas capture nothing and therefore convert to
    // this plain pointer.
    void (*record)(ScopeFacts&, ScopeIndex, SymbolIndex);
    bool expected;
  };
  // The maps differ in their keys: type facts and falsy facts are kept by bare symbol, the others
  // by a FactTarget that can also name a field path. That is why only the latter need the path
  // counterexample.
  const Case cases[] = {
      {"none", [](ScopeFacts&, ScopeIndex, SymbolIndex) {}, false},
      {"narrowed",
       [](ScopeFacts& f, ScopeIndex s, SymbolIndex x) { f.narrowed_types[s].emplace(FactTarget::symbol(x), ValueType::string()); },
       true},
      {"type fact", [](ScopeFacts& f, ScopeIndex s, SymbolIndex x) { f.type_facts[s].emplace(x, ValueType::string()); },
       true},
      {"non-nil", [](ScopeFacts& f, ScopeIndex s, SymbolIndex x) { f.non_nil[s].insert(FactTarget::symbol(x)); }, true},
      {"truthy", [](ScopeFacts& f, ScopeIndex s, SymbolIndex x) { f.truthy[s].insert(FactTarget::symbol(x)); }, true},
      {"falsy", [](ScopeFacts& f, ScopeIndex s, SymbolIndex x) { f.falsy[s].insert(x); }, true},
      // A fact about a field path below x is not a fact about x.
      {"path only",
       [](ScopeFacts& f, ScopeIndex s, SymbolIndex x) { f.non_nil[s].insert(FactTarget::path(x, {"a"})); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new build for each case keeps the fact of the previous one from answering for this one.
    NarrowBuilt b = build_narrowed(BRANCHED);
    const ScopeIndex branch = b.scope_at("inside");
    const SymbolIndex x = *b.symbol("x", branch);
    // The fact goes into scope 0 and is then asked for from the branch and from scope 0 itself, so
    // the walk has to include its starting scope as well as the enclosing ones.
    c.record(b.ctx.facts, ScopeIndex(0), x);
    EXPECT_EQ(nw::has_flow_fact(b.ctx, x, branch), c.expected);
    EXPECT_EQ(nw::has_flow_fact(b.ctx, x, ScopeIndex(0)), c.expected);
  }
}

TEST(FlowFacts, BranchFactIsInvisibleFromTheEnclosingScope) {
  NarrowBuilt b = build_narrowed(BRANCHED);
  const ScopeIndex branch = b.scope_at("inside");
  const SymbolIndex x = *b.symbol("x", branch);
  // The reverse direction: the walk goes outwards only, so what holds inside the branch must not
  // be seen by code around it.
  b.ctx.facts.falsy[branch].insert(x);
  EXPECT_TRUE(nw::has_flow_fact(b.ctx, x, branch));
  EXPECT_FALSE(nw::has_flow_fact(b.ctx, x, ScopeIndex(0)));
}

TEST(FlowFacts, PlainPathFactsNeedARootAndAField) {
  NarrowBuilt b = build_narrowed(BRANCHED);
  const ScopeIndex branch = b.scope_at("inside");
  const SymbolIndex x = *b.symbol("x", branch);
  // Two ways to be refused: `x` alone has a root but no field below it, and `nowhere` has a field
  // but a root that resolves to no symbol.
  const std::vector<std::string> single{"x"};
  const std::vector<std::string> unresolved{"nowhere", "a"};
  EXPECT_FALSE(nw::fact_path_non_nil_plain(b.ctx, single, branch));
  EXPECT_FALSE(nw::fact_path_truthy_plain(b.ctx, unresolved, branch));
  // Asks for the scope's entry and not for a target, so a refused call may not leave even an empty
  // set behind.
  EXPECT_FALSE(b.ctx.facts.non_nil.contains(branch));
  EXPECT_FALSE(b.ctx.facts.truthy.contains(branch));

  const std::vector<std::string> path{"x", "a", "b"};
  // The first name is resolved to the root symbol and the rest becomes the field path: {"x", "a",
  // "b"} is stored as symbol x with {"a", "b"}.
  EXPECT_TRUE(nw::fact_path_non_nil_plain(b.ctx, path, branch));
  const FactTarget target = FactTarget::path(x, {"a", "b"});
  EXPECT_TRUE(holds_flags(b.ctx.facts.non_nil, branch, target));
  // Non-nil must not imply truthy, because `false` is a non-nil value. The other way round holds:
  // the truthy call further down has to fill both maps.
  EXPECT_FALSE(holds_flags(b.ctx.facts.truthy, branch, target));
  EXPECT_FALSE(holds_flags(b.ctx.facts.non_nil, ScopeIndex(0), target));

  const std::vector<std::string> truthy_path{"x", "c"};
  EXPECT_TRUE(nw::fact_path_truthy_plain(b.ctx, truthy_path, branch));
  EXPECT_TRUE(holds_flags(b.ctx.facts.non_nil, branch, FactTarget::path(x, {"c"})));
  EXPECT_TRUE(holds_flags(b.ctx.facts.truthy, branch, FactTarget::path(x, {"c"})));
}

// Keeps the build together with indexes into it. Tables are held by index and looked up through
// the context at each use, not by pointer.
struct Correlated {
  NarrowBuilt b;
  ScopeIndex branch;
  SymbolIndex obj;
  TableIndex table;
  TableIndex inner;
  TableIndex other;
};

Correlated correlated_fixture() {
  // The indexes start as placeholders because they can only be looked up once the build sits in
  // the struct.
  Correlated c{build_narrowed(BRANCHED), ScopeIndex(0), SymbolIndex(), TableIndex(), TableIndex(), TableIndex()};
  c.branch = c.b.scope_at("inside");
  c.obj = *c.b.symbol("obj", c.branch);
  c.table = *name_table_id(c.b.ctx, "obj", c.branch);
  // Gets from a field to its table through the field's value expression. This works only for
  // fields initialised with a table constructor, as `inner` and `other` are in the source.
  const auto table_of_field = [&](std::string_view name) {
    const FieldInfo* field = find_field(c.b.ctx, c.table, name);
    return c.b.ctx.expr(field->value_expr).as<Expr::TableConstructor>()->table;
  };
  c.inner = table_of_field("inner");
  c.other = table_of_field("other");
  return c;
}

TEST(FlowFacts, CorrelatedSiblingsShareTheFact) {
  for (const bool truthy : {true, false}) {
    SCOPED_TRACE(truthy ? "truthy" : "non-nil");
    Correlated c = correlated_fixture();
    // Each inner list is one group of fields that stand or fall together. The second group is
    // there to show that a fact about `a` stays within the group containing `a`.
    c.b.ctx.table_mut(c.table).paths = {{"a", "b", "c"}, {"x", "y"}};
    const std::vector<std::string> path{"obj", "a"};
    if (truthy) nw::fact_path_truthy_plain(c.b.ctx, path, c.branch);
    else nw::fact_path_non_nil_plain(c.b.ctx, path, c.branch);
    // The list includes `a` itself, so spreading to the siblings must not replace the fact that
    // was asked for.
    for (const char* sibling : {"a", "b", "c"}) {
      SCOPED_TRACE(sibling);
      const FactTarget target = FactTarget::path(c.obj, {sibling});
      EXPECT_TRUE(holds_flags(c.b.ctx.facts.non_nil, c.branch, target));
      // Siblings receive the same strength of fact: in the non-nil round the truthy map has to
      // stay without any of the three.
      EXPECT_EQ(holds_flags(c.b.ctx.facts.truthy, c.branch, target), truthy);
    }
    EXPECT_FALSE(holds_flags(c.b.ctx.facts.non_nil, c.branch, FactTarget::path(c.obj, {"y"})));
  }
}

TEST(FlowFacts, CorrelatedGroupsOfNestedTablesAndParents) {
  struct Case {
    const char* name;
    // Sets the field type of `obj.inner` and the groups; answers whether obj.inner.q follows obj.inner.p.
    bool (*setup)(Correlated&);
  };
  const Case cases[] = {
      {"field typed as one table",
       [](Correlated& c) {
         // Group names are relative to the table that carries them: the group on `inner` says `p`
         // and `q`, and the stored sibling path becomes {"inner", "q"}.
         c.b.ctx.table_mut(c.inner).paths = {{"p", "q"}};
         c.b.ctx.table_mut(c.table).fields.find("inner")->ty = ValueType::table(c.inner);
         return true;
       }},
      {"union with nil keeps the one table",
       [](Correlated& c) {
         c.b.ctx.table_mut(c.inner).paths = {{"p", "q"}};
         // The nil member is disregarded when looking for the table behind the field; what counts
         // is that a single table remains.
         c.b.ctx.table_mut(c.table).fields.find("inner")->ty =
             ValueType::union_of({ValueType::table(c.inner), ValueType::nil()});
         return true;
       }},
      {"group declared on a parent",
       [](Correlated& c) {
         c.b.ctx.table_mut(c.other).paths = {{"p", "q"}};
         // `inner` has no group of its own here, so `q` can only follow `p` if the lookup goes on
         // to the parents.
         c.b.ctx.table_mut(c.inner).parents = {c.other};
         c.b.ctx.table_mut(c.table).fields.find("inner")->ty = ValueType::table(c.inner);
         return true;
       }},
      {"union of two tables",
       [](Correlated& c) {
         c.b.ctx.table_mut(c.inner).paths = {{"p", "q"}};
         // Two candidate tables leave it open whose groups apply, so nothing is spread, although
         // one of them does declare the group.
         c.b.ctx.table_mut(c.table).fields.find("inner")->ty =
             ValueType::union_of({ValueType::table(c.inner), ValueType::table(c.other)});
         return false;
       }},
      {"field without a recorded type",
       [](Correlated& c) {
         c.b.ctx.table_mut(c.inner).paths = {{"p", "q"}};
         // The field's value is still a table constructor, but the path is followed by recorded
         // type, so without one the nested table is not reached.
         c.b.ctx.table_mut(c.table).fields.find("inner")->ty.reset();
         return false;
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Correlated c = correlated_fixture();
    const bool expected = k.setup(c);
    const std::vector<std::string> path{"obj", "inner", "p"};
    nw::fact_path_truthy_plain(c.b.ctx, path, c.branch);
    // The path that was asked for gets its fact in every case, even when its table cannot be
    // determined; only the sibling depends on the setup.
    EXPECT_TRUE(holds_flags(c.b.ctx.facts.truthy, c.branch, FactTarget::path(c.obj, {"inner", "p"})));
    EXPECT_EQ(holds_flags(c.b.ctx.facts.truthy, c.branch, FactTarget::path(c.obj, {"inner", "q"})), expected);
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
