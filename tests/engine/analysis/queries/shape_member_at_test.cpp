// The member named at an offset in an access whose receiver has a table-shape type.
#include "engine/analysis/queries/shape_member_at.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/query_context.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using core::ValueType;
using testing::ContextBuilder;

// Builds a receiver type from named fields alone, so each case decides exactly which members the
// shape holds.
ValueType shape_of_fields(std::vector<core::TableShapeField> fields) {
  return ValueType::table_shape(core::TableShape::create(std::move(fields), {}));
}

// `receiver.name` with the member name at [10, 10 + size).
ExprId access_over(ContextBuilder& b, ValueType receiver, std::string name) {
  const TextSize end = static_cast<TextSize>(10 + name.size());
  // The receiver is a constant of the given type, so the shape reaches the access directly,
  // without any declaration to resolve.
  return b.expr(Expr::FieldAccess{b.constant(std::move(receiver)), std::move(name), TextRange{10, end}});
}

TEST(ShapeMemberAt, MembersOfShapedReceivers) {
  const ValueType a_number = shape_of_fields({{"a", ValueType::number()}});
  const ValueType b_string = shape_of_fields({{"b", ValueType::string()}});
  struct Case {
    const char* name;
    ValueType receiver;
    const char* member;
    TextSize offset;
    const char* type_text;  // nullptr: no answer
    bool intersection;
  };
  // The name range is half-open: `a` occupies [10, 11), so offset 10 answers while 9 and 11 do
  // not. An intersection needs the member in just one part, and its flag survives an added nil. A
  // union of two shapes joins the member types into `number | string` and leaves the flag false.
  const Case cases[] = {
      {"first byte of the name", a_number, "a", 10, "number", false},
      {"end of the name is outside", a_number, "a", 11, nullptr, false},
      {"before the name", a_number, "a", 9, nullptr, false},
      {"secret receiver is peeled", ValueType::secret(a_number), "a", 10, "number", false},
      {"member the shape lacks", a_number, "b", 10, nullptr, false},
      {"intersection", ValueType::intersection({a_number, b_string}), "b", 10, "string", true},
      {"optional intersection", ValueType::union_of({ValueType::intersection({a_number, b_string}), ValueType::nil()}),
       "a", 10, "number", true},
      {"union of shapes", ValueType::union_of({a_number, shape_of_fields({{"a", ValueType::string()}})}), "a", 10,
       "number | string", false},
      {"not a shape", ValueType::number(), "a", 10, nullptr, false},
  };
  for (const Case& c : cases) {
    // Each case gets its own builder, so the single access it adds is the only one that can
    // answer.
    ContextBuilder b;
    access_over(b, c.receiver, c.member);
    const FileAnalysis file = b.finish();
    const std::optional<ShapeMemberHover> found = shape_member_at(file, c.offset);
    // The query must not leave a call site behind in the current context, whether or not it found
    // a member.
    EXPECT_FALSE(QueryContext::current().call_site) << c.name;
    if (!c.type_text) {
      EXPECT_FALSE(found) << c.name;
      // Cases without an answer stop here, before `found` is dereferenced.
      continue;
    }
    ASSERT_TRUE(found) << c.name;
    EXPECT_EQ(found->name, c.member) << c.name;
    EXPECT_EQ(type_to_text(file, found->type, 0), c.type_text) << c.name;
    EXPECT_EQ(found->receiver_is_intersection, c.intersection) << c.name;
  }
}

// An access whose receiver lacks the member does not end the scan.
TEST(ShapeMemberAt, LaterAccessOverTheSameNameQualifies) {
  ContextBuilder b;
  // Both accesses cover [10, 11), but this first receiver holds only `b`. The answer must come
  // from the second one, whose `a` is a boolean; stopping at the first range match would find
  // nothing.
  access_over(b, shape_of_fields({{"b", ValueType::number()}}), "a");
  access_over(b, shape_of_fields({{"a", ValueType::boolean()}}), "a");
  const FileAnalysis file = b.finish();
  const std::optional<ShapeMemberHover> found = shape_member_at(file, 10);
  ASSERT_TRUE(found);
  EXPECT_EQ(type_to_text(file, found->type, 0), "boolean");
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
