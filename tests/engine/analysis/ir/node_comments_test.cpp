// Comments before nodes: doc lines above a statement, cast comments above a block item,
// the `--@type` comment that opens a table constructor, and declared assignment values.
#include <gtest/gtest.h>

#include "engine/analysis/ir/node_comments.hpp"
#include "engine/analysis/names.hpp"
#include "ir_fixture.hpp"
#include "stand_in_handlers.hpp"
#include "syntax/ast.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

// The node under test is the last top-level statement, so a source puts its comments and any
// earlier code in front of it. The source must hold at least one statement, since `back()` on an
// empty list is undefined.
SyntaxNode last_statement(const syntax::SyntaxTree& tree) { return syntax::collect_ast_items(tree.root()).back().node(); }

// Only the texts are kept here; the offsets of a line are checked separately at the end of the
// test below.
std::vector<std::string> doc_lines(std::string_view source) {
  const syntax::SyntaxTree tree = syntax::parser::parse(source);
  std::vector<std::string> texts;
  for (const ir::CommentLine& line : ir::collect_node_comment_lines(last_statement(tree))) texts.push_back(line.text);
  return texts;
}

TEST(NodeComments, DocLinesAboveANode) {
  struct Case {
    const char* source;
    std::vector<std::string> lines;
  };
  // A blank line does not end the run above the statement, and neither does a bare `---` or plain
  // prose, although both are left out of the result. A two-dash note does end it, so in the second
  // row only the `@return` line below the note is left. A block comment gives no line, while a doc
  // comment trailing the code just above is still collected.
  const Case cases[] = {
      {"---@param a string\n---@param b number\n\nlocal function f(a, b) end\n",
       {"---@param a string", "---@param b number"}},
      {"---@param a string\n-- note\n---@return number\nlocal function f(a) end\n", {"---@return number"}},
      {"---@param a string\n---\n--- plain doc\n---@param b number\nlocal function f(a, b) end\n",
       {"---@param a string", "---@param b number"}},
      {"--- @deprecated\n---| 'a'\n---  |'b'\nlocal x\n", {"--- @deprecated", "---| 'a'", "---  |'b'"}},
      {"--[[---@param a string]]\nlocal x\n", {}},
      {"y = 1 ---@type number\nlocal x\n", {"---@type number"}},
      {"f()\nlocal x\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(doc_lines(c.source), c.lines) << c.source;

  // The offsets count from the start of the source with the end exclusive. `local a` and its
  // newline take 8 bytes and the comment 15, so the range is 8 to 23.
  const std::string source = "local a\n---@type string\nlocal x\n";
  const syntax::SyntaxTree tree = syntax::parser::parse(source);
  const std::vector<ir::CommentLine> lines = ir::collect_node_comment_lines(last_statement(tree));
  // A fatal check, because the next line indexes the first element.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(source.substr(lines[0].start, lines[0].end - lines[0].start), "---@type string");
}

// Only the first table constructor among the descendants is asked. An empty result means either
// that it has no opening type comment or that the source holds no constructor.
std::optional<std::string> constructor_annotation(std::string_view source) {
  const syntax::SyntaxTree tree = syntax::parser::parse(source);
  for (const SyntaxNode& node : tree.root().descendant_nodes())
    if (node.kind() == SyntaxKind::TableConstructor) {
      const auto type = ir::find_child_annotation_nodes(node);
      return type ? std::optional<std::string>(type->to_text()) : std::nullopt;
    }
  return std::nullopt;
}

// The comment counts only on the line of the opening brace and before the first field. Two or
// three dashes both work, but a comment on the next line, one after a field, a plain note and a
// tag with no type behind it give nothing.
TEST(NodeComments, TypeCommentOpeningAConstructor) {
  EXPECT_EQ(constructor_annotation("local t = { --@type Foo\n}\n"), "Foo");
  EXPECT_EQ(constructor_annotation("local t = {  ---@type table<string, number>\n a = 1 }\n"), "table<string, number>");
  EXPECT_EQ(constructor_annotation("local t = {\n--@type Foo\n}\n"), std::nullopt);
  EXPECT_EQ(constructor_annotation("local t = { a = 1, --@type Foo\n}\n"), std::nullopt);
  EXPECT_EQ(constructor_annotation("local t = { -- note\n}\n"), std::nullopt);
  EXPECT_EQ(constructor_annotation("local t = { --@type\n}\n"), std::nullopt);
}

TEST(NodeComments, DeclaredAssignmentValues) {
  // Three values to choose from: a constructor with its own type comment, a call with a type
  // comment trailing its line, and a constructor with neither.
  const syntax::SyntaxTree tree = syntax::parser::parse("x = { --@type Foo\n}\ny = g() ---@type number\nz = {}\n");
  const std::vector<syntax::AstItem> statements = syntax::collect_ast_items(tree.root());
  // Gives the first assigned expression of statement `i`, which must be 0, 1 or 2 for this source.
  auto value = [&](std::size_t i) {
    return std::optional<SyntaxNode>(statements[i].node().call_arguments()->child_expressions()[0].node());
  };
  annotations::AnnotationBlock none;
  annotations::AnnotationBlock with_class;
  with_class.type_name = "Foo";
  // One declared type plus one in the rest covers positions 0 and 1, so the rows expect position 2
  // to be undeclared.
  annotations::AnnotationBlock with_types;
  with_types.declared_type = annotations::AnnotationType::simple("number");
  with_types.declared_type_rest = {annotations::AnnotationType::simple("string")};
  struct Case {
    const annotations::AnnotationBlock* block;
    std::size_t trailing;
    std::size_t position;
    std::optional<SyntaxNode> value;
    bool declared;
  };
  // A class name is enough even at position 3 with no value at all. With an empty block, a
  // `trailing` of 2 covers position 1 but not 2. With neither, the value's own comment decides,
  // which is why values 0 and 1 pass and value 2 fails.
  const Case cases[] = {
      {&with_class, 0, 3, std::nullopt, true},  {&with_types, 0, 0, value(2), true},
      {&with_types, 0, 1, value(2), true},      {&with_types, 0, 2, value(2), false},
      {&none, 2, 1, value(2), true},            {&none, 2, 2, value(2), false},
      {&none, 0, 0, std::nullopt, false},       {&none, 0, 0, value(0), true},
      {&none, 0, 0, value(1), true},            {&none, 0, 0, value(2), false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(ir::value_has_declared_type(*c.block, c.trailing, c.position, c.value), c.declared) << "case " << i;
  }
}

// The name must be visible from scope 0, since the lookup result is dereferenced unchecked. The
// declaration makes the first version and each applied cast adds one.
std::size_t version_count(const AnalysisContext& ctx, std::string_view name) {
  return ctx.symbol(*lookup_name(ctx, SymbolNameRef::name(name), ScopeIndex(0))).versions.size();
}

TEST(NodeComments, CastCommentsAboveAnItem) {
  // Static because `build` receives only the address, so the steps outlive every context built
  // from them.
  static const ir::WalkSteps steps = stand_in_steps();
  auto versions = [&](std::string_view source) {
    Built b = build(source, TestStoreBuilder().build(), {}, {.walk = &steps});
    return version_count(b.ctx, "x");
  };
  EXPECT_EQ(versions("local x = 1\n--[[@cast x number]]\nf()\n"), 2u);
  // One version from the declaration and two from the casts. A plain note between casts does not
  // end their run, unlike the one between doc lines above.
  EXPECT_EQ(versions("local x = 1\n---@cast x number\n-- note\n---@cast x string\nf()\n"), 3u);
  // The tag must match as a whole word: `@castle` merely begins with `@cast`, so only the
  // declaration's version exists.
  EXPECT_EQ(versions("local x = 1\n---@castle x number\nf()\n"), 1u);
  // A cast trailing code belongs to that line, not to the next statement.
  EXPECT_EQ(versions("local x = 1\ny = 1 ---@cast x string\nf()\n"), 1u);
  // Code ends the run above the item.
  EXPECT_EQ(versions("local x = 1\n---@cast x number\ng()\nf()\n"), 2u);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
