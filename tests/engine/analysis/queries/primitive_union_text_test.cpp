// The compact text of unions of primitive types.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/type_builders.hpp"
#include "engine/analysis/queries/primitive_union_text.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using namespace core::test;

TEST(PrimitiveUnionText, FixedOrderEachPartOnce) {
  struct Case {
    std::vector<core::ValueType> members;
    std::optional<std::string> text;
  };
  // The parts come out as string, number, boolean, whatever the order of the members, and literals
  // count as their base type. Nil turns into a trailing "?", with parentheses once there are two
  // parts: true, nil and the number 1 give "(number | boolean)?". One member of another kind, such
  // as a table, leaves the whole union without a text, as do nil alone and an empty list.
  const std::vector<Case> cases = {
      {{}, std::nullopt},
      {{Nil()}, std::nullopt},
      {{Lit("a"), Lit("b")}, "string"},
      {{True(), Nil(), NumLit("1")}, "(number | boolean)?"},
      {{Num(), Str()}, "string | number"},
      {{Bool(), Num(), Lit("x")}, "string | number | boolean"},
      {{Str(), Nil()}, "string?"},
      {{Nil(), False(), True()}, "boolean?"},
      {{Str(), Tbl()}, std::nullopt},
      {{Str(), Sec(Num())}, std::nullopt},
      {{CI(Str())}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::string members;
    for (const auto& m : c.members) members += D(m) + " ";
    EXPECT_EQ(primitive_union_text(c.members), c.text) << members;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
