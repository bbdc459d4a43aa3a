// The table-like test over every variant, through unions and wrappers.
#include <gtest/gtest.h>

#include "core/table_like.hpp"
#include "type_builders.hpp"

namespace orvane::core {
namespace {
using namespace test;

// One table-like member is enough for a union or an intersection, so an empty union fails. Alias
// and Sec answer for the type they wrap: the alias of a table passes and the alias of a number
// does not. A table shape without fields is not table-like, although Tbl() is.
TEST(TableLike, TypesThatCanCarryFields) {
  struct Case {
    ValueType type;
    bool table_like;
  };
  const std::vector<Case> cases = {
      {Any(), true},
      {Tbl(), true},
      {Tbl(3), true},
      {ValueType::userdata(), true},
      {U({Num(), Tbl()}), true},
      {U({Num(), Str()}), false},
      {U({}), false},
      {I({Fn(), Tbl(1)}), true},
      {Alias("Handle", Tbl()), true},
      {Alias("Id", Num()), false},
      {Sec(ValueType::userdata()), true},
      {CI(Str()), false},
      {Shape({}), false},
      {Nil(), false},
      {Bool(), false},
      {Fn(2), false},
      {TV("T"), false},
      {ValueType::thread(), false},
      {NumLit("1"), false},
      {KeyOf("K"), false},
      {Lit("a"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_table_like(c.type), c.table_like) << D(c.type);
}

}  // namespace
}  // namespace orvane::core
