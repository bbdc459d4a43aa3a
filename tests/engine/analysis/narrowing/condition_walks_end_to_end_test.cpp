// Condition facts of Lua snippets through the real IR build, where they rest on the
// condition scans (names, literals, type tests) and on the fact store: literal,
// type-name, number and `or`-chain comparisons, field paths, implications.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/analysis/narrowing/condition_walks.hpp"
#include "fact_view.hpp"
#include "narrowing_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using model::OperatorCode;

struct Marked {
  NarrowBuilt b;
  ScopeIndex scope;
  // The lookup result is dereferenced unchecked, so `name` must be declared where the marked scope
  // can see it.
  SymbolIndex symbol(const char* name) const { return *b.symbol(name, scope); }
  const ScopeFacts& facts() const { return b.ctx.facts; }
};

// `source` has to contain the marker text, because the scope is the one found at that text. Cases
// put `B()` inside the branch, or after the statement, whose facts they want to read.
Marked build_marked(const std::string& source, const char* marker = "B()") {
  NarrowBuilt b = build_narrowed(source);
  // The scope is read before the build is moved into the result.
  const ScopeIndex scope = b.scope_at(marker);
  return Marked{std::move(b), scope};
}

// `f` has no definition in the snippet, so the initial values tell the analysis nothing specific.
// The closing newline lets each case body start on a line of its own.
constexpr const char* kEndToEndLocals = "local x, y, n, t, g, k = f()\n";

// An equality that holds narrows x to the literal and proves it non-nil. One that fails only
// excludes the literal: nil also differs from 'a', so `x ~= 'a'` must not set non_nil.
TEST(ConditionFactsEndToEnd, LiteralComparisons) {
  struct Case {
    const char* body;
    std::optional<ValueType> narrowed;
    std::optional<ValueType> excluded;
    bool non_nil;
  };
  const ValueType a = ValueType::string_literal("a");
  const ValueType b = ValueType::string_literal("b");
  // An `or` chain narrows only if its disjuncts all speak of the same name. `x == 'a' or x == 'b'`
  // gives the union of both, equal literals collapse to one, and a nil disjunct joins the union
  // but takes away the non-nil fact. With y in the second disjunct, x may be anything.
  const Case cases[] = {
      {"if x == 'a' then B()\nend", a, std::nullopt, true},
      {"if 'a' == x then B()\nend", a, std::nullopt, true},
      {"if x == true then B()\nend", ValueType::boolean_literal(true), std::nullopt, true},
      {"if x == 'a' then else B()\nend", std::nullopt, a, false},
      {"if x ~= 'a' then B()\nend", std::nullopt, a, false},
      {"if x ~= 'a' then else B()\nend", a, std::nullopt, true},
      {"if x == '' then B()\nend", std::nullopt, std::nullopt, false},
      {"if x == 5 then B()\nend", std::nullopt, std::nullopt, false},
      {"if x == 'a' or x == 'b' then B()\nend", ValueType::union_of({a, b}), std::nullopt, true},
      {"if x == 'a' or x == 'a' then B()\nend", a, std::nullopt, true},
      {"if x == nil or x == 'a' then B()\nend", ValueType::union_of({ValueType::nil(), a}), std::nullopt, false},
      {"if x == 'a' or y == 'b' then B()\nend", std::nullopt, std::nullopt, false},
  };
  for (const Case& k : cases) {
    const Marked m = build_marked(std::string(kEndToEndLocals) + k.body);
    const SymbolIndex x = m.symbol("x");
    // `entry` is compared with an optional, so a row holding nullopt demands that no such fact
    // exists; the row does not merely skip the check.
    EXPECT_EQ(entry(m.facts().narrowed_types, m.scope, sym(x)), k.narrowed) << k.body;
    EXPECT_EQ(entry(m.facts().excluded_types, m.scope, sym(x)), k.excluded) << k.body;
    EXPECT_EQ(holds(m.facts().non_nil, m.scope, sym(x)), k.non_nil) << k.body;
  }
}

