// Doc comments of syntax nodes, syntactic types, add-on namespace paths and annotated statement names.
#include "engine/annotations/doc_comments.hpp"

#include <gtest/gtest.h>

#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/name_paths.hpp"
#include "engine/annotations/statement_annotations.hpp"
#include "engine/annotations/tree_walks.hpp"

namespace orvane::engine::annotations {
namespace {

using syntax::AstExpr;
using syntax::SyntaxKind;
using testing::Lua;

TEST(DocComments, CastComments) {
  {
    // The cast is a long comment behind the call and is looked up from the call node, not from the
    // statement.
    Lua lua("local x = f() --[[@as Frame]]\n");
    auto t = as_cast_comment_type(lua.nth(SyntaxKind::FunctionCall));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->to_text(), "Frame");
  }
  {
    Lua lua("local x = f() --@as Frame\n");
    // The same text in a short comment is no cast; the long bracket form is required.
    EXPECT_FALSE(as_cast_comment_type(lua.nth(SyntaxKind::FunctionCall)));
  }
  {
    Lua lua("local x = f() --[==[ @as ]==]\n");
    // An "@as" with nothing but space behind it gives no type, also with a raised bracket level.
    EXPECT_FALSE(as_cast_comment_type(lua.nth(SyntaxKind::FunctionCall)));
  }
  EXPECT_EQ(inline_as_type_text("--[[ @as  Frame? ]]"), "Frame?");
  EXPECT_FALSE(inline_as_type_text("--[[@as]]"));
  EXPECT_FALSE(inline_as_type_text("--[[@type Frame]]"));
  EXPECT_FALSE(inline_as_type_text("-- @as Frame"));
  // The body keeps its inner spaces, so trimming is left to the callers. The closing bracket must
  // have as many equals signs as the opening one, and an unclosed comment has no body.
  EXPECT_EQ(long_comment_body("--[==[ x ]==]"), " x ");
  EXPECT_FALSE(long_comment_body("--[==[ x ]]"));
  EXPECT_FALSE(long_comment_body("--[[ unclosed"));
}

TEST(DocComments, TypeComments) {
  {
    Lua lua("---@type number\n\nlocal x = f()\n");
    // A blank line between comment and statement detaches the comment.
    EXPECT_FALSE(find_type_annotation_comment(lua.nth(SyntaxKind::LocalAssignStatement)));
  }
  {
    Lua lua("---@type Frame, string\n--- plain text\nlocal x = f()\n");
    auto t = annotation_type_of_comment(lua.nth(SyntaxKind::LocalAssignStatement));
    ASSERT_TRUE(t);
    // This lookup gives a single type, the first of the list, and a plain doc line between the tag
    // and the statement does not break the link.
    EXPECT_EQ(t->to_text(), "Frame");
  }
  {
    Lua lua("local y = 1 ---@type Frame\nlocal x = f()\n");
    // A comment behind a statement belongs to that statement and must not type the one on the next
    // line.
    EXPECT_FALSE(find_type_annotation_comment(lua.find(SyntaxKind::LocalAssignStatement, "local x")));
  }
  {
    Lua lua("---@typeFrame\nlocal x = f()\n");
    auto ref = find_type_annotation_comment(lua.nth(SyntaxKind::LocalAssignStatement));
    ASSERT_TRUE(ref);
    // No space is needed after the tag here; type_comment_above is stricter, as the table in the
    // next test shows.
    EXPECT_EQ(ref->type_text, "Frame");
  }
  {
    // A table field can be typed by the comment behind it, even when the closing brace stands on
    // the next line.
    Lua lua("t = { field = 1 ---@type number\n}\n");
    auto t = annotation_type_of_comment(lua.nth(SyntaxKind::Field));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->to_text(), "number");
  }
}

