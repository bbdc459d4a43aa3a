// Failure guard and checked access: broken invariants become error results.
#include "platform/guard.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

using namespace orvane::platform;

// Checks that run_guarded turns whatever a callable throws into a failed Result and otherwise
// hands back its value, and that checked_at raises an error the guard can catch. The last test
// covers the Failure and Result types on their own. The tests share no state, so their order does
// not matter.
TEST(Guard, ValueAndVoidPassThrough) {
  auto r = run_guarded("unit", [] { return 5; });
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, 5);
  int calls = 0;
  EXPECT_TRUE(run_guarded("unit", [&] { ++calls; }).ok());
  EXPECT_EQ(calls, 1);
}

TEST(Guard, ExceptionsBecomeFailuresWithTheirMessage) {
  struct Case {
    const char* name;
    std::function<void()> fn;
    std::string message;
  };
  // The last four rows carry no usable text: an int, and three empty messages that must end in the
  // same fallback as the int.
  const std::vector<Case> cases = {
      {"invariant", [] { invariant_stop("tree is broken"); }, "tree is broken"},
      {"std exception", [] { throw std::runtime_error("disk gone"); }, "disk gone"},
      {"string", [] { throw std::string("plain text"); }, "plain text"},
      {"literal", [] { throw "literal text"; }, "literal text"},
      {"string view", [] { throw std::string_view("viewed text"); }, "viewed text"},
      {"no message", [] { throw 17; }, "unknown panic"},
      {"empty invariant", [] { invariant_stop(""); }, "unknown panic"},
      {"empty string", [] { throw std::string(); }, "unknown panic"},
      {"empty what", [] { throw std::runtime_error(""); }, "unknown panic"},
  };
  for (const auto& c : cases) {
    const Result<void> r = run_guarded("unit", c.fn);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.failure().message, c.message) << c.name;
  }
}

TEST(Guard, CheckedAtStopsInsteadOfReadingPastTheEnd) {
  std::vector<int> v = {1, 2, 3};
  EXPECT_EQ(checked_at(v, 2, "nodes"), 3);
  checked_at(v, 0, "nodes") = 9;
  EXPECT_EQ(v[0], 9);
  // Index 3 equals the size, so it is the first one out of range. The label, index and size all
  // end up in the message.
  const Result<int> r = run_guarded("lookup", [&] { return checked_at(v, 3, "nodes"); });
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.failure().message, "nodes: index 3 out of range (size 3)");
}

TEST(Result, FailureDescribesItselfOnOneLine) {
  EXPECT_EQ(Failure{"cannot read\nfoo.lua"}.describe(), "cannot read foo.lua");
  Result<std::string> text = "converted";
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, "converted");
  // A plain string becomes the value while fail marks its text as the failure, so the two stay
  // apart even though both are text.
  Result<std::string> r = fail("bad");
  EXPECT_FALSE(r);
  EXPECT_EQ(r.failure().message, "bad");
}

}  // namespace