// Facts about a field are stored under the root symbol plus the list of names leading to it. In
// `t[k].a` the key variable adds its own name, which gives the path k, a. The nil test in the last
// row must leave the path without a non-nil fact.
TEST(ConditionFactsEndToEnd, FieldPathComparisonsAndTruthiness) {
  struct Case {
    const char* body;
    std::vector<std::string> names;
    bool non_nil;
    std::optional<ValueType> narrowed;
  };
  const Case cases[] = {
      {"if t.a.b then B()\nend", {"a", "b"}, true, std::nullopt},
      {"if t[k].a then B()\nend", {"k", "a"}, true, std::nullopt},
      {"if t.a ~= nil then B()\nend", {"a"}, true, std::nullopt},
      {"if t.a == 'x' then B()\nend", {"a"}, true, ValueType::string_literal("x")},
      {"if type(t.a) == 'number' then B()\nend", {"a"}, true, ValueType::number()},
      {"if t.a == nil then B()\nend", {"a"}, false, std::nullopt},
  };
  for (const Case& k : cases) {
    const Marked m = build_marked(std::string(kEndToEndLocals) + k.body);
    const SymbolIndex t = m.symbol("t");
    EXPECT_EQ(holds(m.facts().non_nil, m.scope, path(t, k.names)), k.non_nil) << k.body;
    EXPECT_EQ(entry(m.facts().narrowed_types, m.scope, path(t, k.names)), k.narrowed) << k.body;
  }
  // The rows above read only non_nil and narrowed_types, so the truthy store gets a check of its
  // own.
  const Marked truthy = build_marked(std::string(kEndToEndLocals) + "if t.a.b then B()\nend");
  EXPECT_TRUE(holds(truthy.facts().truthy, truthy.scope, path(truthy.symbol("t"), {"a", "b"})));
  // The result of a call has no name to put in a path, so `t[f()]` must not leave a truthy fact on
  // some path below t.
  const Marked computed = build_marked(std::string(kEndToEndLocals) + "if t[f()] then B()\nend");
  const SymbolIndex ct = computed.symbol("t");
  // A scope with no truthy entry at all passes too; the loop matters only when other facts were
  // stored there.
  if (const auto it = computed.facts().truthy.find(computed.scope); it != computed.facts().truthy.end()) {
    for (const FactTarget& target : it->second)
      EXPECT_FALSE(!target.is_symbol() && target.root() == ct) << "a path fact through t[f()]";
  }
}

// A matching type name records both a non-nil fact and a type fact. Note the different keys:
// type_facts is looked up by the bare symbol, non_nil and excluded_types by a fact target.
TEST(ConditionFactsEndToEnd, TypeNameTests) {
  const Marked is_string = build_marked(std::string(kEndToEndLocals) + "if type(x) == 'string' then B()\nend");
  EXPECT_TRUE(holds(is_string.facts().non_nil, is_string.scope, sym(is_string.symbol("x"))));
  EXPECT_EQ(entry(is_string.facts().type_facts, is_string.scope, is_string.symbol("x")), ValueType::string());

  // The final `else` is reached only after both tests failed, so the exclusions add up: first
  // string, then number, read back as one union.
  const Marked chain = build_marked(std::string(kEndToEndLocals) +
                                    "if type(x) == 'string' then elseif type(x) == 'number' then else B()\nend");
  EXPECT_EQ(entry(chain.facts().excluded_types, chain.scope, sym(chain.symbol("x"))),
            ValueType::union_of({ValueType::string(), ValueType::number()}));

  // None of these conditions may yield a non-nil or an excluded fact. `type(x) == 'nil'` says the
  // opposite of non-nil, and `type(x) ~= 'userdata'` still leaves room for nil.
  for (const char* body : {"if type(x) == 'nil' then B()\nend", "if type(x) == 'userdata' then B()\nend",
                           "if type(x) ~= 'userdata' then B()\nend"}) {
    const Marked m = build_marked(std::string(kEndToEndLocals) + body);
    EXPECT_FALSE(holds(m.facts().non_nil, m.scope, sym(m.symbol("x")))) << body;
    EXPECT_FALSE(entry(m.facts().excluded_types, m.scope, sym(m.symbol("x")))) << body;
  }
  // Ruling out the type name 'nil' is the negated test that does prove x non-nil.
  const Marked not_nil = build_marked(std::string(kEndToEndLocals) + "if type(x) ~= 'nil' then B()\nend");
  EXPECT_TRUE(holds(not_nil.facts().non_nil, not_nil.scope, sym(not_nil.symbol("x"))));
}

