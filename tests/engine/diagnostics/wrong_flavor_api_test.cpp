// The wrong-flavor-api rule: the flavors in force at a call against the flavors the
// called API exists in.
#include <gtest/gtest.h>

#include "declaration_fixture.hpp"

namespace orvane::engine::diagnostics {
namespace {

using testing::DeclarationCase;

// Runs short Lua snippets through the wrong-flavor-api rule and compares the reported lines,
// ranges and full message included, with the exact text expected. The first test uses the flavors
// that its helper puts in force, while the later ones pass an explicit flavor set to
// declaration_lines. A line is expected only when a flavor in force at the call lacks the API, so
// a condition that narrows the flavors or tests the function first leaves no line.
TEST(WrongFlavorApi, CallsJudgedByTheFlavorsInForce) {
  const std::string message =
      ": [wrong-flavor-api] API 'RetailOnly' not available in flavor 'Classic' (available in: Retail)";
  // Columns count from one and the end is exclusive: RetailOnly() has 12 characters, so a call at
  // the start of the line spans 1:1 to 1:13.
  testing::expect_declaration_cases("wrong-flavor-api",
                                    {
                                        {"an API of another flavor", "RetailOnly()\n", {"1:1-1:13" + message}},
                                        {"an API of every flavor", "Everywhere()\n", {}},
                                        {"tested before the call", "if RetailOnly then RetailOnly() end\n", {}},
                                        {"guarded by the left operand", "local x = RetailOnly and RetailOnly()\n", {}},
                                        {"a flavor condition narrows the branch",
                                         "if WOW_PROJECT_ID == WOW_PROJECT_MAINLINE then RetailOnly() end\n",
                                         {}},
                                        {"the other branch of a flavor condition",
                                         "if WOW_PROJECT_ID ~= WOW_PROJECT_MAINLINE then RetailOnly() end\n",
                                         {"1:48-1:60" + message}},
                                        {"through a local variable", "local r = RetailOnly\nr()\n", {}},
                                    });
}

TEST(WrongFlavorApi, AFileWithoutFlavorsIsNotChecked) {
  // With no flavor in the set there is none that the API could be missing from.
  EXPECT_EQ(testing::declaration_lines("wrong-flavor-api", "RetailOnly()\n", core::FlavorSet()),
            std::vector<std::string>{});
  EXPECT_EQ(testing::declaration_lines("wrong-flavor-api", "RetailOnly()\n", core::FlavorSet::retail()),
            std::vector<std::string>{});
}

TEST(WrongFlavorApi, TheMissingFlavorsAreAllNamed) {
  // One call gives one line even when several flavors lack the API: the three missing names are
  // joined in a single message.
  EXPECT_EQ(testing::declaration_lines("wrong-flavor-api", "RetailOnly()\n", core::FlavorSet(15)),
            std::vector<std::string>{"1:1-1:13: [wrong-flavor-api] API 'RetailOnly' not available in flavor "
                                     "'Classic, Classic Era, Forever' (available in: Retail)"});
}

}  // namespace
}  // namespace orvane::engine::diagnostics
