// Local declarations: values by position, further call and vararg results, declared
// types, aliases of `type(x)`, class tables, and the local seen by its own function.
#include <gtest/gtest.h>

#include "engine/analysis/ir/statement_values.hpp"
#include "engine/analysis/ir/walk.hpp"
#include "syntax/parser.hpp"
#include "expr_printer.hpp"
#include "ir_fixture.hpp"
#include "symbol_lookup.hpp"

namespace orvane::engine::analysis::testing {
namespace {

// Builds small Lua snippets and compares what their local statements leave in the analysis
// context. The usual path is build, then a symbol looked up by name, then either the printed
// source of its newest version or a record keyed by that symbol. Two tests stop after the parse
// and hand the last statement straight to the helpers that read doc comments and value lists. In
// printed sources `x@0` is version 0 of x, and `?` stands where a name resolved to nothing.
struct ValueCase {
  const char* source;
  const char* name;
  const char* expected;
};

TEST(LocalStatements, ValuesByPosition) {
  // Positions count from 0, so `select(1, ...)` prints as Vararg(0,file) and the second result of
  // `f()` as index 1. The file mark is there only for varargs read outside a function: inside g
  // the same declaration gives Vararg(1). A name with no value at its position has no source, as b
  // in `local a, b = 1`. In the last row the right side reads x@0 although the assignment itself
  // makes a newer version.
  const ValueCase cases[] = {
      {"local a, b = ...", "a", "Vararg(0,file)"},
      {"local a, b, c = ...", "c", "Vararg(2,file)"},
      {"local function g(...) local a, b = ... end", "b", "Vararg(1)"},
      {"local a, b = 1", "b", "none"},
      {"local name = select(1, ...)", "name", "Vararg(0,file)"},
      {"local x, y = f()", "y", "Call(?)[1]"},
      {"local x = 1\nx = x + 1", "x", "Bin(Ref(x@0) + Num(1))"},
  };
  for (const ValueCase& c : cases) {
    Built b = build(c.source);
    EXPECT_EQ(newest_source(b.ctx, c.name), c.expected) << c.source;
  }
}

// At file level the second value of `...` is the add-on namespace table.
TEST(LocalStatements, FileLevelNamespaceValues) {
  for (const char* source : {"local a, b = ...", "local ns = select(2, ...)"}) {
    Built b = build(source);
    // Index 6 is the first character after `local `. An `a` there means the two-name form, whose
    // namespace lands in b; otherwise the name is ns.
    const std::string last = source[6] == 'a' ? "b" : "ns";
    EXPECT_TRUE(newest_source(b.ctx, last).starts_with("Table(")) << source;
    EXPECT_FALSE(b.ctx.addon_namespace_tables.empty()) << source;
  }
  // Inside a function `...` holds that function's own arguments, so the same `select` call stays
  // an ordinary call.
  Built inside = build("local function g(...) local ns = select(2, ...) end");
  EXPECT_TRUE(newest_source(inside.ctx, "ns").starts_with("Call(")) << newest_source(inside.ctx, "ns");
}

TEST(LocalStatements, CallResultsFormACorrelationGroup) {
  Built b = build("local x, y = f()");
  const auto& groups = b.ctx.ir_state.correlated_returns;
  // Each of the two locals has an entry of its own, keyed by its symbol.
  ASSERT_EQ(groups.size(), 2u);
  const CorrelatedReturn& of_y = groups.at(symbol_named(b.ctx, "y"));
  // The entry of y lists all results of the call, x included, so the siblings can be found from
  // either name.
  ASSERT_EQ(of_y.results.size(), 2u);
  EXPECT_EQ(of_y.results[0], (std::pair<std::uint64_t, SymbolIndex>{0, symbol_named(b.ctx, "x")}));
  EXPECT_EQ(of_y.results[1], (std::pair<std::uint64_t, SymbolIndex>{1, symbol_named(b.ctx, "y")}));
  // The range is half-open: `f()` starts at offset 13 and its last character is at 15.
  EXPECT_EQ(of_y.call, (TextRange{13, 16}));
  // A single result has no sibling to correlate with, so no group is made.
  EXPECT_TRUE(build("local x = f()").ctx.ir_state.correlated_returns.empty());
}

TEST(LocalStatements, DeclaredTypes) {
  struct Case {
    const char* source;
    const char* name;
    std::optional<core::ValueType> type;
  };
  // A case without a type expects no entry for the name. A list of types is handed out by
  // position, whether it stands above the statement or trails it: for `number, string` p gets
  // number and q gets string, also when the values come from two separate calls.
  const Case cases[] = {
      // One trailing type with values is dropped: the second name gets nothing from it.
      {"local x, y = 1 --@type string", "y", std::nullopt},
      {"local x --@type string", "x", core::ValueType::string()},
      {"---@type number, string\nlocal p, q = f()", "p", core::ValueType::number()},
      {"---@type number, string\nlocal p, q = f()", "q", core::ValueType::string()},
      {"local p, q = f(), g() --@type number, string", "q", core::ValueType::string()},
  };
  for (const Case& c : cases) {
    Built b = build(c.source);
    const auto& types = b.ctx.ir.declared_local_types;
    const auto it = types.find(symbol_named(b.ctx, c.name));
    if (!c.type) {
      EXPECT_EQ(it, types.end()) << c.source;
      // There is no entry to read here, so the type comparison below must not be reached.
      continue;
    }
    ASSERT_NE(it, types.end()) << c.source;
    EXPECT_EQ(it->second, *c.type) << c.source;
  }
  // The `!` after the type is kept apart from the type itself, as membership of the symbol in a
  // set of non-nil locals.
  Built non_nil = build("---@type string!\nlocal s = f()");
  EXPECT_TRUE(non_nil.ctx.ir.non_nil_locals.contains(symbol_named(non_nil.ctx, "s")));
}

// The doc comments of a statement: a block only with comments above it, read the same
// through the accessors either way.
TEST(LocalStatements, StatementDocsAboveAStatement) {
  struct Case {
    const char* source;
    bool parsed;
    std::optional<std::string> class_name;
    std::size_t declared_types;
  };
  // A blank line cuts the comment off from the statement, so the second row reads as if it had
  // none. A plain note does give a block, only one without a class or types. `@enum` also gives a
  // block but no class name.
  const Case cases[] = {
      {"local x = 1", false, std::nullopt, 0},
      {"---@type number\n\nlocal x = 1", false, std::nullopt, 0},
      {"-- a note\nlocal x = 1", true, std::nullopt, 0},
      {"---@class Foo\nlocal x = {}", true, "Foo", 0},
      {"---@enum Kind\nlocal x = {}", true, std::nullopt, 0},
      {"---@type number, string\nlocal x, y = f()", true, std::nullopt, 2},
  };
  for (const Case& c : cases) {
    const syntax::SyntaxTree tree = syntax::parser::parse(c.source);
    // Every snippet holds one statement, so the last one is the one under test.
    const syntax::SyntaxNode statement = tree.root().statements().back().node();
    const ir::StatementDocs docs = ir::statement_docs(statement);
    EXPECT_EQ(docs.parsed != nullptr, c.parsed) << c.source;
    EXPECT_EQ(docs.class_name(), c.class_name) << c.source;
    // The count is found by asking for positions 0, 1, 2 and so on until one has no type; `number,
    // string` stops at 2.
    std::size_t declared = 0;
    while (docs.declared_type_at(declared)) ++declared;
    EXPECT_EQ(declared, c.declared_types) << c.source;
    EXPECT_EQ(docs.block().declared_type.has_value(), c.declared_types != 0) << c.source;
    // Without comments the accessor still returns a block, equal to a default one, so callers need
    // no check for a missing block.
    if (!c.parsed) {
      EXPECT_EQ(docs.block(), annotations::AnnotationBlock{}) << c.source;
    }
  }
}

// The inline value list holds what statement_values lists, in order, below, at and past
// the count it keeps inline, for local statements and assignments.
TEST(LocalStatements, InlineValueListMatchesTheValueList) {
  // The rows give 0, 1, 4, 5, 6 and 1 values. They mix literals, calls, varargs, tables, functions
  // and field reads, so that the kind of expression is covered as well as the count.
  const char* const sources[] = {
      "local a",
      "local a = 1",
      "local a, b, c, d = 1, f(), ..., {}",
      "local a, b, c, d, e = 1, 2, 3, 4, 5",
      "a, b, c, d, e, f = g(1), 2, \"s\", function() end, t.x, 6",
      "x = nil",
  };
  for (const char* source : sources) {
    const syntax::SyntaxTree tree = syntax::parser::parse(source);
    const syntax::SyntaxNode statement = tree.root().statements().back().node();
    const std::vector<syntax::AstExpr> plain = ir::statement_values(statement);
    const ir::StatementValues values(statement);
    // A difference in size must end the test here, because the loop indexes both lists by the size
    // of the plain one.
    ASSERT_EQ(values.size(), plain.size()) << source;
    EXPECT_EQ(values.empty(), plain.empty()) << source;
    for (std::size_t i = 0; i < plain.size(); ++i) {
      EXPECT_EQ(values[i], plain[i]) << source << " value " << i;
      EXPECT_EQ(values.items()[i], plain[i]) << source << " value " << i;
    }
    // The last element may be asked for only when there is one; `local a` has no values.
    if (!plain.empty()) {
      EXPECT_EQ(values.back(), plain.back()) << source;
    }
  }
}

TEST(LocalStatements, TypeCallAliases) {
  Built b = build("local x = 1\nlocal t = type(x)\nlocal is = type(x) == \"table\"\nlocal no = \"number\" ~= type(x)\n"
                  "local other = type(x) == \"frame\"");
  const SymbolIndex x = symbol_named(b.ctx, "x");
  // A bare `type(x)` result is tied to the symbol x, so a later test of t can be read as a test of
  // x.
  EXPECT_EQ(b.ctx.ir_state.type_of_aliases.at(symbol_named(b.ctx, "t")), x);
  const auto& tests = b.ctx.ir_state.type_test_aliases;
  // The flag tells the operator: true for `==`, false for `~=`. The literal may stand on either
  // side, as the declaration of `no` shows.
  EXPECT_EQ(tests.at(symbol_named(b.ctx, "is")), (TypeTestAlias{"table", x, true}));
  EXPECT_EQ(tests.at(symbol_named(b.ctx, "no")), (TypeTestAlias{"number", x, false}));
  // `type` never returns "frame", so this comparison leaves no alias.
  EXPECT_FALSE(tests.contains(symbol_named(b.ctx, "other")));
}

TEST(LocalStatements, ClassTableTakesTheConstructorFields) {
  Built b = build("---@class Foo\nlocal Foo = { a = 1, b = function() end }\nlocal Foo2 = Foo\n");
  const std::optional<TableIndex> foo = b.class_table("Foo");
  ASSERT_TRUE(foo);
  // The fields written in the constructor end up in the class table itself, the one found by the
  // class name.
  EXPECT_EQ(b.field_names(*foo), "a b");
  const SymbolIndex symbol = symbol_named(b.ctx, "Foo");
  EXPECT_EQ(newest_source(b.ctx, "Foo"), show(b.ctx, *b.ctx.last_version(symbol).source));
  EXPECT_TRUE(newest_source(b.ctx, "Foo").starts_with("Const(Table("));
  // The local is tied to its class by symbol, in addition to the value its newest version holds.
  EXPECT_EQ(b.ctx.ir.symbol_classes.at(symbol), *foo);
  // The constructor's table is merged once; the alias merges nothing.
  EXPECT_EQ(b.ctx.ir_state.merged_tables.size(), 1u);
  EXPECT_EQ(b.ctx.ir_state.merged_tables.begin()->second, *foo);
}

TEST(LocalStatements, RedeclarationAddsAVersion) {
  Built b = build("local x = 1\nlocal x = 2");
  const SymbolIndex x = symbol_named(b.ctx, "x");
  // The second `local x` in the same scope does not make a new symbol: the name still finds one
  // symbol, now with versions 0 and 1.
  EXPECT_EQ(b.ctx.symbol(x).versions.size(), 2u);
  EXPECT_TRUE(b.ctx.marked_versions.contains({x, 1}));
}

// Kept as designed, unlike Lua: the local is already visible in its function literal.
TEST(LocalStatements, LocalIsVisibleInsideItsOwnFunctionLiteral) {
  Built b = build("local f = function() local g = f end");
  const SymbolIndex f = symbol_named(b.ctx, "f");
  // f is registered before its function literal is walked, which is why the body can find it.
  EXPECT_TRUE(b.ctx.local_symbols.contains(f));
  EXPECT_EQ(newest_source(b.ctx, "g"), "Ref(f@0)");
  const auto* ref = b.ctx.expr(*b.ctx.last_version(symbol_named(b.ctx, "g")).source).as<Expr::SymbolRef>();
  // The cast gives null for any other kind of expression, so this must end the test before the
  // pointer is read.
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->symbol, f);
  // The function becomes the source of f after its body was able to refer to f, so the two point
  // at each other.
  EXPECT_EQ(newest_source(b.ctx, "f"), "Fn(0)");
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
