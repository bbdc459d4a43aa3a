// Worker pool: sizing, ordered collection, contained failures; whole-identifier search.
#include "server/lsp/worker_pool.hpp"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

namespace orvane::server::lsp {
namespace {

// Covers three helpers: the pool size read from a setting, map_files, which runs a function over
// items and collects what it returns, and the search for whole identifiers in source text.
// Unusable settings fall back to the given default, and the size stays between 1 and 256. An item
// that yields nothing or throws is left out without disturbing the others.
TEST(WorkerPool, SizeFromTheEnvironment) {
  EXPECT_EQ(worker_pool_size_from(nullptr, 8), 8u);
  EXPECT_EQ(worker_pool_size_from("3", 8), 3u);
  EXPECT_EQ(worker_pool_size_from("0", 8), 8u);
  EXPECT_EQ(worker_pool_size_from("-2", 8), 8u);
  EXPECT_EQ(worker_pool_size_from("4x", 8), 8u);
  EXPECT_EQ(worker_pool_size_from("", 8), 8u);
  EXPECT_EQ(worker_pool_size_from("100000", 8), 256u);
  EXPECT_EQ(worker_pool_size_from(nullptr, 0), 1u);
}

TEST(WorkerPool, KeepsPresentResultsInInputOrderAndSurvivesEscapes) {
  std::vector<int> items;
  for (int i = 0; i < 1000; ++i) items.push_back(i);
  auto out = map_files(items, [](const int& i) -> std::optional<int> {
    if (i == 500) throw std::runtime_error("escaped");
    if (i % 3 == 0) return std::nullopt;
    return i * 2;
  });
  std::vector<int> expected;
  for (int i = 0; i < 1000; ++i) {
    // 500 % 3 is 2, so without the throw this item would give 1000; it needs its own exclusion.
    if (i != 500 && i % 3 != 0) expected.push_back(i * 2);
  }
  EXPECT_EQ(out, expected);
}

TEST(WholeIdentifier, Table) {
  const std::set<std::string> foo = {"Foo"};
  EXPECT_FALSE(mentions_any_identifier("local x = FooBar()", foo));
  EXPECT_TRUE(mentions_any_identifier("return x.Foo", foo));
  EXPECT_TRUE(mentions_any_identifier("Foo", foo));
  EXPECT_FALSE(mentions_any_identifier("_Foo Foo2 aFoo", foo));
  // The search must go on past the rejected FooFoo to find the last word.
  EXPECT_TRUE(mentions_any_identifier("FooFoo Foo", foo));
  EXPECT_TRUE(mentions_any_identifier("\xC3\xA9" "Foo", foo));  // non-ASCII separates
  EXPECT_FALSE(mentions_any_identifier("anything", std::set<std::string>{}));
  EXPECT_TRUE(starts_with_shebang("#!/bin/lua\n"));
  EXPECT_FALSE(starts_with_shebang("#"));
}

}  // namespace
}  // namespace orvane::server::lsp
