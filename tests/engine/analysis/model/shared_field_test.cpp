// SharedField: store copies share a field whole and copy it on their first write.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/analysis/model/maps.hpp"
#include "engine/analysis/model/shared_field.hpp"

namespace orvane::engine::analysis::model {
namespace {

using Names = StringMap<std::vector<std::string>>;

TEST(SharedFieldTest, CopiesShareUntilOneWrites) {
  SharedField<Names> original(Names{{"a", {"x"}}, {"b", {"y", "z"}}});
  SharedField<Names> copy = original;
  EXPECT_EQ(&copy.get(), &original.get());
  EXPECT_EQ(original.holders(), 2);

  copy.write()["a"].push_back("w");
  copy.write().erase("b");
  EXPECT_EQ(original.get(), (Names{{"a", {"x"}}, {"b", {"y", "z"}}}));
  EXPECT_EQ(copy.get(), (Names{{"a", {"x", "w"}}}));
  EXPECT_EQ(original.holders(), 1);
  EXPECT_EQ(copy.holders(), 1);
  EXPECT_FALSE(copy == original);

  // A second copy of the written one shares its value, not the original's.
  SharedField<Names> again = copy;
  EXPECT_EQ(&again.get(), &copy.get());
  EXPECT_TRUE(again == copy);

  // The sole holder writes in place.
  const Names* before = &original.get();
  original.write()["c"] = {};
  EXPECT_EQ(&original.get(), before);
}

TEST(SharedFieldTest, UnsetAndMovedFromFieldsReadEmpty) {
  SharedField<Names> unset;
  EXPECT_TRUE(unset.empty());
  EXPECT_EQ(unset.find("a"), unset.end());
  EXPECT_EQ(unset.holders(), 0);
  EXPECT_TRUE(unset == SharedField<Names>(Names{}));

  SharedField<Names> source(Names{{"a", {}}});
  SharedField<Names> taken = std::move(source);
  EXPECT_TRUE(source.empty());  // NOLINT(bugprone-use-after-move): a moved-from store field reads empty
  EXPECT_TRUE(taken.contains("a"));
  source.write()["b"] = {"v"};
  EXPECT_EQ(source.size(), 1u);
  EXPECT_FALSE(taken.contains("b"));
}

// Copies made and written on other threads while the original is read.
TEST(SharedFieldTest, CopiesWrittenOnOtherThreadsLeaveTheOriginal) {
  Names seed;
  for (int i = 0; i < 200; ++i) seed["k" + std::to_string(i)] = {std::to_string(i)};
  const SharedField<Names> original(seed);
  std::atomic<bool> done{false};
  std::atomic<int> mismatches{0};
  std::thread reader([&] {
    while (!done.load()) {
      for (int i = 0; i < 200; i += 7) {
        const auto it = original.find("k" + std::to_string(i));
        if (it == original.end() || it->second != std::vector<std::string>{std::to_string(i)}) ++mismatches;
      }
    }
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&original, t] {
      for (int round = 0; round < 50; ++round) {
        SharedField<Names> copy = original;
        SharedField<Names> second = copy;
        copy.write()["k0"].push_back(std::to_string(t));
        second.write().erase("k1");
      }
    });
  }
  for (auto& w : writers) w.join();
  done = true;
  reader.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_EQ(original.get(), seed);
  EXPECT_EQ(original.holders(), 1);
}

}  // namespace
}  // namespace orvane::engine::analysis::model