// The three `@type` lookups on the same statements: attached comment, the line above, the comment behind.
TEST(DocComments, TheThreeTypeLookups) {
  struct Case {
    const char* source;  // the statement looked at starts with "local x"
    const char* attached;
    const char* above;
    const char* trailing;
  };
  // The lookups differ on purpose. A blank line ends the attached lookup but not the one above,
  // while a prose line or a missing space after the tag defeats only the one above. The attached
  // lookup keeps the first type and the other two keep the list: behind the statement, "A, B"
  // reads as A when attached and as both types when trailing.
  const Case cases[] = {
      {"---@type A\nlocal x = f()\n", "A", "A", ""},
      {"---@type A, B\n\nlocal x = f()\n", "", "A, B", ""},
      {"---@type A\n--- prose\nlocal x = f()\n", "A", "", ""},
      {"---@typeA\nlocal x = f()\n", "A", "", ""},
      {"---\t@type\tA\nlocal x = f()\n", "A", "A", ""},
      {"local y = 1 ---@type A\nlocal x = f()\n", "", "", ""},
      {"local x = f() ---@type A, B\n", "A", "", "A, B"},
      {"local x = f() --[[@type A]]\n", "A", "", ""},
      {"local x = f() -- ---@type A\n", "", "", ""},
      // The trailing comment is kept inside the statement, with the next line's comment.
      {"local x = f() ---@type A\n---@type B\nlocal y = 2\n", "A", "", "A"},
      {"local x = f() --[[@as number]]\n-- note\nlocal y = 2\n", "", "", ""},
  };
  // Joins a list into one string so that it compares with the table's text; an empty list becomes
  // "", the table's sign for none.
  auto texts = [](const std::vector<AnnotationType>& list) {
    std::string out;
    for (const AnnotationType& t : list) out += (out.empty() ? "" : ", ") + t.to_text();
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Lua lua(c.source);
    auto statement = lua.find(SyntaxKind::LocalAssignStatement, "local x");
    auto attached = annotation_type_of_comment(statement);
    EXPECT_EQ(attached ? attached->to_text() : "", c.attached);
    EXPECT_EQ(texts(type_comment_above(statement)), c.above);
    EXPECT_EQ(texts(trailing_type_comment_types(statement)), c.trailing);
    // Reads the first character of the expected text, which is zero for "", so a token is expected
    // exactly where types are.
    EXPECT_EQ(trailing_type_comment_token(statement).has_value(), *c.trailing != 0);
  }
  // The cast behind the call on that fixture is the call's, not the next line's comment.
  Lua lua("local x = f() --[[@as number]]\n-- note\nlocal y = 2\n");
  auto cast = as_cast_comment_type(lua.nth(SyntaxKind::FunctionCall));
  ASSERT_TRUE(cast);
  EXPECT_EQ(cast->to_text(), "number");
  EXPECT_FALSE(as_cast_comment_type(lua.find(SyntaxKind::LocalAssignStatement, "local y")));
}

// Where a comment could be seen from a statement, and where none can.
TEST(DocComments, CommentsNearANode) {
  struct Case {
    const char* source;  // the node is the statement starting with "x ="
    bool near;
  };
  // The check is wider than the type lookups. Comments across a blank line, behind a semicolon,
  // inside a table or after the statement count as near, though a lookup may still reject them.
  // With another statement in between, as with b = 2, the comment is out of reach.
  const Case cases[] = {
      {"a = 1\nx = f()\nb = 2\n", false},
      {"---@type T\n\nx = f()\n", true},
      {"x = f() ---@type T\n", true},
      {"x = f() ; --[[c]]\n", true},
      {"x = {\n  a = 1, -- note\n}\n", true},
      {"x = f(1, --[[c]])\n", true},  // inside the run, just before its last token
      {"a = 1 -- note\n\nb = 2\nx = f()\n", false},
      {"x = f()\n\n-- later\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Lua lua(c.source);
    EXPECT_EQ(comments_near(lua.find(SyntaxKind::AssignStatement, "x =")), c.near);
  }
}

TEST(DocComments, FlattenedStatementsAndFirstNames) {
  Lua lua(
      "a = 1\n"
      "do b = 2 end\n"
      "while c do d = 3 end\n"
      "if e then f = 4 elseif g then h = 5 else i = 6 end\n"
      "for j = 1, 2 do repeat k = 7 until l end end\n"
      "function m() n = 8 end\n"
      "return o\n");
  const std::vector<syntax::Statement> statements = lua.flat_statements();
  // Statements without a name are recorded as "-", so that a missing name shows up in the list
  // instead of shifting it.
  std::vector<std::string> firsts;
  for (const syntax::Statement& s : statements) {
    auto name = first_name_token(s.node());
    firsts.push_back(name ? std::string(name->text) : "-");
  }
  // Loop and branch bodies are flattened into the list, but function bodies are not: n is missing.
  // k stands twice, once for the repeat statement, whose first name lies in its body, and once for
  // k = 7. The elseif condition g is skipped because that branch is no statement of its own.
  EXPECT_EQ(firsts, (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "h", "i", "j", "k", "k", "m", "o"}));
  EXPECT_EQ(first_name_token(lua.find(SyntaxKind::FunctionDefinition, "function m"))->start, lua.offset("m()"));
  Lua nameless("return 1\n");
  EXPECT_FALSE(first_name_token(nameless.nth(SyntaxKind::ReturnStatement)));
}

