// Guard functions at call sites: call targets, dotted-name tables, bound facts and the facts taken from them.
#include "engine/analysis/narrowing/guard_functions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guard_expr_lookup.hpp"
#include "engine/analysis/narrowing/syntax_scans.hpp"
#include "narrowing_fixture.hpp"

namespace orvane::engine::analysis::narrowing {
namespace {

using core::ValueType;
using testing::build_narrowed;
using testing::expr_of;
using testing::NarrowBuilt;
using GK = GuardKind;

// An empty `chain` speaks of the parameter itself and a filled one of a field path below it:
// fact("self", {"ready"}, GK::truthy()) says that `self.ready` is truthy, fact("x", {}, GK::nil())
// that `x` is nil.
GuardFact fact(std::string param, std::vector<std::string> chain, GK kind) {
  return GuardFact{std::move(param), std::move(chain), std::move(kind)};
}

// A store with guard functions reached through tables:
//   Obj.IsReady(self)  self.ready truthy / falsy
//   Obj.IsNil(x)       x nil / x non-nil
//   Obj.Plain(x)       no guard
//   Obj.sub            declared as one of two tables, both with Check and Same;
//                      Check is `x` truthy on one and `x` non-nil on the other,
//                      Same is `x` truthy on both; only the first has Only.
struct GuardStore {
  // Hands out the indexes kept in the members below. A test passes s.b.build() to build_narrowed
  // and compares the answers with these same indexes, so expected values and store have to come
  // from one GuardStore.
  testing::TestStoreBuilder b;
  TableIndex obj, first, second;
  FunctionIndex is_ready, is_nil, plain, check_truthy, check_non_nil, same_a, same_b, only;

  // Makes a new symbol on each call, so the `x` of two functions is two symbols. A GuardFact
  // refers to its parameter by text, so the name given here has to match the one given to fact().
  SymbolIndex param(const char* name) {
    Symbol s;
    s.name = SymbolName::name(name);
    s.versions.push_back(SymbolVersion{});
    return b.symbol(std::move(s));
  }
  FunctionIndex guarded(std::vector<const char*> params, std::vector<GuardFact> when_true,
                        std::vector<GuardFact> when_false) {
    Function f;
    for (const char* p : params) f.args.push_back(param(p));
    // With both lists empty the function gets no inferred guard at all, which is how `plain` is
    // made. One filled list is enough for a guard: `check_truthy` has a fact for a true result and
    // an empty list for a false one.
    if (!when_true.empty() || !when_false.empty())
      f.inferred_guard = InferredGuard{std::move(when_true), std::move(when_false)};
    return b.function(std::move(f));
  }
  // Gives the field a constant value expression and no declared type, so its type can come just
  // from the value. A second call with the same table and name replaces the field.
  void field(TableIndex table, const char* name, ValueType value_type) {
    FieldInfo info;
    info.value_expr = b.expr(Expr::Constant{value_type});
    b.table_at(table).fields.insert_or_assign(name, std::move(info));
  }

