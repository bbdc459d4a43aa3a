// A field's type handle: plain built-in names shared, other types held by count and copied on
// change, and every form reading and comparing as the type it stands for.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/field_type.hpp"
#include "engine/annotations/recent_field_types.hpp"

namespace orvane::engine::annotations {
namespace {

TEST(FieldType, PlainNamesAreSharedAndOtherTypesHeld) {
  struct Case {
    const char* text;
    bool common;
  };
  const std::vector<Case> cases = {
      {"any", true},          {"string", true},      {"number", true},       {"boolean", true},
      {"table", true},        {"function", true},    {"integer", true},      {"nil", true},
      {"", true},             {"Any", false},        {"anyx", false},        {"MyClass", false},
      {"string|nil", false},  {"number[]", false},   {"fun(a: number)", false},
  };
  for (const Case& c : cases) {
    const AnnotationType parsed = c.text[0] == '\0' ? AnnotationType() : parse_annotation_type(c.text);
    const FieldType typ(parsed);
    EXPECT_EQ(typ.is_common(), c.common) << c.text;
    EXPECT_EQ(typ.get(), parsed) << c.text;
    EXPECT_EQ(typ.kind(), parsed.kind()) << c.text;
    EXPECT_EQ(typ.to_text(), parsed.to_text()) << c.text;
    // Made from a moved value, the same.
    AnnotationType moved = parsed;
    EXPECT_EQ(FieldType(std::move(moved)), typ) << c.text;
  }
  EXPECT_TRUE(FieldType().is_common());
  EXPECT_EQ(FieldType().get(), AnnotationType());
}

// A field added to a list takes the block of an equal type among the last eight fields; past
// them, or for a type that differs, it gets its own. Either way it reads as its own type.
TEST(FieldType, AFieldSharesAnEqualTypeOfTheLastFields) {
  const AnnotationType frame = AnnotationType::simple("Frame");
  const AnnotationType button = parse_annotation_type("Button|nil");
  std::vector<FieldDoc> fields;
  const auto add = [&](const AnnotationType& type) {
    fields.push_back(FieldDoc{"f" + std::to_string(fields.size()), field_type_like_recent(fields, type), VISIBILITY_PUBLIC});
    return fields.back().typ;
  };
  const FieldType first_frame = add(frame);
  const FieldType first_button = add(button);
  EXPECT_TRUE(add(frame).shares_with(first_frame));
  EXPECT_TRUE(add(button).shares_with(first_button));
  EXPECT_TRUE(add(AnnotationType::simple("number")).is_common());
  // Eight other fields later the first Frame is out of reach: a new block, equal in value.
  for (int i = 0; i < 8; ++i) add(AnnotationType::simple("T" + std::to_string(i)));
  const FieldType late_frame = add(frame);
  EXPECT_FALSE(late_frame.shares_with(first_frame));
  EXPECT_EQ(late_frame, first_frame);
  // A shared type changed through one field leaves the others as they were.
  fields[2].typ.edit() = AnnotationType::simple("Changed");
  EXPECT_EQ(fields[0].typ, frame);
  EXPECT_TRUE(fields[2].typ.is_simple("Changed"));
}

TEST(FieldType, CopiesShareABlockUntilOneIsEdited) {
  const FieldType first(AnnotationType::simple("MyClass"));
  FieldType second = first;
  EXPECT_TRUE(second.shares_with(first));
  second.edit().as<ty::Simple>()->text = "Other";
  EXPECT_FALSE(second.shares_with(first));
  EXPECT_TRUE(first.is_simple("MyClass"));
  EXPECT_TRUE(second.is_simple("Other"));
  EXPECT_NE(first, second);

  // A shared plain name is copied into a block of its own before it changes.
  FieldType plain(AnnotationType::simple("any"));
  const FieldType other_any(AnnotationType::simple("any"));
  plain.edit().as<ty::Simple>()->text = "number";
  EXPECT_TRUE(plain.is_simple("number"));
  EXPECT_TRUE(other_any.is_simple("any"));
  // Equality is by value, whichever form holds it.
  EXPECT_EQ(plain, FieldType(AnnotationType::simple("number")));

  // A sole holder edits in place.
  FieldType sole(AnnotationType::simple("Mine"));
  const AnnotationType* before = &sole.get();
  sole.edit();
  EXPECT_EQ(&sole.get(), before);
}

TEST(FieldType, AssignmentMayReadTheOldValue) {
  FieldType typ(AnnotationType::array(AnnotationType::simple("Widget")));
  typ = *typ.as<ty::Array>()->inner;
  EXPECT_TRUE(typ.is_simple("Widget"));
  typ = typ.get();
  EXPECT_TRUE(typ.is_simple("Widget"));
  FieldType& alias = typ;
  typ = alias;
  EXPECT_TRUE(typ.is_simple("Widget"));

  FieldType from(AnnotationType::simple("Moved"));
  FieldType to(AnnotationType::simple("string"));
  to = std::move(from);
  EXPECT_TRUE(to.is_simple("Moved"));
  EXPECT_EQ(from.get(), AnnotationType());  // NOLINT: moved-from reads blank
}

TEST(FieldDoc, ListsOfFieldsCopyAndCompareAsValues) {
  std::vector<FieldDoc> fields;
  for (int i = 0; i < 100; ++i) {
    const std::string name = (i % 3 == 0 ? "a_field_name_longer_than_fifteen_" : "f") + std::to_string(i);
    AnnotationType type = i % 2 == 0 ? AnnotationType::simple("any") : parse_annotation_type("Widget|nil");
    fields.push_back(FieldDoc{name, std::move(type), static_cast<Visibility>(i % 3)});
  }
  std::vector<FieldDoc> copy = fields;
  EXPECT_EQ(copy, fields);
  copy[1].typ.edit() = AnnotationType::simple("Frame");
  EXPECT_NE(copy, fields);
  EXPECT_EQ(fields[1].typ.to_text(), "Widget?");
  EXPECT_EQ(copy[1].typ.to_text(), "Frame");
  EXPECT_EQ(fields[99].name, "a_field_name_longer_than_fifteen_99");
}

}  // namespace
}  // namespace orvane::engine::annotations