// The condition names only the local that stores the test, yet the fact belongs to t. The operator
// in the stored test and a `not` in the condition each flip the outcome: `~=` followed by `not`
// cancel out and give the table type, while a single flip gives the exclusion.
TEST(ConditionFactsEndToEnd, TypeTestAliases) {
  struct Case {
    const char* body;
    std::optional<ValueType> type;
    std::optional<ValueType> excluded;
  };
  const Case cases[] = {
      {"local isTable = type(t) == 'table'\nif isTable then B()\nend", ValueType::table(), std::nullopt},
      {"local isTable = type(t) == 'table'\nif not isTable then B()\nend", std::nullopt, ValueType::table()},
      {"local notTable = type(t) ~= 'table'\nif notTable then B()\nend", std::nullopt, ValueType::table()},
      {"local notTable = type(t) ~= 'table'\nif not notTable then B()\nend", ValueType::table(), std::nullopt},
  };
  for (const Case& k : cases) {
    const Marked m = build_marked(std::string(kEndToEndLocals) + k.body);
    const SymbolIndex t = m.symbol("t");
    EXPECT_EQ(entry(m.facts().type_facts, m.scope, t), k.type) << k.body;
    EXPECT_EQ(entry(m.facts().excluded_types, m.scope, sym(t)), k.excluded) << k.body;
  }
  // The alias is false, so y's type is not 'nil' and y is non-nil. With the alias true, as in the
  // next build, nothing may claim that.
  const Marked ok_nil = build_marked(std::string(kEndToEndLocals) + "local ok = type(y) == 'nil'\nif not ok then B()\nend");
  EXPECT_TRUE(holds(ok_nil.facts().non_nil, ok_nil.scope, sym(ok_nil.symbol("y"))));
  const Marked ok_true = build_marked(std::string(kEndToEndLocals) + "local ok = type(y) == 'nil'\nif ok then B()\nend");
  EXPECT_FALSE(holds(ok_true.facts().non_nil, ok_true.scope, sym(ok_true.symbol("y"))));
}

// A comparison is stored as seen from the variable, so `10 < n` and `n > 10` give the same record
// and `10 >= n` becomes `n <= 10`. The failed branch of `n < 5` records no comparison. The `t.n`
// row makes sure that a field called n is not mistaken for the local n.
TEST(ConditionFactsEndToEnd, NumberComparisons) {
  struct Case {
    const char* body;
    std::optional<model::Comparison> comparison;
  };
  // The operator is stored as its numeric code and the number as text, so "-1" is compared as
  // written.
  const auto cmp = [](OperatorCode op, const char* number) {
    return model::Comparison{static_cast<std::uint8_t>(op), number};
  };
  const Case cases[] = {
      {"if n > 10 then B()\nend", cmp(OperatorCode::Greater, "10")},
      {"if 10 < n then B()\nend", cmp(OperatorCode::Greater, "10")},
      {"if 10 >= n then B()\nend", cmp(OperatorCode::LessEqual, "10")},
      {"if n <= -1 then B()\nend", cmp(OperatorCode::LessEqual, "-1")},
      {"if n < 5 then else B()\nend", std::nullopt},
      {"if t.n > 5 then B()\nend", std::nullopt},
  };
  for (const Case& k : cases) {
    const Marked m = build_marked(std::string(kEndToEndLocals) + k.body);
    EXPECT_EQ(entry(m.facts().comparisons, m.scope, m.symbol("n")), k.comparison) << k.body;
  }
  // In Lua, ordering nil against a number raises an error, so reaching the branch proves n
  // non-nil. That shows up twice: as a fact of the scope and as a new version of n wrapped in a
  // non-nil view.
  const Marked at_least = build_marked(std::string(kEndToEndLocals) + "if n >= 1 then B()\nend");
  const SymbolIndex n = at_least.symbol("n");
  EXPECT_TRUE(holds(at_least.facts().non_nil, at_least.scope, sym(n)));
  const Expr* view = last_version_expr(at_least.b.ctx, n);
  ASSERT_NE(view, nullptr);
  EXPECT_NE(view->as<Expr::NonNilView>(), nullptr);
}

TEST(ConditionFactsEndToEnd, NumberBoundsProveTheGuard) {
  // `n = g and E or 0`: only a truthy g lets n differ from 0.
  struct Case {
    const char* test;
    bool g_non_nil;
  };
  // A row proves g exactly when 0 fails the test. `n > 0` and `n < 0` are both false for 0, so n
  // must have come from g.count. `n >= 0` and `n <= 0` accept the default 0, so g may still be
  // nil.
  const Case cases[] = {
      {"if n > 0 then B()\nend", true},
      {"if n >= 0 then B()\nend", false},
      {"if 0 < n then B()\nend", true},
      {"if n < 0 then B()\nend", true},
      {"if n <= 0 then B()\nend", false},
  };
  for (const Case& c : cases) {
    // The shared locals are not used here, because n needs this particular initial value for the
    // guard to be found.
    const Marked m = build_marked(std::string("local g = f()\nlocal n = g and g.count or 0\n") + c.test);
    EXPECT_EQ(holds(m.facts().non_nil, m.scope, sym(m.symbol("g"))), c.g_non_nil) << c.test;
  }
}

