// OverlaidField: store copies share a map and change single values in an overlay of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/model/maps.hpp"
#include "engine/analysis/model/overlaid_field.hpp"

namespace orvane::engine::analysis::model {
namespace {

using Sites = StringMap<std::vector<int>>;

// The entries in the order a reader walks them.
template <class Field>
std::vector<std::pair<typename Field::key_type, typename Field::mapped_type>> walked(const Field& field) {
  std::vector<std::pair<typename Field::key_type, typename Field::mapped_type>> out;
  for (const auto& [key, value] : field) out.emplace_back(key, value);
  return out;
}
template <class Map>
std::vector<std::pair<typename Map::key_type, typename Map::mapped_type>> walked_map(const Map& map) {
  return {map.begin(), map.end()};
}

Sites many_sites(int n) {
  Sites sites;
  for (int i = 0; i < n; ++i) sites["k" + std::to_string(i)] = {i, i + 1};
  return sites;
}

TEST(OverlaidFieldTest, ACopyChangesValuesInItsOverlayAndReadsAsAMapChangedInPlace) {
  const Sites seed = many_sites(40);
  const OverlaidField<Sites> original(seed);
  OverlaidField<Sites> copy = original;
  // What a whole copy changed in place holds, in the same order.
  Sites expected = original.base();
  for (const char* key : {"k3", "k17", "k3"}) {
    copy.replace(std::string(key))->push_back(99);
    expected.find(key)->second.push_back(99);
  }
  EXPECT_EQ(copy.replace(std::string("absent")), nullptr);
  EXPECT_EQ(copy.overlaid(), 2u);
  EXPECT_EQ(copy.holders(), 2);  // the map itself is still shared
  EXPECT_EQ(walked(copy), walked_map(expected));
  EXPECT_EQ(copy.to_map(), expected);
  EXPECT_EQ(copy.at("k3"), (std::vector<int>{3, 4, 99, 99}));
  EXPECT_EQ(copy.find("k17")->second, (std::vector<int>{17, 18, 99}));
  EXPECT_EQ(*copy.lookup("k5"), (std::vector<int>{5, 6}));
  EXPECT_EQ(copy.lookup("absent"), nullptr);
  EXPECT_TRUE(copy.find("absent") == copy.end());
  EXPECT_EQ(copy.size(), seed.size());
  EXPECT_TRUE(copy == OverlaidField<Sites>(expected));
  // The original reads as before.
  EXPECT_EQ(original.to_map(), seed);
  EXPECT_EQ(original.overlaid(), 0u);
  EXPECT_FALSE(copy == original);

  // A copy of the patched copy shares its overlay; its own change leaves the first's.
  OverlaidField<Sites> second = copy;
  second.replace(std::string("k3"))->clear();
  EXPECT_EQ(copy.at("k3"), (std::vector<int>{3, 4, 99, 99}));
  EXPECT_TRUE(second.at("k3").empty());
  EXPECT_EQ(original.at("k3"), (std::vector<int>{3, 4}));
}

// Adding or removing keys folds the overlay into the store's own map first.
TEST(OverlaidFieldTest, AWholeWriteFoldsTheOverlayAndLeavesOtherCopies) {
  const OverlaidField<Sites> original(many_sites(10));
  OverlaidField<Sites> copy = original;
  copy.replace(std::string("k1"))->push_back(7);
  Sites expected = original.base();
  expected.find("k1")->second.push_back(7);
  Sites& own = copy.write();
  EXPECT_EQ(copy.overlaid(), 0u);
  own.erase("k2");
  own["new"] = {1};
  expected.erase("k2");
  expected["new"] = {1};
  EXPECT_EQ(walked(copy), walked_map(expected));
  EXPECT_EQ(original.to_map(), many_sites(10));
  EXPECT_EQ(original.holders(), 1);
}

// An overlay grown past a share of the map is folded: the values stay, reads stay one probe.
TEST(OverlaidFieldTest, ALargeOverlayIsFolded) {
  const OverlaidField<Sites> original(many_sites(200));
  OverlaidField<Sites> copy = original;
  Sites expected = original.base();
  for (int i = 0; i < 150; ++i) {
    const std::string key = "k" + std::to_string(i);
    copy.replace(key)->front() = -i;
    expected.find(key)->second.front() = -i;
  }
  EXPECT_LT(copy.overlaid(), 150u);
  EXPECT_EQ(walked(copy), walked_map(expected));
  EXPECT_EQ(original.to_map(), many_sites(200));
}

// An ordered map keeps its key order with overlaid values.
TEST(OverlaidFieldTest, AnOrderedMapWalksInKeyOrder) {
  using Fields = std::map<std::pair<std::string, std::string>, int>;
  const OverlaidField<Fields> original(Fields{{{"B", "x"}, 1}, {{"A", "y"}, 2}, {{"A", "x"}, 3}});
  OverlaidField<Fields> copy = original;
  *copy.replace(std::pair<std::string, std::string>{"A", "y"}) = 20;
  EXPECT_EQ(walked(copy), (std::vector<std::pair<std::pair<std::string, std::string>, int>>{
                              {{"A", "x"}, 3}, {{"A", "y"}, 20}, {{"B", "x"}, 1}}));
  EXPECT_EQ(original.at(std::pair<std::string, std::string>{"A", "y"}), 2);
}

TEST(OverlaidFieldTest, AnUnsetFieldReadsEmpty) {
  OverlaidField<Sites> unset;
  EXPECT_TRUE(unset.empty());
  EXPECT_TRUE(unset.begin() == unset.end());
  EXPECT_EQ(unset.lookup("a"), nullptr);
  EXPECT_EQ(unset.replace(std::string("a")), nullptr);
  EXPECT_THROW((void)unset.at("a"), std::out_of_range);
  unset.write()["a"] = {1};
  EXPECT_EQ(unset.at("a"), std::vector<int>{1});
}

// Keys a layer adds over the shared map: read as in a copy with them inserted, walked after the
// base map's keys, and left out of the base and of the copies made before.
TEST(OverlaidFieldTest, AddedKeysReadAsACopyWithThemInserted) {
  const OverlaidField<Sites> original(many_sites(20));
  OverlaidField<Sites> layer = original;
  Sites expected = original.base();
  layer.insert_or_assign(std::string("new1"), std::vector<int>{1});
  layer.insert_or_assign(std::string("k4"), std::vector<int>{-4});  // a base key takes the overlay
  layer.insert_or_assign(std::string("new2"), std::vector<int>{2});
  layer.insert_or_assign(std::string("new1"), std::vector<int>{10});  // an added key set again: overlaid too
  expected["new1"] = {10};
  expected["k4"] = {-4};
  expected["new2"] = {2};
  EXPECT_EQ(layer.holders(), 2);
  EXPECT_EQ(layer.added(), 2u);
  EXPECT_EQ(layer.overlaid(), 2u);
  EXPECT_EQ(layer.size(), expected.size());
  EXPECT_EQ(layer.to_map(), expected);
  EXPECT_TRUE(layer == OverlaidField<Sites>(expected));
  EXPECT_EQ(layer.at("new1"), std::vector<int>{10});
  EXPECT_EQ(layer.find("new2")->second, std::vector<int>{2});
  EXPECT_TRUE(layer.contains("new2"));
  EXPECT_TRUE(layer.find("absent") == layer.end());
  EXPECT_FALSE(layer.contains("absent"));
  // The walk: the base map's keys in its order, then the added ones.
  std::vector<std::pair<std::string, std::vector<int>>> walk = walked_map(original.base());
  for (auto& [key, value] : walk)
    if (key == "k4") value = {-4};
  const auto added_walk = walked(layer);
  ASSERT_EQ(added_walk.size(), walk.size() + 2);
  EXPECT_TRUE(std::equal(walk.begin(), walk.end(), added_walk.begin()));
  EXPECT_EQ(original.to_map(), many_sites(20));

  // A copy of the layer shares the added keys; a change to one of them is its own.
  OverlaidField<Sites> next = layer;
  next.replace(std::string("new2"))->push_back(3);
  EXPECT_EQ(next.at("new2"), (std::vector<int>{2, 3}));
  EXPECT_EQ(layer.at("new2"), std::vector<int>{2});
  // A key added to it while its overlay may key the shared added entries folds the map first.
  next.insert_or_assign(std::string("new3"), std::vector<int>{3});
  EXPECT_EQ(next.added(), 0u);
  EXPECT_EQ(next.overlaid(), 0u);
  expected["new2"] = {2, 3};
  expected["new3"] = {3};
  EXPECT_EQ(next.base(), expected);
  EXPECT_EQ(layer.at("new2"), std::vector<int>{2});
  EXPECT_FALSE(layer.contains("new3"));

  // A whole write folds the added keys in.
  OverlaidField<Sites> written = layer;
  written.write().erase("new1");
  EXPECT_EQ(written.added(), 0u);
  EXPECT_FALSE(written.contains("new1"));
  EXPECT_EQ(written.at("new2"), std::vector<int>{2});
  EXPECT_TRUE(layer.contains("new1"));
}

// Over an empty base the added keys are the whole map.
TEST(OverlaidFieldTest, KeysAddedToAnUnsetFieldAreItsWholeWalk) {
  OverlaidField<Sites> field;
  field.insert_or_assign(std::string("a"), std::vector<int>{1});
  EXPECT_FALSE(field.empty());
  EXPECT_EQ(walked(field), (std::vector<std::pair<std::string, std::vector<int>>>{{"a", {1}}}));
  EXPECT_TRUE(field.begin() != field.end());
  EXPECT_EQ(*field.lookup("a"), std::vector<int>{1});
  // Set again while nothing is overlaid: the value is not lost to the first try, and it goes
  // to the overlay as any added key set again does.
  field.insert_or_assign(std::string("a"), std::vector<int>{2, 3});
  EXPECT_EQ(field.at("a"), (std::vector<int>{2, 3}));
  EXPECT_EQ(field.added(), 1u);
  EXPECT_EQ(field.overlaid(), 1u);
}

}  // namespace
}  // namespace orvane::engine::analysis::model