TEST(DocComments, InlineClassComments) {
  struct Case {
    const char* source;
    const char* name;  // "" for none
  };
  // The name runs to the next space and loses one trailing colon, so "A: Base" gives A while
  // "A:Base" stays whole. The comment must be on the line where the statement begins: Inner,
  // behind the opening brace, is found, but Late, behind the closing brace a line further down, is
  // not.
  const Case cases[] = {
      {"local A = {} ---@class A: Base\n", "A"},
      {"local A = {} ---@class A:Base\n", "A:Base"},
      {"local A = {} ---@class A:\n", "A"},
      {"local A = {} ---@class\n", ""},
      {"local A = {}\n", ""},
      {"local A = { ---@class Inner\n  x = 1 }\n", "Inner"},
      {"local A = {\n  x = 1 } ---@class Late\n", ""},
      {"local A = {} ; ---@class AfterSemicolon\n", "AfterSemicolon"},
      {"local A = {}\n---@class NextLine\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Lua lua(c.source);
    auto found = inline_class_comment(lua.nth(SyntaxKind::LocalAssignStatement));
    EXPECT_EQ(found ? found->name : "", c.name);
  }
}

TEST(DocComments, SyntacticTypesAndCalls) {
  struct Case {
    const char* expr;
    SyntacticType::Code code;
  };
  // The type follows from syntax alone, without looking up names. "a or 'x'" takes the type of its
  // right side as a is unknown, whereas "a and b", calls and varargs stay undetermined. Operators
  // such as "#", "==" and ".." settle the type whatever their operands are.
  const Case cases[] = {
      {"a or 'x'", SyntacticType::String}, {"(1 + 2)", SyntacticType::Number}, {"...", SyntacticType::Undetermined},
      {"not a", SyntacticType::Boolean},   {"#t", SyntacticType::Number},      {"a == b", SyntacticType::Boolean},
      {"a .. b", SyntacticType::String},   {"nil", SyntacticType::Nil},        {"true", SyntacticType::Boolean},
      {"function() end", SyntacticType::Function}, {"{}", SyntacticType::Table}, {"f()", SyntacticType::Undetermined},
      {"a and b", SyntacticType::Undetermined},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expr);
    Lua lua(std::string("local v = ") + c.expr + "\n");
    auto values = lua.nth(SyntaxKind::ExpressionList);
    auto expr = values.first_child_expression();
    ASSERT_TRUE(expr);
    EXPECT_EQ(SyntacticType::of_expression(*expr), c.code);
  }
  // A call in the index of an assignment target counts, while the same call as an assigned value
  // does not.
  Lua target("t[f()] = 1\n");
  EXPECT_TRUE(has_call_outside_value_lists(target.nth(SyntaxKind::AssignStatement)));
  Lua value("t.x = f()\n");
  EXPECT_FALSE(has_call_outside_value_lists(value.nth(SyntaxKind::AssignStatement)));
}

