// A workspace layer's shape: its table lengths as text, and the digest of the ids its names
// stand for.
#include "workspace/background/store_shape.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace orvane::workspace {
namespace {

std::shared_ptr<PreResolvedGlobals> fresh_store() {
  return std::make_shared<PreResolvedGlobals>(PreResolvedGlobals::empty());
}

TEST(StoreShape, LengthsTextAndIdDigest) {
  auto a = fresh_store();
  EXPECT_EQ(shape_text({1, 2, 3, 4, 5}), "[1, 2, 3, 4, 5]");
  EXPECT_TRUE(same_store_shape(*a, *fresh_store()));
  EXPECT_EQ(store_id_digest(*a), store_id_digest(*fresh_store()));
  // The same class name on another table: the ids mean something else.
  auto b = fresh_store();
  auto c = fresh_store();
  b->classes.emplace("Frame", core::TableIndex(1));
  c->classes.emplace("Frame", core::TableIndex(2));
  EXPECT_NE(store_id_digest(*b), store_id_digest(*c));
}

}  // namespace
}  // namespace orvane::workspace
