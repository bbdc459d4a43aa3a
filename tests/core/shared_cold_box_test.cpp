// The cold box whose equal values can hold one block: copies stay deep, a box told to share
// holds the other's block until either is edited, and holders dropped on several threads free
// the block once.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/shared_cold_box.hpp"

namespace orvane::core {
namespace {

// Counts the live values, so a leak or a double destruction shows.
struct BoxedText {
  static inline std::atomic<int> count{0};
  std::string text;
  BoxedText() { ++count; }
  BoxedText(const BoxedText& o) : text(o.text) { ++count; }
  BoxedText& operator=(const BoxedText&) = default;
  ~BoxedText() { --count; }
  friend bool operator==(const BoxedText& a, const BoxedText& b) { return a.text == b.text; }
};
using TextBox = SharedColdBox<BoxedText>;

// The live values apart from the shared blank one, which lives on once read.
int live_box_texts() {
  (void)TextBox().get();
  return BoxedText::count - 1;
}

TextBox box_holding(const char* text) {
  TextBox box;
  box.edit().text = text;
  return box;
}

TEST(SharedColdBox, AbsentEqualsBlankAndCopiesAreDeep) {
  {
    const TextBox absent;
    EXPECT_FALSE(absent.allocated());
    EXPECT_TRUE(absent.get().text.empty());
    TextBox blank;
    blank.edit();
    EXPECT_EQ(blank, absent);

    const TextBox set = box_holding("x");
    TextBox copy = set;
    EXPECT_FALSE(copy.shares_with(set));
    copy.edit().text = "y";
    EXPECT_EQ(set.get().text, "x");
    copy = absent;  // an absent box empties a set one
    EXPECT_FALSE(copy.allocated());

    TextBox moved = box_holding("m");
    TextBox taken = std::move(moved);
    EXPECT_FALSE(moved.allocated());  // NOLINT: the moved-from state is part of the contract
    EXPECT_EQ(taken.get().text, "m");
  }
  EXPECT_EQ(live_box_texts(), 0);
}

// Every way of writing to one holder of a shared block leaves the other holder's value, and
// the block lives on while either holds it.
TEST(SharedColdBox, WritesToASharedBlockLeaveTheOtherHolder) {
  struct Case {
    const char* name;
    void (*write)(TextBox& box, const TextBox& other);
    const char* after;  // the written box's text; "" for an absent box
  };
  const Case cases[] = {
      {"edit", [](TextBox& box, const TextBox&) { box.edit().text = "new"; }, "new"},
      {"assign another box", [](TextBox& box, const TextBox&) { box = box_holding("new"); }, "new"},
      {"copy-assign the holder it shares with", [](TextBox& box, const TextBox& other) { box = other; }, "kept"},
      {"assign an absent box", [](TextBox& box, const TextBox&) { box = TextBox(); }, ""},
      {"share an absent box", [](TextBox& box, const TextBox&) { box.share(TextBox()); }, ""},
      {"share itself", [](TextBox& box, const TextBox&) { box.share(box); }, "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      TextBox other = box_holding("kept");
      TextBox box;
      box.share(other);
      ASSERT_TRUE(box.shares_with(other));
      EXPECT_EQ(&box.get(), &other.get());
      c.write(box, other);
      EXPECT_EQ(other.get().text, "kept");
      EXPECT_EQ(box.get().text, c.after);
      EXPECT_EQ(box.allocated(), *c.after != '\0');
    }
    EXPECT_EQ(live_box_texts(), 0);
  }

  TextBox first = box_holding("kept");
  {
    TextBox second;
    second.share(first);
  }  // the last-but-one holder goes: the block stays
  EXPECT_EQ(first.get().text, "kept");
  first.edit().text = "alone";  // a block held once is changed in place
  EXPECT_EQ(first.get().text, "alone");
}

TEST(SharedColdBox, HoldersDroppedOnSeveralThreadsFreeTheBlockOnce) {
  {
    const TextBox original = box_holding("shared");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&original] {
        for (int i = 0; i < 1000; ++i) {
          TextBox again;
          again.share(original);
          if (i % 100 == 0) again.edit().text += "!";
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(original.get().text, "shared");
  }
  EXPECT_EQ(live_box_texts(), 0);
}

}  // namespace
}  // namespace orvane::core
