// Whether an expression's value can become its statement's value, over parsed text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::resolve_call {
namespace {

// Counts the parent links from a node up to the root, which has depth 0. node_at uses it to tell
// apart nested nodes that share one span.
std::uint32_t depth(const syntax::SyntaxTree& tree, std::uint32_t node) {
  std::uint32_t d = 0;
  while (tree.node_record(node).parent != syntax::NodeRecord::kNoParent) {
    node = tree.node_record(node).parent;
    ++d;
  }
  return d;
}

// The innermost node spanning exactly the text after the "@" marker's position, `len` bytes.
std::uint32_t node_at(const syntax::SyntaxTree& tree, std::size_t start, std::size_t len) {
  std::optional<std::uint32_t> best;
  const auto nodes = tree.nodes();
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    const syntax::NodeRecord& r = tree.node_record(i);
    if (r.start != start || r.end != start + len) continue;
    // A parent and its child can span the same bytes, so the deeper one wins. The comparison is
    // strict: between nodes of equal depth the one with the lower index stays.
    if (!best || depth(tree, i) > depth(tree, *best)) best = i;
  }
  // ASSERT_TRUE needs a function that returns void, so the failure is only recorded here and the
  // caller goes on with node 0.
  EXPECT_TRUE(best) << "no node at " << start;
  return best.value_or(0);
}

struct ReachCase {
  const char* source;
  // The expression asked about: its text, found at its first occurrence after "@".
  const char* expr;
  bool expected;
};

TEST(ValueReachesStatement, OverParsedTrees) {
  const std::vector<ReachCase> cases = {
      {"return @x", "x", true},
      {"local a = @x", "x", true},
      {"a = 1, @x", "x", true},
      {"return a and @y", "y", true},
      {"return @a and y", "a", false},
      {"return @a or b", "a", true},
      {"return a or @b", "b", true},
      {"return ((@x))", "x", true},
      {"return (a and (@b or c))", "b", true},
      {"return @a == b", "a", false},
      {"return @a + 1", "a", false},
      {"return not @a", "a", false},
      {"return -@a", "a", false},
      {"if @a then end", "a", false},
      {"while @a do end", "a", false},
      {"return @a.b", "a", false},
      {"return @a[1]", "a", false},
      {"f(@a)", "a", false},
      // A value stored in a table escapes with the table.
      {"return { @a }", "a", true},
      {"return { k = @a }", "a", true},
      {"repeat until @a", "a", false},
  };
  for (const ReachCase& c : cases) {
    std::string text(c.source);
    const std::size_t at = text.find('@');
    ASSERT_NE(at, std::string::npos) << c.source;
    // The marker goes before parsing, so the text behind it moves up to its position: for "return
    // @x", at is 7 and x covers bytes 7 to 8 of "return x".
    text.erase(at, 1);
    const syntax::SyntaxTree tree = syntax::parser::parse(text);
    // Only the length of expr counts here; its characters are not compared with the source.
    const std::uint32_t node = node_at(tree, at, std::string_view(c.expr).size());
    EXPECT_EQ(value_reaches_statement(tree, node), c.expected) << c.source;
  }
}

TEST(ValueReachesStatement, RootAndBadIndex) {
  const syntax::SyntaxTree tree = syntax::parser::parse("return 1");
  EXPECT_TRUE(value_reaches_statement(tree, 0));
  // An index far beyond the few nodes of this tree must throw instead of reading a record that
  // does not exist.
  EXPECT_THROW(value_reaches_statement(tree, 1u << 30), platform::InvariantError);
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve_call
