// Tests for the per-file comment tag presence the walk and the table lowering share.
#include "engine/analysis/ir/file_tags.hpp"

#include <gtest/gtest.h>

#include "engine/analysis/support/parsed_context.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::ir {
namespace {

using testing::parse_with_scopes;

// Files asked one after another on one thread: each gets its own answer, so a kept answer
// must never pass from one tree to the next.
TEST(FileTags, EachFileGetsItsOwnTags) {
  struct Case {
    const char* source;
    bool cast, correlated, type;
  };
  const Case cases[] = {
      {"local x = 1\n", false, false, false},
      {"---@cast x string\nlocal x\n", true, false, false},
      {"local x = 1 ---@type number\n", false, false, true},
      {"---@correlated a b\nlocal a, b\n", false, true, false},
      {"local s = '@type @cast @correlated'\n", true, true, true},
      {"local x = 1\n", false, false, false},
  };
  for (const Case& c : cases) {
    testing::ParsedContext parsed = parse_with_scopes(c.source);
    const FileTags tags = file_tags(parsed.ctx());
    EXPECT_EQ(tags.cast, c.cast) << c.source;
    EXPECT_EQ(tags.correlated, c.correlated) << c.source;
    EXPECT_EQ(tags.type, c.type) << c.source;
    EXPECT_EQ(type_comment_possible(parsed.ctx(), parsed.tree->root()), c.type) << c.source;
  }
}

// A node of another tree than the analysed one may always carry a type comment.
TEST(FileTags, NodeOfAnotherTreeMayAlwaysHaveATypeComment) {
  testing::ParsedContext parsed = parse_with_scopes("local x = 1\n");
  const syntax::SyntaxTree other = syntax::parser::parse("local y = 2\n");
  EXPECT_FALSE(type_comment_possible(parsed.ctx(), parsed.tree->root()));
  EXPECT_TRUE(type_comment_possible(parsed.ctx(), other.root()));
}

}  // namespace
}  // namespace orvane::engine::analysis::ir
