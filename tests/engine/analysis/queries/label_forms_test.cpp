// The label forms of varargs and returns.
#include <gtest/gtest.h>

#include <string>

#include "engine/analysis/queries/label_forms.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using annotations::AnnotationType;
using annotations::parse_annotation_type;

TEST(VarargLabel, KeepsAWrittenVarargAndLabelsTheRest) {
  struct Case {
    AnnotationType annotation;
    const char* label;
  };
  // A type that is itself a vararg prints its own dots and is kept, while others get "...: " in
  // front of their text. The parsed union shows that this text is the compact one: "string|nil"
  // becomes "string?".
  const Case cases[] = {
      {AnnotationType::var_args(AnnotationType::simple("string")), "...string"},
      {AnnotationType::simple("string"), "...: string"},
      {parse_annotation_type("string|nil"), "...: string?"},
      // Exactly "..." is not longer than two characters past its dots.
      {AnnotationType::simple("..."), "..."},
      {AnnotationType::simple(".."), "...: .."},
  };
  for (const Case& c : cases) EXPECT_EQ(vararg_label(c.annotation), c.label) << c.annotation.to_text();
}

TEST(ReturnLabel, VarargReturnAndSingleVarargIntersection) {
  model::Function vararg;
  vararg.return_annotations = {core::ValueType::string(), core::ValueType::number()};
  // With this flag the dots go to the last return alone: index 1 of two gets them, index 0 does
  // not, and a text that already starts with dots gets no second set.
  vararg.has_vararg_return = true;
  model::Function joined;
  // The vararg flag stays unset here, so a changed label can come only from the raw annotations.
  joined.return_annotations = {core::ValueType::string(), core::ValueType::number()};
  joined.return_annotations_raw = {
      AnnotationType::simple("string"),
      AnnotationType::intersection({AnnotationType::var_args(AnnotationType::simple("number"))})};
  // A copy, so that `joined` keeps its one-member intersection. With a second member the "& "
  // prefix no longer appears and the text comes back as passed.
  model::Function two_members = joined;
  two_members.return_annotations_raw[1] = AnnotationType::intersection(
      {AnnotationType::var_args(AnnotationType::simple("number")), AnnotationType::simple("string")});
  struct Case {
    const char* what;
    const model::Function* function;
    std::string text;
    std::uint64_t index;
    const char* label;
  };
  // Index 5 lies past the two raw returns and must give the text back unchanged.
  const Case cases[] = {
      {"last of a vararg return", &vararg, "number", 1, "...number"},
      {"already dotted", &vararg, "...number", 1, "...number"},
      {"not the last", &vararg, "string", 0, "string"},
      {"intersection of one vararg", &joined, "number", 1, "& number"},
      {"plain raw return", &joined, "string", 0, "string"},
      {"intersection of two", &two_members, "number", 1, "number"},
      {"past the raw returns", &joined, "x", 5, "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(return_label(c.text, c.index, *c.function), c.label) << c.what;
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
