// Typed views: casts, operators, literal values, bracket keys, access paths and table fields.
#include "syntax/ast.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "syntax/parser.hpp"

namespace orvane::syntax {
namespace {

using K = SyntaxKind;
using Strings = std::vector<std::string>;

// The first expression on the right of `x = ...`.
SyntaxNode rhs(const SyntaxTree& t) {
  // at(0) throws when the source yields no statement. The next line needs an expression list with
  // at least one expression in it, so callers pass sources of the form "x = ...".
  SyntaxNode assign = t.root().statements().at(0).node();
  return assign.child_node_of_kind(K::ExpressionList)->first_child_expression()->node();
}

// Both forms of the static path, the owned strings and the views, are `expected`.
void expect_static_path(SyntaxNode e, const Strings& expected) {
  EXPECT_EQ(e.static_path(), expected);
  // The views come back through an out parameter and are copied into strings, so that both forms
  // are compared with the same expected list.
  std::vector<std::string_view> views;
  e.static_path_views(views);
  EXPECT_EQ(Strings(views.begin(), views.end()), expected);
}

TEST(AstViews, CastsAndItems) {
  // Nothing separates the three statements, so the parser has to find where each one ends by
  // itself.
  const SyntaxTree t = parser::parse("f(x) local a = ... return");
  const std::vector<Statement> stmts = t.root().statements();
  // ASSERT rather than EXPECT, because the lines below index the vector.
  ASSERT_EQ(stmts.size(), 3u);
  EXPECT_EQ(stmts[0].kind(), Statement::Kind::Call);
  EXPECT_EQ(stmts[1].kind(), Statement::Kind::LocalAssign);
  EXPECT_EQ(stmts[2].kind(), Statement::Kind::Return);
  // A call under a block is a statement first.
  const std::vector<AstItem> items = collect_ast_items(t.root());
  ASSERT_EQ(items.size(), 3u);
  EXPECT_TRUE(items[0].is_statement());
  // The right side of the local statement is `...`, which must cast to an expression of its own
  // kind.
  SyntaxNode vararg = stmts[1].node().child_node_of_kind(K::ExpressionList)->first_child_expression()->node();
  EXPECT_EQ(AstExpr::cast(vararg)->kind(), AstExpr::Kind::VarArgs);
  // The root is a node but not a statement, so the cast gives an empty result instead of a wrong
  // view.
  EXPECT_FALSE(Statement::cast(t.root()).has_value());
}

TEST(AstViews, OperatorsAndLiterals) {
  struct Case {
    std::string expr;
    std::optional<Operator> binary, unary;
    // Follows the binary query, not the unary one: `#t` and `not x` have a unary operator but no
    // range.
    bool has_operator_range;
  };
  // `-x` answers Sub to both queries, since the binary query also reports a leading minus. Code
  // that tells negation from subtraction therefore cannot rely on binary_operator alone.
  const Case cases[] = {
      {"a .. b", Operator::Concat, std::nullopt, true},
      {"a ~= b", Operator::NotEqual, std::nullopt, true},
      {"-x", Operator::Sub, Operator::Sub, true},
      {"#t", std::nullopt, Operator::Len, false},
      {"not x", std::nullopt, Operator::Not, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    const SyntaxTree t = parser::parse("x = " + c.expr);
    SyntaxNode e = rhs(t);
    EXPECT_EQ(e.binary_operator(), c.binary);
    EXPECT_EQ(e.unary_operator(), c.unary);
    EXPECT_EQ(e.operator_range().has_value(), c.has_operator_range);
  }
  // Four literals in one list, so the checks below also depend on child_expressions keeping source
  // order.
  const SyntaxTree lits = parser::parse("x = nil, true, 0x10, 'a'");
  std::vector<AstExpr> values =
      lits.root().statements()[0].node().child_node_of_kind(K::ExpressionList)->child_expressions();
  ASSERT_EQ(values.size(), 4u);
  EXPECT_TRUE(values[0].node().is_nil_literal());
  // nil has no boolean value at all, which differs from having the value false.
  EXPECT_FALSE(values[0].node().bool_literal_value().has_value());
  EXPECT_EQ(values[1].node().bool_literal_value(), true);
  // The literal comes back as written: 0x10 is not turned into 16, and the string keeps its
  // quotes.
  EXPECT_EQ(values[2].node().number_literal_text(), "0x10");
  EXPECT_EQ(values[3].node().string_literal_text(), "'a'");
}

TEST(AstViews, BracketKeys) {
  struct Case {
    std::string expr;
    // string_key is set for string literals only, constant_key also for numbers, name_key for a
    // single plain name. A key such as `k.x` fits none of them.
    std::optional<std::string> string_key, constant_key, name_key;
  };
  // Quotes of both kinds are trimmed from the ends, so a key written as '"a"' gives a. Long
  // brackets stay part of the key, and the number 1 becomes "[1]", which keeps it apart from the
  // string "1".
  const Case cases[] = {
      {"t[\"a\"]", "a", "a", std::nullopt},
      {"t['\"a\"']", "a", "a", std::nullopt},
      {"t[ [[a]] ]", "[[a]]", "[[a]]", std::nullopt},
      {"t[1]", std::nullopt, "[1]", std::nullopt},
      {"t[k]", std::nullopt, std::nullopt, "k"},
      {"t[k.x]", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    const SyntaxTree t = parser::parse("x = " + c.expr);
    SyntaxNode e = rhs(t);
    // The key queries below are about bracket access, so a source that parsed as something else
    // stops the test here.
    ASSERT_EQ(e.kind(), K::BracketAccess);
    EXPECT_EQ(e.bracket_string_key(), c.string_key);
    EXPECT_EQ(e.bracket_constant_key(), c.constant_key);
    EXPECT_EQ(e.bracket_name_key(), c.name_key);
  }
  const SyntaxTree prefix = parser::parse("x = t['pre_' .. k]");
  // The flag tells on which side the literal stands: true when it comes first, as in 'pre_' .. k,
  // and false when it comes last.
  EXPECT_EQ(rhs(prefix).bracket_concat_key(), std::make_pair(std::string("pre_"), true));
  const SyntaxTree suffix = parser::parse("x = t[k .. \"_suf\"]");
  EXPECT_EQ(rhs(suffix).bracket_concat_key(), std::make_pair(std::string("_suf"), false));
}

TEST(AstViews, AccessPaths) {
  struct Case {
    std::string expr;
    // The static path leaves out keys that are not string literals, while the display path also
    // shows plain names and numbers. `a[i].y` gives a, y for the first and a, i, y for the second;
    // a key such as `c.d` is missing from both.
    Strings static_path, display_path;
    // non_string_key is true for a number, a name or a computed key anywhere in the chain, even
    // when the last link is a plain name.
    bool non_string_key, contains_call;
  };
  const Case cases[] = {
      {"a", {"a"}, {"a"}, false, false},
      {"a.b.c", {"a", "b", "c"}, {"a", "b", "c"}, false, false},
      {"a[\"x\"].y", {"a", "x", "y"}, {"a", "x", "y"}, false, false},
      {"a[i].y", {"a", "y"}, {"a", "i", "y"}, true, false},
      {"t[1].x", {"t", "x"}, {"t", "[1]", "x"}, true, false},
      {"a[i]", {"a"}, {"a", "i"}, true, false},
      {"f().x", {"x"}, {"x"}, false, true},
      // Keys are the literal's text with its quotes trimmed: long brackets stay, empty keys count.
      {"a['q'][\"r\"]", {"a", "q", "r"}, {"a", "q", "r"}, false, false},
      {"a[ [[l]] ].b", {"a", "[[l]]", "b"}, {"a", "[[l]]", "b"}, false, false},
      {"a[\"\"]", {"a", ""}, {"a", ""}, false, false},
      {"a.b[c.d].e", {"a", "b", "e"}, {"a", "b", "e"}, true, false},
      {"a[\"k\" .. s].z", {"a", "z"}, {"a", "z"}, true, false},
  };
  // `f().x` yields only x in both paths, because the names before a call are dropped;
  // contains_call is what tells it apart from a plain x.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    const SyntaxTree t = parser::parse("x = " + c.expr);
    SyntaxNode e = rhs(t);
    expect_static_path(e, c.static_path);
    EXPECT_EQ(e.display_path(), c.display_path);
    EXPECT_EQ(e.has_non_string_bracket_key(), c.non_string_key);
    EXPECT_EQ(e.prefix_contains_call(), c.contains_call);
  }
  const SyntaxTree method = parser::parse("a:m(1)");
  SyntaxNode call = method.root().statements()[0].node();
  // For a method call the path covers the receiver and the method name, and the argument 1 stays
  // out of it.
  EXPECT_EQ(call.static_path(), (Strings{"a", "m"}));
  EXPECT_TRUE(call.is_method_syntax());
  // Asked on the call node itself, call_target gives back the same node.
  EXPECT_EQ(call.call_target(), call);
  const SyntaxTree based = parser::parse("x = (f).y");
  // The parentheses make the base an expression rather than a name, even though they hold nothing
  // but `f`.
  EXPECT_TRUE(rhs(based).access_base_is_expression());
}

// Where the static path stops: a broken link keeps the names before it, a `]` ends its
// node's part even when the parser leaves more behind, a call or a parenthesis base drops
// everything before it, and a key is never walked into.
TEST(AstViews, StaticPathStops) {
  struct Case {
    std::string expr;
    Strings static_path;
  };
  // Several sources are broken on purpose. `a["k"]b.c` stops at a, k because the part after `]` is
  // not joined on, while `a[1]["k"].c` loses only the number. In `a[b["c"]].d` neither b nor c
  // appears, since they belong to the key.
  const Case cases[] = {
      {"a[", {"a"}},
      {"a[]", {"a"}},
      {"a.b.", {"a", "b"}},
      {"a.b[\"k\"", {"a", "b", "k"}},
      {"a[\"k\"][", {"a", "k"}},
      {"a[\"k\"]b.c", {"a", "k"}},
      {"a[1][\"k\"].c", {"a", "k", "c"}},
      {"(a).b[\"c\"]", {"b", "c"}},
      {"a.b:c().d", {"d"}},
      {"a[b[\"c\"]].d", {"a", "d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    // Parse errors are not checked here: the tree of a broken source must still hold an expression
    // that rhs can reach.
    const SyntaxTree t = parser::parse("x = " + c.expr);
    SyntaxNode e = rhs(t);
    expect_static_path(e, c.static_path);
  }
}

// A chain thousands of links deep (within the parser's expression length): every link is
// read, in order, whatever its depth.
TEST(AstViews, StaticPathOfDeepChain) {
  std::string expr = "a";
  Strings expected = {"a"};
  // Of the 5000 links, 1667 are ["k"], 1667 are .b and 1666 are [i], so 3334 names follow the
  // leading a.
  for (int i = 0; i < 5000; ++i) {
    switch (i % 3) {
      case 0: expr += "[\"k\"]", expected.push_back("k"); break;
      case 1: expr += ".b", expected.push_back("b"); break;
      // This link lengthens the chain but adds no name, so the walk has to pass through it without
      // stopping.
      default: expr += "[i]"; break;
    }
  }
  const SyntaxTree t = parser::parse("x = " + expr);
  // Without this check, a chain cut short by a parser limit would look like a fault in the path.
  ASSERT_TRUE(t.errors().empty());
  expect_static_path(rhs(t), expected);
}

TEST(AstViews, FieldParts) {
  // The name x stands both outside and inside the table, and the three fields cover one kind each.
  const SyntaxTree t = parser::parse("x = { x = 1, 2, [1] = 3 }");
  std::vector<SyntaxNode> fields = rhs(t).table_fields();
  ASSERT_EQ(fields.size(), 3u);
  FieldParts named = Field::parts(fields[0]);
  EXPECT_EQ(named.kind, FieldParts::Kind::Named);
  EXPECT_EQ(named.key, "x");
  // The value is the expression after `=`, so the key's own node must not be returned here.
  EXPECT_EQ(named.value->node().number_literal_text(), "1");
  EXPECT_EQ(Field::parts(fields[1]).kind, FieldParts::Kind::Positional);
  EXPECT_EQ(Field::parts(fields[2]).kind, FieldParts::Kind::Other);
}

// The key is the name before `=`, never a name in the value; the value is the first
// expression after `=`; a field without its value or with a bracket key is Other. The
// views give the same parts, and whether the field has a bracket key.
TEST(AstViews, FieldPartsForms) {
  struct Case {
    const char* field;
    FieldParts::Kind kind;
    // Empty for fields that are not Named, because a bracket key is not reported as a key.
    const char* key;
    // Null means the field must report no value at all, which holds for the Other cases.
    const char* value;
    bool bracketed = false;
  };
  // `[k]` without `=` is Positional with the value k and still counts as bracketed, whereas `[k] =
  // v` is Other and reports no value. `k =` is Other too, though it has a name. Comments on either
  // side of `=` belong neither to the key nor to the value.
  const Case cases[] = {
      {"k = v", FieldParts::Kind::Named, "k", "v"},
      {"k = a.b", FieldParts::Kind::Named, "k", "a.b"},
      {"k = f(x)", FieldParts::Kind::Named, "k", "f(x)"},
      {"k = function() end", FieldParts::Kind::Named, "k", "function() end"},
      {"v", FieldParts::Kind::Positional, "", "v"},
      {"a.b", FieldParts::Kind::Positional, "", "a.b"},
      {"'s'", FieldParts::Kind::Positional, "", "'s'"},
      {"['k'] = v", FieldParts::Kind::Other, "", nullptr, true},
      {"[k] = v", FieldParts::Kind::Other, "", nullptr, true},
      {"[k]", FieldParts::Kind::Positional, "", "k", true},
      {"k =", FieldParts::Kind::Other, "", nullptr},
      {"k = ...", FieldParts::Kind::Named, "k", "..."},
      {"...", FieldParts::Kind::Positional, "", "..."},
      {"k = (v)", FieldParts::Kind::Named, "k", "(v)"},
      {"k --[[a]] = --[[b]] { j = 1 }", FieldParts::Kind::Named, "k", "{ j = 1 }"},
      {"_k2 = -1", FieldParts::Kind::Named, "_k2", "-1"},
  };
  for (const Case& c : cases) {
    const SyntaxTree t = parser::parse(std::string("x = { ") + c.field + " }");
    const std::vector<SyntaxNode> fields = rhs(t).table_fields();
    // Each source holds a single field, so a field split in two by the parser is caught before its
    // parts are read.
    ASSERT_EQ(fields.size(), 1u) << c.field;
    const FieldParts parts = Field::parts(fields[0]);
    const FieldPartViews views = Field::part_views(fields[0]);
    EXPECT_EQ(parts.kind, c.kind) << c.field;
    EXPECT_EQ(parts.key, c.key) << c.field;
    EXPECT_EQ(views.kind, c.kind) << c.field;
    EXPECT_EQ(views.key, c.key) << c.field;
    // Compares the two optional values as a whole, so it also covers fields where both are empty.
    EXPECT_EQ(views.value, parts.value) << c.field;
    EXPECT_EQ(views.bracketed, c.bracketed) << c.field;
    // The named view answers exactly the named fields, with the same key and value node.
    const NamedFieldView named = Field::named_view(fields[0]);
    EXPECT_EQ(named.value.valid(), c.kind == FieldParts::Kind::Named) << c.field;
    // For the other kinds the value node is invalid, and parts.value may be empty, so neither is
    // read further.
    if (named.value.valid()) {
      EXPECT_EQ(named.key, c.key) << c.field;
      EXPECT_EQ(named.value, parts.value->node()) << c.field;
      EXPECT_TRUE(named.key_is_first_child) << c.field;
    }
    // Leaving here keeps the checks below from dereferencing an empty value and from building a
    // string_view from a null pointer.
    if (!c.value) {
      EXPECT_FALSE(parts.value.has_value()) << c.field;
      continue;
    }
    ASSERT_TRUE(parts.value.has_value()) << c.field;
    // The text is compared exactly, so a value node that took in a neighbouring comment or space
    // would fail.
    EXPECT_EQ(parts.value->node().text(), c.value) << c.field;
    if (std::string_view(c.value) == "...") {
      // `...` must be a real expression here, both as a named value and as a positional one.
      EXPECT_EQ(parts.value->kind(), AstExpr::Kind::VarArgs) << c.field;
    }
  }
}

TEST(AstViews, FunctionParts) {
  const SyntaxTree t = parser::parse("function t.a:b(x, y, ...) end for k, v in p do end");
  SyntaxNode fn = t.root().statements()[0].node();
  ASSERT_TRUE(fn.as_function_definition().has_value());
  // The names leave out `...`, which is reported by the separate query on the next line.
  EXPECT_EQ(fn.parameter_list()->parameter_names(), (Strings{"x", "y"}));
  EXPECT_TRUE(fn.parameter_list()->has_vararg_parameter());
  // The function name `t.a:b` is a DotAccess node, and the colon before its last part makes it
  // method syntax.
  EXPECT_TRUE(fn.child_node_of_kind(K::DotAccess)->is_method_syntax());
  EXPECT_TRUE(fn.block().has_value());
  SyntaxNode loop = t.root().statements()[1].node();
  // Only the loop variables are listed; p after `in` is not one of them.
  EXPECT_EQ(loop.name_list()->name_texts(), (Strings{"k", "v"}));
}

}  // namespace
}  // namespace orvane::syntax
