// Tree dump through a sink: pieces stay small however deep the tree, and a sink
// that stops taking text stops the dump.
#include "syntax/tree_dump.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "syntax/parser.hpp"

namespace orvane::syntax {
namespace {

// Keeps no text: only the sizes a streaming consumer would have to hold.
class MeasuringSink final : public platform::TextSink {
 public:
  explicit MeasuringSink(std::size_t accept_pieces = SIZE_MAX) : accept_pieces_(accept_pieces) {}
  bool write(std::string_view text) override {
    ++calls;
    if (pieces == accept_pieces_) return false;
    ++pieces;
    total += text.size();
    largest = std::max(largest, text.size());
    return true;
  }
  std::size_t calls = 0, pieces = 0, total = 0, largest = 0;

 private:
  std::size_t accept_pieces_;
};

std::string nested_functions(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "function f() ";
  for (int i = 0; i < depth; ++i) text += "end ";
  return text;
}

TEST(TreeDump, DeepTreeGoesOutInSmallPieces) {
  const SyntaxTree tree = parser::parse(nested_functions(600));
  const std::string whole = dump_tree(tree);
  std::size_t longest_line = 0;
  for (std::size_t at = 0, eol; at < whole.size(); at = eol + 1) {
    eol = whole.find('\n', at);
    longest_line = std::max(longest_line, eol - at + 1);
  }
  // Megabytes of dump from a few kilobytes of text, lines thousands of bytes long.
  ASSERT_GT(whole.size(), std::size_t(4) << 20);
  ASSERT_GT(longest_line, 2000u);

  MeasuringSink sink;
  ASSERT_TRUE(dump_tree(tree, 0, 0, sink));
  EXPECT_EQ(sink.total, whole.size());
  EXPECT_LE(sink.largest, 256u);
}

TEST(TreeDump, RefusedPieceStopsTheDump) {
  const SyntaxTree tree = parser::parse(nested_functions(600));
  for (std::size_t accepted : {std::size_t(0), std::size_t(1), std::size_t(5000)}) {
    MeasuringSink sink(accepted);
    EXPECT_FALSE(dump_tree(tree, 0, 0, sink)) << accepted;
    EXPECT_EQ(sink.calls, accepted + 1) << accepted;
  }
}

}  // namespace
}  // namespace orvane::syntax
