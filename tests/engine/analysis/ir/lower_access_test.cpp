// Lowering of names, field reads and index reads: references, fact views, the `_G`
// forms, the add-on namespace `select(2, ...)`, and the records every access leaves.
#include <gtest/gtest.h>

#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/names.hpp"
#include "expr_printer.hpp"
#include "lowering_fixture.hpp"
#include "symbol_lookup.hpp"

namespace orvane::engine::analysis::testing {
namespace {

// Lowers the expression a snippet returns, prints the result and checks the records the lowering
// left in the context. Facts are not computed here: a test writes them by hand in its `before`
// callback, once the snippet is parsed and its locals exist, and the lowering then finds them at
// the root scope. A matching fact shows up as a wrapper around the reference or access, such as
// NonNil or Narrow. References print as name and version, so `x@1` also tells that a new version
// was made.
TEST(LowerNames, ReferencesAndTheirRecords) {
  Lowered l = lower_returned("local x return x");
  EXPECT_EQ(l.text(), "Ref(x@0)");
  const SymbolIndex x = root_symbol(l.ctx(), "x");
  EXPECT_TRUE(l.ctx().referenced_symbols.contains(x));
  // The name being read starts at offset 15, and the record there says it resolved to version 0.
  EXPECT_EQ(l.ctx().name_versions.find(15), 0u);
  const std::vector<SymbolReference> references = l.ctx().symbol_references.references(x);
  ASSERT_EQ(references.size(), 1u);
  EXPECT_EQ(references[0].offset, 15u);

  // Comments and parentheses around the name: the records key the name's own start.
  const std::string wrapped_text = "local x return ( --[[c]] x --d\n)";
  Lowered wrapped = lower_returned(wrapped_text);
  EXPECT_EQ(wrapped.text(), "Same(Ref(x@0))");
  // The search includes the trailing comment, because a plain `x` would find the declaration
  // first.
  const std::size_t x_at = wrapped_text.find("x --d");
  EXPECT_EQ(wrapped.ctx().name_versions.find(x_at), 0u);
  const SymbolIndex wrapped_x = root_symbol(wrapped.ctx(), "x");
  const std::vector<SymbolReference> wrapped_refs = wrapped.ctx().symbol_references.references(wrapped_x);
  ASSERT_EQ(wrapped_refs.size(), 1u);
  EXPECT_EQ(wrapped_refs[0].offset, x_at);

  // An unresolved name gives an unknown value and leaves neither a reference nor a version record.
  Lowered missing = lower_returned("return y");
  EXPECT_EQ(missing.text(), "?");
  EXPECT_TRUE(missing.ctx().referenced_symbols.empty());
  EXPECT_TRUE(missing.ctx().name_versions.empty());
}

// Facts filled by hand at the root scope; each case names the fact and the view.
TEST(LowerNames, OneViewFromTheFlagFactsFirstMatchWins) {
  struct Case {
    const char* name;
    std::function<void(FactWriter, SymbolIndex)> facts;
    const char* expected;
  };
  // Truthy is chosen over non-nil although non-nil was written first, so the order of writing does
  // not decide. A type fact is separate from these views: it wraps whatever view was picked, as in
  // `Narrow(Number,NonNil(...))`. Once the symbol counts as reassigned since the facts, they no
  // longer apply and the plain reference remains.
  const Case cases[] = {
      {"truthy", [](FactWriter f, SymbolIndex x) { f.truthy(ScopeIndex(0), sym(x)); }, "Truthy(Ref(x@0))"},
      {"non-nil", [](FactWriter f, SymbolIndex x) { f.non_nil(ScopeIndex(0), sym(x)); }, "NonNil(Ref(x@0))"},
      {"falsy", [](FactWriter f, SymbolIndex x) { f.falsy(ScopeIndex(0), x); }, "Falsy(Ref(x@0))"},
      {"truthy wins", [](FactWriter f, SymbolIndex x) { f.non_nil(ScopeIndex(0), sym(x)).truthy(ScopeIndex(0), sym(x)); },
       "Truthy(Ref(x@0))"},
      {"type fact", [](FactWriter f, SymbolIndex x) { f.type_fact(ScopeIndex(0), x, core::ValueType::string()); },
       "Narrow(String(None),Ref(x@0))"},
      {"view and type fact",
       [](FactWriter f, SymbolIndex x) {
         f.non_nil(ScopeIndex(0), sym(x)).type_fact(ScopeIndex(0), x, core::ValueType::number());
       },
       "Narrow(Number,NonNil(Ref(x@0)))"},
      {"reassigned since the facts",
       [](FactWriter f, SymbolIndex x) { f.truthy(ScopeIndex(0), sym(x)).reassigned(ScopeIndex(0), x, 0); },
       "Ref(x@0)"},
  };
  for (const Case& c : cases) {
    // The callback can look x up because the declaration was handled before it runs; only the
    // returned expression is still to be lowered.
    Lowered l = lower_returned("local x return x", {.before = [&](ParsedContext& p) {
                                 c.facts(p.builder.facts(), root_symbol(p.ctx(), "x"));
                               }});
    EXPECT_EQ(l.text(), c.expected) << c.name;
  }
}

TEST(LowerNames, NarrowedTypeMakesOneVersionPerScope) {
  LoweringSetup setup{.before = [](ParsedContext& p) {
    const SymbolIndex x = root_symbol(p.ctx(), "x");
    // Two facts act together: the narrowed type gives the string, and the type fact adds that the
    // value is secret.
    p.builder.facts()
        .narrowed(ScopeIndex(0), sym(x), core::ValueType::string())
        .type_fact(ScopeIndex(0), x, core::ValueType::secret(core::ValueType::any()));
  }};
  Lowered l = lower_returned("local x return x", setup);
  const SymbolIndex x = root_symbol(l.ctx(), "x");
  // The narrowing shows in the version number and not as a wrapper, because a local can be given a
  // version of its own.
  EXPECT_EQ(l.text(), "Ref(x@1)");
  const SymbolVersion& made = l.ctx().version(x, 1);
  // The new version has only a resolved type and no source expression, so readers of versions must
  // allow for a missing source.
  EXPECT_FALSE(made.source);
  // Made secret: the type fact is a secret.
  EXPECT_EQ(made.resolved, core::ValueType::secret(core::ValueType::string()));
  EXPECT_TRUE(l.ctx().synthetic_versions.contains({x, 1}));
  // A second reference in the scope shares the version.
  const std::size_t versions = l.ctx().symbol(x).versions.size();
  // The same name node is lowered a second time in the same scope, which must find the version
  // made before and not add another.
  const ExprId again = ir::lower_subexpression(l.ctx(), *syntax::AstExpr::cast(l.parsed.find(syntax::SyntaxKind::NameRef, "x")),
                                               ScopeIndex(0)).value;
  EXPECT_EQ(show(l.ctx(), again), "Ref(x@1)");
  EXPECT_EQ(l.ctx().symbol(x).versions.size(), versions);
}

// A store symbol gets no version of the file: its reference carries the narrowing,
// and nothing enters the synthetic versions.
TEST(LowerNames, NarrowedStoreGlobalIsWrappedNotVersioned) {
  TestStoreBuilder builder;
  // The global starts as `any`, so the number in the result can come only from the fact.
  const SymbolIndex g = builder.global("Frame", {core::ValueType::any()});
  Lowered l = lower_returned("return Frame", {.store = builder.build(), .before = [&](ParsedContext& p) {
                                                p.builder.facts().narrowed(ScopeIndex(0), sym(g), core::ValueType::number());
                                              }});
  EXPECT_EQ(l.text(), "Narrow(Number,Ref(Frame@0))");
  EXPECT_TRUE(l.ctx().synthetic_versions.empty());
  // The per-scope cache of narrowed versions stays empty too, as there is no version to remember.
  EXPECT_TRUE(l.ctx().facts.narrowed_versions.empty());
}

TEST(LowerAccess, FieldsIndexesAndTheirViews) {
  struct Case {
    const char* source;
    const char* expected;
  };
  // An index prints its key expression and, for a literal key, the key text after `=`: `[1]` for
  // the number and `k` for the string. A variable key has no such text. Parentheses remain visible
  // as Same, and a cast replaces the receiver, so `t` cast to integer prints as Const(Number).
  const Case cases[] = {
      {"return a.b", "Field(?.b)"},
      {"local t return t.a.b", "Field(Field(Ref(t@0).a).b)"},
      {"local t return t[1]", "Index(Ref(t@0)[Num(1)]=[1])"},
      {"local t return t['k']", "Index(Ref(t@0)[Str(k)]=k)"},
      {"local t, k return t[k]", "Index(Ref(t@0)[Ref(k@0)])"},
      {"return (f).x", "Field(Same(?).x)"},
      {"return f().x", "Field(Call(?).x)"},
      // A cast written after a receiver name applies to the receiver, also once the
      // file's text is known to hold one (after the `1`).
      {"local t return t --[[@as integer]] .a", "Field(Const(Number).a)"},
      {"local t return t --[[@as integer]] [1]", "Index(Const(Number)[Num(1)]=[1])"},
      {"local t return 1 + t --[[@as integer]] .a", "Bin(Num(1) + Field(Const(Number).a))"},
  };
  for (const Case& c : cases) {
    Lowered l = lower_returned(c.source);
    EXPECT_EQ(l.text(), c.expected) << c.source;
  }
}

TEST(LowerAccess, AccessWithoutNameIsItsReceiver) {
  // The snippet ends after the dot, as it does while someone is typing. The read falls back to the
  // receiver and records no receiver span, since there is no field.
  Lowered l = lower_returned("local a return a.");
  EXPECT_EQ(l.text(), "Ref(a@0)");
  EXPECT_TRUE(l.ctx().receiver_spans.empty());
}

TEST(LowerAccess, PathFactsPickOneViewSet) {
  struct Case {
    const char* name;
    std::function<void(FactWriter, SymbolIndex)> facts;
    const char* expected;
  };
  const auto path_ab = [](SymbolIndex t) { return path(t, {"a", "b"}); };
  // A fact on the full path `a.b` wraps the outer access, while a fact on the prefix `a` wraps
  // only the inner read, which the outer one then takes as its receiver. When a type is excluded
  // and the path is truthy, the exclusion is applied first and Truthy ends up outermost.
  const Case cases[] = {
      {"narrowed", [&](FactWriter f, SymbolIndex t) { f.narrowed(ScopeIndex(0), path_ab(t), core::ValueType::number()); },
       "Narrow(Number,Field(Field(Ref(t@0).a).b))"},
      {"excluded and truthy",
       [&](FactWriter f, SymbolIndex t) {
         f.excluded(ScopeIndex(0), path_ab(t), core::ValueType::nil()).truthy(ScopeIndex(0), path_ab(t));
       },
       "Truthy(Exclude(Nil,Field(Field(Ref(t@0).a).b)))"},
      {"non-nil", [&](FactWriter f, SymbolIndex t) { f.non_nil(ScopeIndex(0), path_ab(t)); },
       "NonNil(Field(Field(Ref(t@0).a).b))"},
      {"class fact", [&](FactWriter f, SymbolIndex t) { f.class_fact(ScopeIndex(0), path_ab(t), ExprId(0)); },
       "Class(Field(Field(Ref(t@0).a).b),Ref(t@0))"},
      {"prefix only", [&](FactWriter f, SymbolIndex t) { f.truthy(ScopeIndex(0), path(t, {"a"})); },
       "Field(Truthy(Field(Ref(t@0).a)).b)"},
  };
  for (const Case& c : cases) {
    Lowered l = lower_returned("local t return t.a.b", {.before = [&](ParsedContext& p) {
                                 // Expression 0 is a reference of t the class fact can name.
                                 p.builder.ref(root_symbol(p.ctx(), "t"), 0);
                                 // Facts are written after the reference above, so expression 0
                                 // already exists when the class fact points to it.
                                 c.facts(p.builder.facts(), root_symbol(p.ctx(), "t"));
                               }});
    EXPECT_EQ(l.text(), c.expected) << c.name;
  }
}

// `t[k]` takes its facts under the key variable's name; `t[1]` under "[1]".
TEST(LowerAccess, IndexFactsByKeyText) {
  Lowered by_name = lower_returned("local t, k return t[k]", {.before = [](ParsedContext& p) {
                                     p.builder.facts().truthy(ScopeIndex(0), path(root_symbol(p.ctx(), "t"), {"k"}));
                                   }});
  // The fact matches by the variable's name alone; the value of k is unknown, so the index prints
  // without a key text.
  EXPECT_EQ(by_name.text(), "Truthy(Index(Ref(t@0)[Ref(k@0)]))");
  Lowered by_number = lower_returned("local t return t[1]", {.before = [](ParsedContext& p) {
                                       p.builder.facts().non_nil(ScopeIndex(0), path(root_symbol(p.ctx(), "t"), {"[1]"}));
                                     }});
  // A number key is looked up in its bracketed form, the same text that the index prints.
  EXPECT_EQ(by_number.text(), "NonNil(Index(Ref(t@0)[Num(1)]=[1]))");
}

TEST(LowerAccess, RecordsOfAnIndexRead) {
  Lowered l = lower_returned("local t, k return t[k]");
  ASSERT_EQ(l.ctx().index_key_sites.size(), 1u);
  // The key k starts at offset 20 and the receiver t at 18.
  EXPECT_EQ(l.ctx().index_key_sites[0].start, 20u);
  ASSERT_EQ(l.ctx().index_access_sites.size(), 1u);
  // The site points to the lowered index itself, so the two records can be matched by expression.
  EXPECT_EQ(l.ctx().index_access_sites[0].access, l.value);
  EXPECT_EQ(l.ctx().index_access_sites[0].receiver_start, 18u);
  ASSERT_EQ(l.ctx().receiver_spans.size(), 1u);
  EXPECT_EQ(l.ctx().receiver_spans[0].kind, 0u);
}

TEST(LowerAccess, GlobalTableFormsReadTheGlobal) {
  TestStoreBuilder builder;
  builder.global("print");
  const StoreRef store = builder.build();
  struct Case {
    const char* source;
    const char* expected;
  };
  // Both spellings with a constant name skip the table and become a reference to the global.
  // `_G[name]` has a variable key, so what it reads stays unknown.
  const Case with_store_g[] = {
      {"return _G.print", "Ref(print@0)"},
      {"return _G['print']", "Ref(print@0)"},
      {"local name return _G[name]", "?"},
      {"local print return _G.print", "Ref(print@0)"},  // a local of that name is found first
  };
  for (const Case& c : with_store_g) {
    Lowered l = lower_returned(c.source, {.store = store});
    EXPECT_EQ(l.text(), c.expected) << c.source;
    // This reference is expected in every row, also where the key is unknown or a local answers
    // the read.
    EXPECT_TRUE(l.ctx().referenced_symbols.contains(SymbolIndex(GLOBAL_ID_BASE))) << c.source;
  }
  // A local named `_G` hides the global table, so this is an ordinary field read.
  Lowered own_g = lower_returned("local _G return _G.print", {.store = store});
  EXPECT_EQ(own_g.text(), "Field(Ref(_G@0).print)");
  // Only a plain read of the name `_G` is the global table.
  const Case not_the_name[] = {
      {"return _G2.print", "Field(?.print)"},
      {"return G.print", "Field(?.print)"},
      {"return (_G).print", "Field(Same(Ref(_G@0)).print)"},
      {"return _G._G.print", "Field(Ref(_G@0).print)"},
  };
  for (const Case& c : not_the_name) EXPECT_EQ(lower_returned(c.source, {.store = store}).text(), c.expected) << c.source;
}

TEST(LowerAccess, AddonNamespaceSelectAtFileLevelOnly) {
  Lowered file = lower_returned("return select(2, ...).x");
  // The call is replaced by the namespace table, which is the one table the context holds.
  EXPECT_EQ(file.text(), "Field(Table(0).x)");
  EXPECT_EQ(file.ctx().tables.size(), 1u);
  Lowered inner = lower_returned("return select(2, ...).x", {.before = [](ParsedContext& p) {
                                   // Setting a current function is enough to make the same text
                                   // count as code inside a function; the call is then kept and
                                   // its vararg has no file mark.
                                   p.ctx().current_function = FunctionIndex(0);
                                 }});
  EXPECT_EQ(inner.text(), "Field(Call(?;Num(2);Vararg(0)).x)");
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