// Put nil in place of t: `(nil or 0) > 0` is false, so entering the branch proves t non-nil. `(nil
// or 1) > 0` is true, so that branch can be entered without t and nothing may be recorded.
TEST(ConditionFactsEndToEnd, DefaultedOperands) {
  const Marked zero = build_marked(std::string(kEndToEndLocals) + "if (t or 0) > 0 then B()\nend");
  EXPECT_TRUE(holds(zero.facts().non_nil, zero.scope, sym(zero.symbol("t"))));
  const Marked one = build_marked(std::string(kEndToEndLocals) + "if (t or 1) > 0 then B()\nend");
  EXPECT_FALSE(holds(one.facts().non_nil, one.scope, sym(one.symbol("t"))));
}

// After an `if` whose body returns, the rest of the function runs with the condition false. The
// outcome is read from the last version of x: `type(x) ~= 'table'` with a return leaves x narrowed
// to table, and the `==` form leaves table excluded.
TEST(ConditionFactsEndToEnd, ExitFactsWithVersions) {
  struct Case {
    const char* body;
    const char* name;
    // Each row sets one of these two fields. The checks below take the excluded type whenever this
    // one is empty.
    std::optional<ValueType> narrowed_by;
    std::optional<ValueType> excluded_by;
  };
  const Case cases[] = {
      {"if type(x) ~= 'table' then return end", "x", ValueType::table(), std::nullopt},
      {"if type(x) == 'table' then return end", "x", std::nullopt, ValueType::table()},
      {"if x == 'a' then return end", "x", std::nullopt, ValueType::string_literal("a")},
      {"if x ~= 'a' then return end", "x", ValueType::string_literal("a"), std::nullopt},
  };
  for (const Case& k : cases) {
    const NarrowBuilt b = build_narrowed(std::string("local function h()\n") + kEndToEndLocals + k.body + "\nend\n");
    // There is no `B()` here; the scope that declares the locals is enough to find the symbol, and
    // the version list hangs on the symbol.
    const SymbolIndex s = *b.symbol(k.name, b.scope_at("local x"));
    const Expr* last = last_version_expr(b.ctx, s);
    ASSERT_NE(last, nullptr) << k.body;
    if (k.narrowed_by) {
      ASSERT_NE(last->as<Expr::NarrowByType>(), nullptr) << k.body;
      EXPECT_EQ(last->as<Expr::NarrowByType>()->type, *k.narrowed_by) << k.body;
    } else {
      ASSERT_NE(last->as<Expr::NarrowExcludeType>(), nullptr) << k.body;
      EXPECT_EQ(last->as<Expr::NarrowExcludeType>()->type, *k.excluded_by) << k.body;
    }
  }
}

// `not x or y` being true means that a truthy x brings a truthy y, and it is kept as a link from x
// to y. The direction matters, so both ends are checked.
TEST(ConditionFactsEndToEnd, Implications) {
  const Marked both = build_marked(std::string(kEndToEndLocals) + "assert(not x or y) B()\n");
  const auto links = both.facts().truth_links.find(both.scope);
  ASSERT_NE(links, both.facts().truth_links.end());
  ASSERT_EQ(links->second.size(), 1u);
  EXPECT_EQ(links->second.front().symbol, both.symbol("x"));
  EXPECT_EQ(links->second.front().linked, both.symbol("y"));

  // These have no negated name on the left with a different plain name on the right. `not x or x`
  // holds for any x and would only link x to itself.
  for (const char* body : {"assert(x or y) B()\n", "assert(not x or not y) B()\n", "assert(not x or x) B()\n"}) {
    const Marked m = build_marked(std::string(kEndToEndLocals) + body);
    const auto found = m.facts().truth_links.find(m.scope);
    // A missing entry and an empty list both count as no link.
    EXPECT_TRUE(found == m.facts().truth_links.end() || found->second.empty()) << body;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