  GuardStore() {
    is_ready = guarded({"self"}, {fact("self", {"ready"}, GK::truthy())}, {fact("self", {"ready"}, GK::falsy())});
    is_nil = guarded({"x"}, {fact("x", {}, GK::nil())}, {fact("x", {}, GK::non_nil())});
    plain = guarded({"x"}, {}, {});
    check_truthy = guarded({"x"}, {fact("x", {}, GK::truthy())}, {});
    check_non_nil = guarded({"x"}, {fact("x", {}, GK::non_nil())}, {});
    // `same_a` and `same_b` are two functions with equal fact lists. Their calls can keep a fact
    // only if the lists are compared by content and not by function index.
    same_a = guarded({"x"}, {fact("x", {}, GK::truthy())}, {});
    same_b = guarded({"x"}, {fact("x", {}, GK::truthy())}, {});
    only = guarded({"x"}, {fact("x", {}, GK::truthy())}, {});
    // The tables must exist before field() can reach them through table_at. `first` is made before
    // `second`, and the expected table lists below, which are in id order, rely on that.
    obj = b.table();
    first = b.table();
    second = b.table();
    field(obj, "IsReady", ValueType::function(is_ready));
    field(obj, "IsNil", ValueType::function(is_nil));
    field(obj, "Plain", ValueType::function(plain));
    field(first, "Check", ValueType::function(check_truthy));
    field(second, "Check", ValueType::function(check_non_nil));
    field(first, "Same", ValueType::function(same_a));
    field(second, "Same", ValueType::function(same_b));
    field(first, "Only", ValueType::function(only));
    // `Only` exists on the second table but is a number. This differs from a field that neither
    // table has, such as `Missing`, and both must end without call targets.
    field(second, "Only", ValueType::number());
    FieldInfo sub;
    sub.value_expr = b.expr(Expr::Constant{ValueType::any()});
    // The value is `any`, so the two tables can be learned from the declared type alone.
    sub.ty = ValueType::union_of({ValueType::table(first), ValueType::table(second)});
    b.table_at(obj).fields.insert_or_assign("sub", std::move(sub));
    b.global("Obj", {ValueType::table(obj)});
  }
};

// None when no expression has this exact text or when the outermost one that has it is not a call.
// The text must match the source character for character, spaces included, so a new table row
// needs its call written the same way in `src`.
std::optional<syntax::SyntaxNode> call_of(const NarrowBuilt& built, std::string_view text) {
  const std::optional<syntax::AstExpr> e = expr_of(built, text);
  if (!e || e->kind() != syntax::AstExpr::Kind::Call) return std::nullopt;
  return e->node();
}

// Joins the names with dots: {"o", "ready"} becomes "o.ready". An empty path becomes the empty
// string.
std::string path_text(const std::vector<std::string>& path) {
  std::string out;
  for (const std::string& name : path) out += (out.empty() ? "" : ".") + name;
  return out;
}

// Keeps the order of the facts, so a comparison checks order as well as content. No facts give the
// empty string, which is what "" means in the `expected` columns.
std::string facts_text(const std::vector<BoundGuardFact>& facts) {
  std::string out;
  for (const BoundGuardFact& f : facts) {
    if (!out.empty()) out += ", ";
    out += path_text(f.path);
    // The path is already written at this point, so a kind without a case here would print as a
    // bare path with nothing after it.
    switch (f.kind.kind()) {
      case GK::Kind::Truthy: out += " truthy"; break;
      case GK::Kind::Falsy: out += " falsy"; break;
      case GK::Kind::NonNil: out += " non-nil"; break;
      case GK::Kind::Nil: out += " nil"; break;
      case GK::Kind::TypeIs: out += " is " + std::string(f.kind.type_name()); break;
      case GK::Kind::TypeIsNot: out += " is not " + std::string(f.kind.type_name()); break;
    }
  }
  return out;
}

// A subject is a plain name or names joined by dots. An index, a parenthesised base or a call base
// gives none, even for `t["a"]`, although the path facts of conditions do read `a["b"]` as `a.b`.
TEST(GuardSubjectPath, NamePathsOnly) {
  struct Case {
    const char* expr;
    const char* expected;  // "-": none
  };
  const Case cases[] = {
      {"x", "x"}, {"self.ready", "self.ready"}, {"a.b.c", "a.b.c"}, {"t[\"a\"]", "-"}, {"(t).a", "-"}, {"f().a", "-"},
  };
  for (const Case& c : cases) {
    NarrowBuilt b = build_narrowed(std::string("local v = ") + c.expr + "\n");
    const std::optional<syntax::AstExpr> e = expr_of(b, c.expr);
    // A failed ASSERT leaves the whole test, so the dereference below never meets an empty
    // optional. A failed EXPECT goes on with the next row, and the streamed expression tells which
    // row it was.
    ASSERT_TRUE(e) << c.expr;
    const auto path = guard_subject_path(e->node());
    // "-" marks none, because path_text would turn an empty path into "" and the two outcomes have
    // to stay apart.
    EXPECT_EQ(path ? path_text(*path) : "-", c.expected) << c.expr;
  }
}

TEST(UnwrapGuardCall, LooksThroughNotAndParentheses) {
  struct Case {
    const char* expr;
    bool polarity;
    const char* call;  // nullptr: none
    bool expected_polarity;
  };
  // The polarity is the result asked of the whole expression; each `not` flips it and parentheses
  // leave it alone. For `not not f(x)` asked as false it goes false, true, false. A minus or an
  // `and` around the call stops the search, and then `expected_polarity` is not looked at.
  const Case cases[] = {
      {"f(x)", true, "f(x)", true},
      {"not f(x)", true, "f(x)", false},
      {"not not f(x)", false, "f(x)", false},
      {"(not f(x))", true, "f(x)", false},
      {"o:m(x)", false, "o:m(x)", false},
      {"-f(x)", true, nullptr, false},
      {"x", true, nullptr, false},
      {"f(x) and y", true, nullptr, false},
  };
  for (const Case& c : cases) {
    NarrowBuilt b = build_narrowed(std::string("local x, y, o\nif ") + c.expr + " then end\n");
    const std::optional<syntax::AstExpr> e = expr_of(b, c.expr);
    ASSERT_TRUE(e) << c.expr;
    const auto answer = unwrap_guard_call(*e, c.polarity);
    // Checks presence in both directions, so a row without a call fails if one is found. The
    // `continue` then keeps such rows away from the dereferences.
    ASSERT_EQ(answer.has_value(), c.call != nullptr) << c.expr;
    if (!answer) continue;
    EXPECT_EQ(answer->first.text(), c.call) << c.expr;
    EXPECT_EQ(answer->second, c.expected_polarity) << c.expr;
  }
}

// Two kinds of failure are kept apart: none when the path never leads to tables, and an empty set
// when it had reached several tables and the next name led to no table.
TEST(NamePathTables, FollowsFieldsToTables) {
  GuardStore s;
  NarrowBuilt b = build_narrowed("local loc\nlocal t = {}\n", s.b.build());
  using Names = std::vector<std::string>;
  struct Case {
    Names names;
    std::optional<std::vector<TableIndex>> expected;
  };
  // `Obj` is one table, so `Obj.IsReady`, a function, gives none. `Obj.sub` is two tables, so
  // going on to `Check`, which is a function on both, gives the empty set.
  const Case cases[] = {
      {{}, std::nullopt},
      {{"Missing"}, std::nullopt},
      {{"Obj"}, std::vector<TableIndex>{s.obj}},
      // A declared union gives both tables, in id order.
      {{"Obj", "sub"}, std::vector<TableIndex>{s.first, s.second}},
      // Lost after a set of two: the empty set, not none.
      {{"Obj", "sub", "Check"}, std::vector<TableIndex>{}},
      {{"Obj", "IsReady"}, std::nullopt},
      {{"Obj", "nothing"}, std::nullopt},
      // A local without a value denotes no table.
      {{"loc"}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(name_path_tables(b.ctx, c.names, ScopeIndex(0)), c.expected) << path_text(c.names);
  }
}

// A call through a union has one target per table, in table order, or no target at all. A partial
// list would let the guard of one function speak for a call that may reach something else.
TEST(GuardCallTargets, FunctionsOfEveryTable) {
  GuardStore s;
  const std::string src =
      "local o\nif Obj.IsReady(o) then end\nif Obj.sub.Check(o) then end\nif Obj.sub.Only(o) then end\n"
      "if Obj.nothing.Check(o) then end\nif Obj.sub.Missing(o) then end\n";
  NarrowBuilt b = build_narrowed(src, s.b.build());
  struct Case {
    const char* call;
    std::vector<FunctionIndex> expected;
  };
  const Case cases[] = {
      {"Obj.IsReady(o)", {s.is_ready}},
      {"Obj.sub.Check(o)", {s.check_truthy, s.check_non_nil}},
      // One of two tables has no function there: nothing at all.
      {"Obj.sub.Only(o)", {}},
      {"Obj.sub.Missing(o)", {}},
  };
  for (const Case& c : cases) {
    const std::optional<syntax::SyntaxNode> call = call_of(b, c.call);
    ASSERT_TRUE(call) << c.call;
    EXPECT_EQ(guard_call_targets(b.ctx, *call, ScopeIndex(0)), c.expected) << c.call;
  }
}

// Each fact's parameter is replaced by the path of the argument in its place, and the fact's chain
// is added behind it. The polarity chooses between the facts for a true and for a false result.
TEST(GuardFactsOfCall, BindsFactsToArguments) {
  GuardStore s;
  const std::string src =
      "local o, v\n"
      "if Obj.IsReady(o) then end\nif Obj.IsReady() then end\nif Obj:IsReady() then end\n"
      "if Obj.IsReady(o.frame) then end\nif Obj.IsReady(g()) then end\nif Obj.IsReady(o[1]) then end\n"
      "if Obj.IsNil(v) then end\nif Obj.Plain(v) then end\nif Obj.sub.Check(v) then end\n"
      "if Obj.sub.Same(v) then end\n";
  NarrowBuilt b = build_narrowed(src, s.b.build());
  struct Case {
    const char* call;
    bool polarity;
    const char* expected;
  };
  // For `Obj.IsReady(o.frame)` the parameter `self` becomes `o.frame`, and the chain `ready` makes
  // it `o.frame.ready`. A missing argument, `g()` and `o[1]` have no name path to put in that
  // place, so the fact is dropped.
  const Case cases[] = {
      {"Obj.IsReady(o)", true, "o.ready truthy"},
      {"Obj.IsReady(o)", false, "o.ready falsy"},
      {"Obj.IsReady()", true, ""},
      // A method call binds the receiver to the first parameter.
      {"Obj:IsReady()", true, "Obj.ready truthy"},
      {"Obj.IsReady(o.frame)", true, "o.frame.ready truthy"},
      {"Obj.IsReady(g())", true, ""},
      {"Obj.IsReady(o[1])", true, ""},
      {"Obj.IsNil(v)", true, "v nil"},
      {"Obj.IsNil(v)", false, "v non-nil"},
      {"Obj.Plain(v)", true, ""},
      // Two functions with different guards keep no fact; equal guards keep it.
      {"Obj.sub.Check(v)", true, ""},
      {"Obj.sub.Same(v)", true, "v truthy"},
  };
  for (const Case& c : cases) {
    const std::optional<syntax::SyntaxNode> call = call_of(b, c.call);
    ASSERT_TRUE(call) << c.call;
    EXPECT_EQ(facts_text(guard_facts_of_call(b.ctx, *call, ScopeIndex(0), c.polarity)), c.expected)
        << c.call << " " << c.polarity;
  }
}

// Takes a whole condition, not just a call, and sorts the facts into two lists: those about a
// plain local and those about a field path.
TEST(GuardFactsForCall, LoweringFactsOfOperands) {
  GuardStore s;
  const std::string src =
      "local o, v\n"
      "if Obj.IsReady(o) then end\nif not Obj.IsReady(o) then end\nif Obj.IsNil(v) then end\n"
      "if (Obj.IsNil(v)) then end\nif Obj.sub.Same(v) then end\n";
  NarrowBuilt b = build_narrowed(src, s.b.build());
  const ScopeIndex root(0);
  const std::optional<SymbolIndex> o = b.symbol("o", root);
  const std::optional<SymbolIndex> v = b.symbol("v", root);
  // Both symbols are dereferenced while the case table is built, so this check has to come before
  // it.
  ASSERT_TRUE(o && v);
  struct Case {
    const char* condition;
    bool polarity;
    FactLists expected;
  };
  // A PathFact holds its base as a symbol and leaves it out of the path: `o.ready` is base `o`
  // with path {"ready"}. For `not Obj.IsReady(o)` asked as false, the `not` flips the question to
  // a true call, hence the truthy fact.
  const Case cases[] = {
      {"Obj.IsReady(o)", true, {{}, {PathFact{{"ready"}, *o, CondFactKind::Truthy, std::nullopt}}}},
      // Falsy facts have no lowering fact.
      {"Obj.IsReady(o)", false, {}},
      {"not Obj.IsReady(o)", false, {{}, {PathFact{{"ready"}, *o, CondFactKind::Truthy, std::nullopt}}}},
      // `IsNil(v) or v.y`: the right operand sees `v` not nil; `IsNil(v) and ...` gives nothing.
      {"Obj.IsNil(v)", false, {{ConditionFact{*v, CondFactKind::NonNil, std::nullopt}}, {}}},
      {"Obj.IsNil(v)", true, {}},
      {"(Obj.IsNil(v))", false, {{ConditionFact{*v, CondFactKind::NonNil, std::nullopt}}, {}}},
      {"Obj.sub.Same(v)", true, {{ConditionFact{*v, CondFactKind::Truthy, std::nullopt}}, {}}},
  };
  for (const Case& c : cases) {
    const std::optional<syntax::AstExpr> e = expr_of(b, c.condition);
    ASSERT_TRUE(e) << c.condition;
    EXPECT_EQ(guard_facts_for_call(b.ctx, *e, root, c.polarity), c.expected) << c.condition << " " << c.polarity;
  }
}

// Here the guards are inferred from function bodies in the source, with no prepared store.
TEST(GuardFactsOfCall, LocalGuardFunctions) {
  const std::string src =
      "local function isString(x) return type(x) == \"string\" end\n"
      "local function exists(t) return t ~= nil and t.name ~= nil end\n"
      "local Frame = {}\nfunction Frame:IsShown() return self.visible end\n"
      "local v\nlocal f = Frame\nlocal a = isString(v)\nlocal b = exists(v)\nlocal c = f:IsShown()\nlocal d = Frame.IsShown(f)\n";
  NarrowBuilt b = build_narrowed(src);
  const ScopeIndex root(0);
  struct Case {
    const char* call;
    bool polarity;
    const char* expected;
  };
  // `exists(v)` being false says only that one of its two tests failed, not which, so no fact is
  // left. `f:IsShown()` and `Frame.IsShown(f)` both bind `f` to the implicit `self` and give the
  // same fact.
  const Case cases[] = {
      {"isString(v)", true, "v is string"},
      {"isString(v)", false, "v is not string"},
      {"exists(v)", true, "v non-nil, v.name non-nil"},
      {"exists(v)", false, ""},
      {"f:IsShown()", true, "f.visible truthy"},
      {"Frame.IsShown(f)", true, "f.visible truthy"},
  };
  for (const Case& c : cases) {
    const std::optional<syntax::SyntaxNode> call = call_of(b, c.call);
    ASSERT_TRUE(call) << c.call;
    EXPECT_EQ(facts_text(guard_facts_of_call(b.ctx, *call, root, c.polarity)), c.expected) << c.call;
  }
  const std::optional<syntax::AstExpr> e = expr_of(b, "isString(v)");
  const std::optional<SymbolIndex> v = b.symbol("v", root);
  ASSERT_TRUE(e && v);
  // The same guard as a lowering fact: the type name "string" of the bound fact has become a real
  // type, ValueType::string().
  const FactLists facts = guard_facts_for_call(b.ctx, *e, root, true);
  // The size has to be asserted first, since the lines below index element 0.
  ASSERT_EQ(facts.symbols.size(), 1u);
  EXPECT_EQ(facts.symbols[0].symbol, *v);
  EXPECT_EQ(facts.symbols[0].kind, CondFactKind::TypeIs);
  EXPECT_EQ(facts.symbols[0].type, ValueType::string());
}

// The facts of a call that lies outside the branch are recorded for the scope `inner`, then looked
// up in the truthy and non-nil maps under that scope.
TEST(RecordGuardCallFacts, BranchAssertAndExit) {
  const std::string src =
      "local function isReady(x) return x end\n"
      "local function isNil(x) return x == nil end\n"
      "local v, w\nlocal a = isReady(v)\nlocal b = isNil(v)\n"
      "if w then\n  local inner = 1\nend\n";
  struct Case {
    const char* call;
    bool polarity;
    WalkMode mode;
    bool truthy;
    bool non_nil;
  };
  // `isNil(v)` being false shows that `v` is not nil, but `v` may still be the value false, so
  // that row expects non-nil without truthy.
  const Case cases[] = {
      // A truthy fact is a non-nil fact too.
      {"isReady(v)", true, WalkMode::Branch, true, true},
      {"isNil(v)", false, WalkMode::Branch, false, true},
      {"isNil(v)", false, WalkMode::Assert, false, true},
      // A nil value is no fact after `assert`, and no truthy or non-nil fact in a branch.
      {"isNil(v)", true, WalkMode::Assert, false, false},
      {"isNil(v)", true, WalkMode::Branch, false, false},
  };
  for (const Case& c : cases) {
    // Built anew for each row because recording writes into b.ctx.facts, where facts of an earlier
    // row would otherwise still be found.
    NarrowBuilt b = build_narrowed(src);
    const ScopeIndex root(0);
    // This branch tests `w`, so its own condition says nothing about `v`.
    const ScopeIndex inner = b.scope_at("local inner");
    const std::optional<SymbolIndex> v = b.symbol("v", root);
    const std::optional<syntax::SyntaxNode> call = call_of(b, c.call);
    ASSERT_TRUE(v && call) << c.call;
    // `root` is where the names in the call are looked up; `inner` is the scope that receives the
    // facts.
    record_guard_call_facts(b.ctx, *call, root, inner, c.polarity, c.mode);
    const auto& truthy = b.ctx.facts.truthy;
    const auto& non_nil = b.ctx.facts.non_nil;
    // A scope without an entry in the map counts as holding no fact, so rows that expect false
    // pass whether or not an empty set was stored.
    const auto holds = [&](const auto& map) {
      const auto it = map.find(inner);
      return it != map.end() && it->second.contains(FactTarget::symbol(*v));
    };
    EXPECT_EQ(holds(truthy), c.truthy) << c.call;
    EXPECT_EQ(holds(non_nil), c.non_nil) << c.call;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::narrowing