TEST(NamePaths, AddonNamespaceAndSelect) {
  struct Case {
    const char* source;
    const char* local;  // "" for none
  };
  // The namespace is the second vararg value: the second local for a plain "...", the first local
  // for select(2, ...). The index has to be written as 2, so 0x2 is refused. The first matching
  // statement wins, and statements inside a block are not searched.
  const Case cases[] = {
      {"local name, ns = ...\n", "ns"},
      {"local ns = select(2, ...)\n", "ns"},
      {"local a, b = select(2, ...)\n", "a"},
      {"local ns = select(1, ...)\n", ""},
      {"local ns = select('#', ...)\n", ""},
      {"local ns = select(0x2, ...)\n", ""},
      {"local ns = select(2, x)\n", ""},
      {"local x = 1\nlocal _, ns = ...\n", "ns"},
      {"local a, b, c = ...\n", "b"},
      {"local _, first = ...\nlocal _, second = ...\n", "first"},
      {"local first = select(2, ...)\nlocal _, second = ...\n", "first"},
      {"do local _, ns = ... end\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Lua lua(c.source);
    EXPECT_EQ(addon_namespace_local(lua.root()).value_or(""), c.local);
  }
}

TEST(NamePaths, StaticCallsWithLiteralArguments) {
  // A call qualifies when its callee is a plain name path and its arguments are string literals.
  // One variable argument, as in c("x", n), rejects the whole call, and so do a callee that is
  // itself a call and an empty argument list.
  Lua lua("a.b(\"x\", 'y')\nc(\"x\", n)\nd()(\"x\")\ne()\nf([[long]])\n");
  auto call = tree_node_to_name_path(lua.find(SyntaxKind::FunctionCall, "a.b"));
  ASSERT_TRUE(call);
  EXPECT_EQ(call->callee_path, (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(call->arguments.size(), 2u);
  EXPECT_EQ(call->arguments[1].text, "y");
  // The text comes without its quotes, but the range starts at the opening quote, so the two
  // differ in length.
  EXPECT_EQ(call->arguments[1].range.start, lua.offset("'y'"));
  EXPECT_FALSE(tree_node_to_name_path(lua.find(SyntaxKind::FunctionCall, "c(")));
  EXPECT_FALSE(tree_node_to_name_path(lua.find(SyntaxKind::FunctionCall, "d()(")));
  EXPECT_FALSE(tree_node_to_name_path(lua.find(SyntaxKind::FunctionCall, "e(")));
  EXPECT_EQ(tree_node_to_name_path(lua.find(SyntaxKind::FunctionCall, "f("))->arguments.at(0).text, "long");
}

TEST(NamePaths, AnnotatedStatementNames) {
  // A class tag needs a single target: "local a, b" gets no entry, while "local one = 1, 2" does,
  // as surplus values do not matter. A dotted target is stored under its last segment, x.y.z as z,
  // and "(exact)" is skipped before the name is read.
  Lua lua(
      "---@class A\nlocal a, b = 1, 2\n"
      "---@class B\nlocal one = 1, 2\n"
      "---@enum E\nGlobalEnum = {}\n"
      "---@class P\nx.y.z = {}\n"
      "local t = {} ---@class T\n"
      "---@class First\nlocal dup = {}\n---@class Second\nlocal dup2 = {}\ndup = nil\n"
      "---@class (exact) Q\nlocal q = {}\n");
  AnnotatedClassNames names = scan_block_annotations(lua.root().statements());
  EXPECT_FALSE(names.contains("a"));
  EXPECT_EQ(names.at("one"), "B");
  EXPECT_EQ(names.at("GlobalEnum"), "E");
  EXPECT_EQ(names.at("z"), "P");
  EXPECT_EQ(names.at("t"), "T");
  // The later "dup = nil" has no annotation of its own and must not remove or replace the name
  // recorded before.
  EXPECT_EQ(names.at("dup"), "First");
  EXPECT_EQ(names.at("q"), "Q");
}

}  // namespace
}  // namespace orvane::engine::annotations
