// The @flavor-narrows list reader: names, the word written without its comma, and
// what ends the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/annotations/flavor_list.hpp"

namespace orvane::engine::annotations {
namespace {

// Only the last word may lack its comma: `retail, classic forever` still yields all three names
// and sets `unseparated_last`. A `#`, `@` or `--` ends the list without setting the flag, and text
// that is empty or starts with `--` gives no names.
TEST(FlavorList, NamesAndTheUnseparatedWord) {
  struct Case {
    std::string text;
    // These views point at the string literals of the table, so they outlive every comparison.
    std::vector<std::string_view> names;
    bool unseparated;
  };
  const std::vector<Case> cases = {
      {"retail, classic", {"retail", "classic"}, false},
      {"retail classic", {"retail", "classic"}, true},
      {"retail, classic forever", {"retail", "classic", "forever"}, true},
      {"retail # both", {"retail"}, false},
      {"retail @see other", {"retail"}, false},
      {"retail -- later", {"retail"}, false},
      {"-- nothing", {}, false},
      {"", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const FlavorList list = parse_flavor_list(c.text);
    EXPECT_EQ(list.names, c.names);
    EXPECT_EQ(list.unseparated_last, c.unseparated);
  }
}

}  // namespace
}  // namespace orvane::engine::annotations
