// The parser lexes tokens a run at a time: a text parses alike wherever the runs break it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/parser.hpp"

namespace orvane::syntax {
namespace {

// Node kinds and ranges, and errors, of the nodes and errors at or after `offset`, with
// positions taken relative to it.
std::vector<std::string> shape_from(const SyntaxTree& tree, TextSize offset) {
  std::vector<std::string> out;
  for (SyntaxNode n : tree.root().descendant_nodes()) {
    const std::optional<TextRange> r = n.text_range();
    if (n == tree.root() || (r && r->start < offset)) continue;
    out.push_back(std::string(kind_name(n.kind())) +
                  (r ? " " + std::to_string(r->start - offset) + ".." + std::to_string(r->end - offset) : " empty"));
  }
  for (const SyntaxError& e : tree.errors()) {
    if (e.start < offset) continue;
    out.push_back("error " + e.message + " " + std::to_string(e.start - offset) + ".." + std::to_string(e.end - offset));
  }
  return out;
}

TEST(ParserTokenRuns, ATextParsesAlikeAfterAnyNumberOfTokens) {
  // Look-ahead past the name of a field, lexing problems and a literal at the very end: each
  // lands on the boundary of a run for some count of tokens before it.
  const std::string tail =
      "t = { a = 1, b, [c] = d, e = { f = 2 } }\n"
      "x = \"open\n"
      "y = 1e + 0x\n"
      "z = t.a:b 'x' .. [[long]] --[==[ note ]==]\n"
      "return 5";
  const std::vector<std::string> want = shape_from(parser::parse(tail), 0);
  ASSERT_GT(want.size(), 20u);
  // Each `--\n` line is two tokens; a trailing space makes the count odd.
  for (int lines = 200; lines < 260; ++lines) {
    for (const char* extra : {"", " "}) {
      std::string before;
      for (int i = 0; i < lines; ++i) before += "--\n";
      before += extra;
      const SyntaxTree tree = parser::parse(before + tail);
      EXPECT_EQ(shape_from(tree, static_cast<TextSize>(before.size())), want) << lines << " comment lines" << extra;
    }
  }
}

}  // namespace
}  // namespace orvane::syntax
