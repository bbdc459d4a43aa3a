// Guard conditions in their one-word form: every text reads back, copies and equality hold.
#include "core/guard_condition.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace orvane::core {
namespace {

using K = GuardCondition::Kind;

// Eight bytes cannot hold a kind together with a name such as "MyAddonWidgetClass", so longer
// texts must live outside the object. That is why the copy and move tests below matter.
static_assert(sizeof(GuardCondition) == 8, "a guard condition is one word");

// Lua's names, short and long texts, texts at the in-line bound, a zero byte, an empty name.
const std::vector<std::string> kTexts = {
    "nil",     "number", "string",  "boolean",  "table",   "function", "thread",  "userdata",
    "",        "x",      "Frame",   "strin",    "1234567", "12345678", "MyAddonWidgetClass",
    "functio", "nil2",   std::string("a\0b", 3), std::string(1, '\0'), std::string(7, '\xff')};

TEST(GuardCondition, TypeNamesReadBackInEveryForm) {
  for (const std::string& text : kTexts) {
    SCOPED_TRACE(text);
    // Every text goes through both kinds, since negation has to flip the kind and carry the text
    // over unchanged, whichever way the text is stored.
    const GuardCondition is = GuardCondition::type_is(text);
    const GuardCondition is_not = GuardCondition::type_is_not(text);
    EXPECT_EQ(is.kind(), K::TypeIs);
    EXPECT_EQ(is_not.kind(), K::TypeIsNot);
    EXPECT_EQ(is.type_name(), text);
    EXPECT_EQ(is_not.type_name(), text);
    EXPECT_EQ(is.negated(), is_not);
    EXPECT_EQ(is_not.negated(), is);
    EXPECT_EQ(is.negated().type_name(), text);
  }
}

TEST(GuardCondition, EqualityComparesKindAndText) {
  for (std::size_t i = 0; i < kTexts.size(); ++i) {
    for (std::size_t j = 0; j < kTexts.size(); ++j) {
      // Both sides are built separately, so equal long texts must compare by content and not by
      // address. The i == j expectation also needs kTexts to stay free of duplicates.
      EXPECT_EQ(GuardCondition::type_is(kTexts[i]) == GuardCondition::type_is(kTexts[j]), i == j)
          << i << " " << j;
    }
    EXPECT_NE(GuardCondition::type_is(kTexts[i]), GuardCondition::type_is_not(kTexts[i]));
  }
  // An empty type name is still a type test. type_name() answers "" for both, so only the kind
  // tells them apart.
  EXPECT_NE(GuardCondition::type_is(""), GuardCondition::truthy());
  EXPECT_EQ(GuardCondition::truthy().type_name(), "");
  EXPECT_EQ(GuardCondition::nil().type_name(), "");
}

TEST(GuardCondition, CopiesAreDeepAndMovesLeaveTruthy) {
  for (const std::string text : {"string", "Frame", "MyAddonWidgetClass"}) {
    SCOPED_TRACE(text);
    GuardCondition original = GuardCondition::type_is_not(text);
    GuardCondition copy = original;
    // Overwriting the source after the copy shows that the copy does not depend on the source's
    // text.
    original = GuardCondition::falsy();
    EXPECT_EQ(copy.type_name(), text);
    // The target starts with a long text of its own, so the assignment has to replace stored text
    // and not just fill an empty object.
    GuardCondition assigned = GuardCondition::type_is("other long type name");
    assigned = copy;
    GuardCondition& same = assigned;
    assigned = same;  // a self-assignment keeps the text
    EXPECT_EQ(assigned, copy);
    GuardCondition moved = std::move(copy);
    EXPECT_EQ(moved.type_name(), text);
    EXPECT_EQ(copy, GuardCondition::truthy());  // NOLINT: the moved-from state is defined
    // Move assignment onto an object that already holds a text. The result is compared with a
    // freshly built condition, so kind and text are both checked.
    moved = std::move(assigned);
    EXPECT_EQ(moved, GuardCondition::type_is_not(text));
  }
}

}  // namespace
}  // namespace orvane::core
