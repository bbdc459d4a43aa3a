// Literal widening for element and field types: strings and booleans widen, number
// literals stay.
#include <gtest/gtest.h>

#include <vector>

#include "core/literal_widening.hpp"
#include "type_builders.hpp"

namespace orvane::core {
namespace {

using namespace test;

TEST(LiteralWidening, ByKind) {
  struct Case {
    ValueType in;
    ValueType expected;
  };
  const std::vector<Case> cases = {
      {Lit("a"), Str()},
      {CI(Lit("a")), Str()},
      {True(), Bool()},
      {False(), Bool()},
      {NumLit("3"), NumLit("3")},  // unlike widen_literals
      {Tbl(4), Tbl(4)},
      {Sec(Lit("a")), Sec(Lit("a"))},  // wrappers stay closed
      {U({Lit("a"), True(), NumLit("3")}), Join({Str(), Bool(), NumLit("3")})},
      // Widened members that meet again collapse into one.
      {U({Lit("a"), Lit("b"), Nil()}), Join({Str(), Nil()})},
      {U({True(), False()}), Bool()},
  };
  for (const Case& c : cases) EXPECT_EQ(D(widen_literal_type(c.in)), D(c.expected)) << D(c.in);
}

}  // namespace
}  // namespace orvane::core
