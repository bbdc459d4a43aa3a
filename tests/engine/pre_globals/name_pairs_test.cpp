// Name pairs inserted past an exclusion set.
#include <gtest/gtest.h>

#include "engine/pre_globals/name_pairs.hpp"

namespace orvane::engine::pre_globals {
namespace {

TEST(NamePairs, InsertUnlessExcluded) {
  const annotations::ClassFieldSet excluded = {{"Frame", "x"}};
  annotations::ClassFieldSet out;
  insert_name_pair_unless_excluded(excluded, out, {"Frame", "x"});
  EXPECT_TRUE(out.empty());
  // Both names must match for the exclusion to hold.
  insert_name_pair_unless_excluded(excluded, out, {"Frame", "y"});
  insert_name_pair_unless_excluded(excluded, out, {"Button", "x"});
  insert_name_pair_unless_excluded(excluded, out, {"Button", "x"});
  EXPECT_EQ(out.size(), 2u);
  EXPECT_TRUE(out.contains(OwnedNamePair{"Frame", "y"}));
  EXPECT_TRUE(out.contains(OwnedNamePair{"Button", "x"}));
  // An empty exclusion set keeps every pair.
  insert_name_pair_unless_excluded({}, out, {"Frame", "x"});
  EXPECT_EQ(out.size(), 3u);
}

}  // namespace
}  // namespace orvane::engine::pre_globals
