// The path a file's records share: one block for all of them, read and compared like an
// optional path, and never changed under another record's feet.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "engine/annotations/global_scan.hpp"
#include "engine/annotations/shared_path.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::annotations {
namespace {

using std::filesystem::path;

static_assert(sizeof(SharedPath) == sizeof(void*), "a record's path is one pointer");

TEST(SharedPath, EmptyReadsLikeNoPath) {
  const SharedPath none;
  const SharedPath from_nullopt = std::nullopt;
  const SharedPath from_empty_optional = std::optional<path>();
  for (const SharedPath* p : {&none, &from_nullopt, &from_empty_optional}) {
    EXPECT_FALSE(p->has_value());
    EXPECT_FALSE(*p);
    EXPECT_EQ(*p, std::nullopt);
    EXPECT_EQ(p->to_optional(), std::nullopt);
    EXPECT_EQ(*p, none);
    EXPECT_FALSE(p->shares_with(none));  // nothing to share
  }
  // The empty path is a path, not an absent one.
  const SharedPath blank = path();
  EXPECT_TRUE(blank.has_value());
  EXPECT_NE(blank, none);
}

TEST(SharedPath, CopiesShareOneBlockThatOutlivesTheOriginal) {
  std::vector<SharedPath> copies;
  {
    SharedPath original = path("Addon/Core.lua");
    for (int i = 0; i < 3; ++i) copies.push_back(original);
    EXPECT_TRUE(copies[0].shares_with(original));
    SharedPath moved = std::move(original);
    EXPECT_FALSE(original.has_value());  // NOLINT: the moved-from state is part of the contract
    EXPECT_TRUE(moved.shares_with(copies[2]));
  }
  for (const SharedPath& p : copies) EXPECT_EQ(p->generic_string(), "Addon/Core.lua");

  // Giving one record another path leaves the others on the first one.
  copies[1] = path("Addon/Other.lua");
  EXPECT_EQ(*copies[0], path("Addon/Core.lua"));
  EXPECT_EQ(*copies[1], path("Addon/Other.lua"));
  EXPECT_FALSE(copies[1].shares_with(copies[0]));
  copies[2] = std::nullopt;
  EXPECT_FALSE(copies[2]);
  EXPECT_EQ(*copies[0], path("Addon/Core.lua"));

  // Self-assignment keeps the block alive.
  SharedPath& same = copies[0];
  copies[0] = same;
  EXPECT_EQ(*copies[0], path("Addon/Core.lua"));
}

TEST(SharedPath, EqualityIsByPathNotByBlock) {
  struct Case {
    std::optional<path> a;
    std::optional<path> b;
    bool equal;
  };
  const Case cases[] = {
      {path("a/b.lua"), path("a/b.lua"), true},
      {path("a//b.lua"), path("a/b.lua"), true},  // as paths compare
      {path("a/b.lua"), path("a/c.lua"), false},
      {path("a/b.lua"), std::nullopt, false},
      {std::nullopt, path(""), false},
      {std::nullopt, std::nullopt, true},
  };
  for (const Case& c : cases) {
    const SharedPath a = c.a, b = c.b;
    SCOPED_TRACE((c.a ? c.a->string() : "-") + " vs " + (c.b ? c.b->string() : "-"));
    EXPECT_EQ(a == b, c.equal);
    EXPECT_EQ(b == a, c.equal);
    EXPECT_EQ(a == c.b, c.equal);
    EXPECT_EQ(a == c.b, c.a == c.b);  // the same answer the optional path gave
  }
}

TEST(SharedPath, CopiesAndReleasesFromManyThreads) {
  const SharedPath original = path("Addon/Shared.lua");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&original] {
      for (int i = 0; i < 10000; ++i) {
        SharedPath copy = original;
        SharedPath second = copy;
        copy.reset();
        ASSERT_EQ(*second, path("Addon/Shared.lua"));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(*original, path("Addon/Shared.lua"));
}

TEST(SharedPath, TheRecordsOfOneScanShareThePath) {
  const syntax::SyntaxTree tree = syntax::parser::parse(
      "function A() end\nB = 1\nlocal T = {}\nT.x = 2\nC = T\nfunction C:m() end\nCreateFrame('Frame', 'F')\n");
  const GlobalCreators creators{{"CreateFrame", 2}};
  const std::vector<ExternalGlobal> globals =
      scan_globals(tree, 0, path("Addon/Module.lua"), false, false, creators).globals;
  ASSERT_GE(globals.size(), 4u);
  for (const ExternalGlobal& g : globals) {
    SCOPED_TRACE(g.name);
    ASSERT_TRUE(g.source_path);
    EXPECT_EQ(*g.source_path, path("Addon/Module.lua"));
    EXPECT_TRUE(g.source_path.shares_with(globals.front().source_path));
  }
  // Without a path, none is given.
  for (const ExternalGlobal& g : scan_globals(tree, 0, std::nullopt, false, false, creators).globals)
    EXPECT_FALSE(g.source_path) << g.name;
}

}  // namespace
}  // namespace orvane::engine::annotations
