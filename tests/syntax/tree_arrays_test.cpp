// Reuse of tree arrays between parses: a tree built into kept arrays equals a fresh one,
// and the store keeps only large sets, within its bounds.
#include "syntax/tree_arrays.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "syntax/parser.hpp"
#include "syntax/tree_dump.hpp"

namespace orvane::syntax {
namespace {

// Add-on-like Lua of about `bytes` bytes; `broken` adds a syntax error per block.
std::string lua_text(std::size_t bytes, bool broken = false) {
  std::string s;
  for (int i = 0; s.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    s += "local function f" + n + "(self, v)\n  if v > " + n + " then self.t = (self.t or 0) + v end\n";
    s += broken && i % 7 == 3 ? "  return self.t, \"x\" ..\nend\n" : "  return self.t, \"x" + n + "\"\nend\n";
  }
  return s;
}

// One token per byte: twice what the arrays are reserved for, so they grow while filling.
std::string dense_text(std::size_t bytes) {
  std::string s;
  while (s.size() < bytes) s += "x=1 ";
  return s;
}

struct Snapshot {
  std::string dump;
  std::vector<SyntaxError> errors;
  std::size_t memory = 0;
};

Snapshot snapshot(const SyntaxTree& t) { return {dump_tree(t), t.errors(), t.memory_bytes()}; }

// The tree of `text` with no kept arrays to build into; it keeps none either.
Snapshot fresh_parse(const std::string& text) {
  release_recycled_tree_arrays();
  Snapshot out;
  {
    SyntaxTree t = parser::parse(text);
    EXPECT_EQ(t.source(), text);
    out = snapshot(t);
  }
  release_recycled_tree_arrays();
  return out;
}

void expect_same(const Snapshot& got, const Snapshot& want) {
  EXPECT_EQ(got.dump, want.dump);
  EXPECT_EQ(got.errors, want.errors);
  EXPECT_EQ(got.memory, want.memory);
}

class KeptTreeArrays : public ::testing::Test {
 protected:
  void SetUp() override { release_recycled_tree_arrays(); }
  void TearDown() override { release_recycled_tree_arrays(); }
};

TEST_F(KeptTreeArrays, KeptArraysBuildTheSameTreeAsFreshOnes) {
  struct Case {
    const char* name;
    std::string first;   // parsed and dropped: its arrays are kept
    std::string second;  // parsed into the kept arrays
  };
  const std::vector<Case> cases = {
      {"same text again", lua_text(60'000), lua_text(60'000)},
      {"smaller text after a bigger one", lua_text(80'000), lua_text(60'000, true)},
      {"a little bigger text", lua_text(60'000), lua_text(60'000) + "x = 1\n"},
      {"arrays grow past their room", lua_text(60'000), dense_text(60'000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Snapshot want = fresh_parse(c.second);
    { SyntaxTree first = parser::parse(c.first); }
    ASSERT_GT(recycled_tree_bytes(), 0u);
    SyntaxTree second = parser::parse(c.second);
    EXPECT_EQ(recycled_tree_bytes(), 0u) << "the second tree was not built into the kept arrays";
    EXPECT_EQ(second.source(), c.second);
    expect_same(snapshot(second), want);
    release_recycled_tree_arrays();
  }
}

TEST_F(KeptTreeArrays, ArraysFarTooBigForATextStayKept) {
  { SyntaxTree big = parser::parse(lua_text(400'000)); }
  const std::size_t kept = recycled_tree_bytes();
  ASSERT_GT(kept, 0u);
  // A text a tenth of the size would pin ten times the memory it needs: it gets fresh arrays.
  const std::string small = lua_text(40'000);
  const Snapshot want = fresh_parse(small);
  { SyntaxTree big = parser::parse(lua_text(400'000)); }
  SyntaxTree t = parser::parse(small);
  EXPECT_EQ(recycled_tree_bytes(), kept);
  expect_same(snapshot(t), want);
}

TEST_F(KeptTreeArrays, SmallTreesAreLeftToTheAllocator) {
  { SyntaxTree t = parser::parse(lua_text(kRecycledTextSize / 2)); }
  EXPECT_EQ(recycled_tree_bytes(), 0u);
  { SyntaxTree t = parser::parse(""); }
  EXPECT_EQ(recycled_tree_bytes(), 0u);
}

// Trees alive at once each hold their own set; when they are all dropped, the store keeps
// a few and lets the rest go.
std::size_t kept_after_dropping(int trees, std::size_t text_bytes) {
  std::vector<std::unique_ptr<SyntaxTree>> alive;
  for (int i = 0; i < trees; ++i) alive.push_back(std::make_unique<SyntaxTree>(parser::parse(lua_text(text_bytes))));
  alive.clear();
  return recycled_tree_bytes();
}

TEST_F(KeptTreeArrays, TheStoreStaysWithinItsBounds) {
  { SyntaxTree t = parser::parse(lua_text(100'000)); }
  const std::size_t one = recycled_tree_bytes();
  release_recycled_tree_arrays();
  // At most four sets.
  EXPECT_EQ(kept_after_dropping(6, 100'000), 4 * one);
  release_recycled_tree_arrays();
  // At most 24 MiB, whatever the count.
  { SyntaxTree t = parser::parse(lua_text(600'000)); }
  const std::size_t big = recycled_tree_bytes();
  ASSERT_GT(big, std::size_t{8} << 20);
  ASSERT_LE(big, std::size_t{24} << 20);
  release_recycled_tree_arrays();
  const std::size_t kept = kept_after_dropping(3, 600'000);
  EXPECT_GE(kept, big);
  EXPECT_LE(kept, std::size_t{24} << 20);
  release_recycled_tree_arrays();
  EXPECT_EQ(recycled_tree_bytes(), 0u);
}

TEST_F(KeptTreeArrays, StockingPreparesOneSetForTheNextParse) {
  const std::string text = lua_text(120'000, true);
  const Snapshot want = fresh_parse(text);
  SyntaxTree opened = parser::parse(text);
  stock_tree_arrays(opened);
  const std::size_t stocked = recycled_tree_bytes();
  ASSERT_GT(stocked, 0u);
  // A set that serves is there already: stocking again adds nothing.
  stock_tree_arrays(opened);
  EXPECT_EQ(recycled_tree_bytes(), stocked);
  // The edit's parse takes the stocked set; a tree built into kept arrays needs no spare,
  // since it hands its own set on when dropped.
  SyntaxTree edited = parser::parse(text);
  EXPECT_EQ(recycled_tree_bytes(), 0u);
  stock_tree_arrays(edited);
  EXPECT_EQ(recycled_tree_bytes(), 0u);
  expect_same(snapshot(edited), want);
  // Small texts get no spare.
  stock_tree_arrays(parser::parse("local x = 1\n"));
  EXPECT_EQ(recycled_tree_bytes(), 0u);
}

}  // namespace
}  // namespace orvane::syntax
