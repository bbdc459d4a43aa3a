// The name-mention tests: containment of any name, the prepared name list, and the record
// texts they reach.
#include "engine/pre_globals/workspace/global_name_mentions.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "../records.hpp"

namespace orvane::engine::pre_globals {
namespace {

using workspace::MentionNames;

TEST(MentionNames, FindsAnyNameContainedInTheText) {
  struct Case {
    const char* label;
    std::vector<std::string_view> names;
    std::string_view text;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"equal", {"Foo"}, "Foo", true},
      {"inside a longer text", {"Foo"}, "x.FooBar", true},
      {"case differs", {"Foo"}, "foo", false},
      {"text shorter than the name", {"Foo"}, "Fo", false},
      {"no names", {}, "Foo", false},
      {"an empty name is in every text", {""}, "", true},
      {"the shorter of two nested names", {"BenchEdited", "BenchEditedLonger"}, "BenchEdited", true},
      {"nested names, longer listed first", {"BenchEditedLonger", "BenchEdited"}, "a BenchEdited b", true},
      {"nested names, neither present", {"BenchEditedLonger", "BenchEdited"}, "BenchEdit", false},
      {"the same name twice", {"Foo", "Foo"}, "Foo", true},
      {"the longer of unrelated names", {"Ab", "Xyz"}, "-Xyz-", true},
      {"as long as the shorter name but neither", {"Ab", "Xyz"}, "Xy", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(MentionNames(c.names).in(c.text), c.expected);
  }
}

// The record tests reach names in nested types, documentation lists and value kinds.
TEST(MentionNames, RecordTestsReachNestedTextsOnly) {
  const std::vector<std::string_view> list{"Target"};
  const MentionNames names(list);

  annotations::ExternalGlobal plain = testing::global_of("Other", annotations::global_kind::Function{});
  annotations::ParamInfo param;
  param.name = "frame";
  param.typ = testing::type("Button|Frame");
  plain.params.push_back(param);
  plain.edit_rare().return_labels = annotations::OptionalTextList::Texts(3);
  EXPECT_FALSE(workspace::global_mentions_any(plain, names));

  annotations::ExternalGlobal union_member = plain;
  union_member.params.front().typ = testing::type("Button|MyTargetFrame");
  EXPECT_TRUE(workspace::global_mentions_any(union_member, names));

  annotations::ExternalGlobal labelled = plain;
  labelled.edit_rare().return_labels = annotations::OptionalTextList::Texts{std::nullopt, "the Target"};
  EXPECT_TRUE(workspace::global_mentions_any(labelled, names));

  const annotations::ExternalGlobal field = testing::field_member(
      "Other", {"Owner"}, "count",
      annotations::FieldValueKind(annotations::value_kind::FieldRef{{"Target", "count"}}));
  EXPECT_TRUE(workspace::global_mentions_any(field, names));

  EXPECT_FALSE(workspace::class_mentions_any(testing::declare_class("Widget", {"Base"}, {{"size", "number"}}), names));
  EXPECT_TRUE(
      workspace::class_mentions_any(testing::declare_class("Widget", {}, {{"owner", "table<string, Target>"}}), names));
}

}  // namespace
}  // namespace orvane::engine::pre_globals
