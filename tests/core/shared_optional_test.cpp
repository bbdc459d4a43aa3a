// The shared optional value: copies share one block, a change makes the changer's own copy
// first, equality is by value, and copies dropped on several threads free the block once.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/shared_optional.hpp"

namespace orvane::core {
namespace {

// Counts the live values, so a leak or a double destruction shows.
struct Counted {
  static inline std::atomic<int> count{0};
  std::string text;
  Counted(std::string t = {}) : text(std::move(t)) { ++count; }  // NOLINT: implicit for the cases
  Counted(const Counted& o) : text(o.text) { ++count; }
  Counted(Counted&& o) noexcept : text(std::move(o.text)) { ++count; }
  Counted& operator=(const Counted&) = default;
  Counted& operator=(Counted&&) noexcept = default;
  ~Counted() { --count; }
  friend bool operator==(const Counted& a, const Counted& b) { return a.text == b.text; }
};

TEST(SharedOptional, CopiesShareUntilOneIsEdited) {
  {
    SharedOptional<Counted> a = Counted("x");
    const SharedOptional<Counted> b = a;
    EXPECT_TRUE(a.shares_with(b));
    EXPECT_EQ(Counted::count, 1);

    a.edit().text = "y";  // shared: copied first
    EXPECT_FALSE(a.shares_with(b));
    EXPECT_EQ(a->text, "y");
    EXPECT_EQ(b->text, "x");
    EXPECT_EQ(Counted::count, 2);

    Counted* own = &a.edit();  // alone now: changed in place
    own->text = "z";
    EXPECT_EQ(&*a, own);
    EXPECT_EQ(Counted::count, 2);
  }
  EXPECT_EQ(Counted::count, 0);
}

TEST(SharedOptional, AbsentAndEqualityByValue) {
  struct Case {
    const char* name;
    SharedOptional<Counted> a;
    SharedOptional<Counted> b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"both absent", {}, std::nullopt, true},
      {"absent and present", {}, Counted("x"), false},
      {"present and absent", Counted("x"), {}, false},
      {"equal values in two blocks", Counted("x"), Counted("x"), true},
      {"different values", Counted("x"), Counted("y"), false},
      {"blank value is not absent", Counted(""), {}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.name;
    EXPECT_EQ(c.b == c.a, c.equal) << c.name;
  }

  SharedOptional<Counted> edited;
  edited.edit().text = "made";  // an absent value is made blank first
  EXPECT_TRUE(edited.has_value());
  EXPECT_EQ(edited->text, "made");
  SharedOptional<Counted> moved = std::move(edited);
  EXPECT_FALSE(edited.has_value());  // NOLINT: a moved-from one is empty
  moved.reset();
  EXPECT_FALSE(moved);
}

TEST(SharedOptional, CopiesDroppedOnSeveralThreadsFreeTheValueOnce) {
  {
    const SharedOptional<Counted> original = Counted("shared");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([copy = original]() mutable {
        for (int i = 0; i < 1000; ++i) {
          SharedOptional<Counted> again = copy;
          if (i % 100 == 0) again.edit().text += "!";
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(original->text, "shared");
  }
  EXPECT_EQ(Counted::count, 0);
}

}  // namespace
}  // namespace orvane::core
