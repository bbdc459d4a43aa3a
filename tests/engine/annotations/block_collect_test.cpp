// Finding the doc-comment run above a node and building its block.
#include <gtest/gtest.h>

#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/lua_fixture.hpp"

namespace orvane::engine::annotations {
namespace {

using syntax::SyntaxKind;
using testing::Lua;

AnnotationBlock block_of_call(const Lua& lua, std::string_view callee) {
  return collect_annotation_block(lua.find(SyntaxKind::FunctionCall, callee));
}

TEST(BlockCollect, RunEndsAtBlankLinesAndCode) {
  struct Case {
    const char* source;
    std::size_t params;
  };
  const Case cases[] = {
      {"---@param a string\n\nf()\n", 0},                        // blank line before the node
      {"---@param a string\n   \t\nf()\n", 0},                   // a white-space-only line is blank
      {"---@param a string\n\n---@param b string\nf()\n", 1},    // blank line inside the run
      {"x = 1 ---@param a string\n---@param b string\nf()\n", 1},  // comment behind code stops the walk
      {"---@param a string\n-- note\n---@param b string\nf()\n", 2},
      {"---@param a string\n----------\n---@param b string\nf()\n", 2},
      {"---@param a string\nf()\n", 1},
      {"f()\n", 0},
      {"--[[ block ]] ---@param a string\nf()\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Lua lua(c.source);
    EXPECT_EQ(block_of_call(lua, "f").params.size(), c.params);
  }
}

TEST(BlockCollect, ProseAnnotationAndClassLines) {
  Lua lua(
      "--- The widget.\n"
      "---\n"
      "---  indented\n"
      "----@param skipped string\n"
      "--- @class Widget\n"
      "---@class (exact) Button : Widget\n"
      "---| continuation\n"
      "f()\n");
  AnnotationBlock b = block_of_call(lua, "f");
  EXPECT_EQ(b.type_name, "Button");
  EXPECT_EQ(b.class_parents, std::vector<std::string>{"Widget"});
  EXPECT_TRUE(b.params.empty());
  EXPECT_EQ(b.description, "The widget.  \n\nindented");
  EXPECT_EQ(b.class_line_start, lua.offset("---@class (exact)"));
}

TEST(BlockCollect, StartOfFileAndNoTokens) {
  Lua first("f()\n");
  EXPECT_EQ(block_of_call(first, "f"), AnnotationBlock{});
  Lua second("---@return number\nf()\n");
  EXPECT_EQ(block_of_call(second, "f").return_types.size(), 1u);
  Lua empty("");
  EXPECT_EQ(collect_annotation_block(empty.root()), AnnotationBlock{});
}

TEST(BlockCollect, LinkRewritingStaysOnOneLine) {
  Lua lua("--- see [a](command:x\n--- ) done\nf()\n");
  AnnotationBlock b = block_of_call(lua, "f");
  EXPECT_EQ(b.description, "see [a](command:x  \n) done");
}

// The declared types read alone are the full block's, over the lines that could tell them
// apart: later and empty `@type` lines, tags that only start like it, continuations and
// lines the run does not reach.
TEST(BlockCollect, DeclaredTypesReadAloneMatchTheBlock) {
  const char* const sources[] = {
      "---@type string\nf()\n",
      "---@type string, number, boolean\nf()\n",
      "---@type string\n---@type number\nf()\n",
      "---@type string\n---@type\nf()\n",
      "---@type number\n---@type   -- note\nf()\n",
      "--- @type string\n----@type number\nf()\n",
      "---@type-narrows 1 string\nf()\n",
      "---@typefoo bar\nf()\n",
      "---@type string\n---| number\n---@param a string\nf()\n",
      "---@type fun(a: string): number ---@diagnostic disable-line: x\nf()\n",
      "---@type string\n\n---@param a number\nf()\n",
      "---@class Widget\n---@field a string\n---@type Widget\n-- plain\nf()\n",
      "-- @type string\nf()\n",
      "f()\n",
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    Lua lua(source);
    const syntax::SyntaxNode node = lua.find(SyntaxKind::FunctionCall, "f");
    const AnnotationBlock block = collect_annotation_block(node);
    const DeclaredTypes alone = collect_declared_types(node);
    EXPECT_EQ(alone.first, block.declared_type);
    EXPECT_EQ(alone.rest, block.declared_type_rest);
  }
}

}  // namespace
}  // namespace orvane::engine::annotations
