// The restricted field names: the filter's answers when its bits are crowded, and the access
// rule on private fields of the shared store, which the file's own tables do not hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/diagnostics/access_modifier.hpp"
#include "engine/diagnostics/restricted_field_names.hpp"

namespace orvane::engine::diagnostics {
namespace {

// With thousands of names nearly every filter bit is set: the answers must come from the
// names themselves, for near misses too.
TEST(FieldNameFilter, AnswersByTheNamesWhenTheBitsAreCrowded) {
  FieldNameFilter filter;
  EXPECT_TRUE(filter.empty());
  EXPECT_FALSE(filter.contains("frame"));
  for (int i = 0; i < 6000; i += 2) filter.add("f" + std::to_string(i));
  filter.add("");
  filter.add("f0");
  filter.seal();
  EXPECT_FALSE(filter.empty());
  for (int i = 0; i < 6000; ++i) {
    const std::string name = "f" + std::to_string(i);
    EXPECT_EQ(filter.contains(name), i % 2 == 0) << name;
  }
  EXPECT_TRUE(filter.contains(""));
  EXPECT_FALSE(filter.contains("f"));
  EXPECT_FALSE(filter.contains("f00"));
}

// A store class with one private field; its other field is public.
analysis::StoreRef widget_store(std::uint8_t frame_visibility) {
  analysis::testing::TestStoreBuilder builder;
  analysis::TableInfo widget;
  analysis::FieldInfo frame;
  frame.visibility = frame_visibility;
  frame.ty = core::ValueType::string();
  widget.fields.insert_or_assign("frame", std::move(frame));
  analysis::FieldInfo label;
  label.ty = core::ValueType::string();
  widget.fields.insert_or_assign("label", std::move(label));
  builder.class_table("Widget", std::move(widget));
  return builder.build();
}

std::vector<std::string> access_lines(const std::string& source, const analysis::StoreRef& store) {
  testing::HarnessOptions options;
  options.store = store;
  return testing::run_rule(rule_access_modifier(), testing::analyse_fixture(source, options));
}

// The store's names are listed once per store: a second store, alive beside the first, gets
// its own list.
TEST(RestrictedFieldNames, StoreFieldsAreJudgedPerStore) {
  const std::string reads = "---@type Widget\nlocal w\nlocal a = w.label\nlocal b = w.frame\n";
  const analysis::StoreRef restricted = widget_store(analysis::VISIBILITY_PRIVATE);
  const analysis::StoreRef open = widget_store(analysis::VISIBILITY_PUBLIC);
  const std::vector<std::string> finding = {"4:13-4:18: [access-private] 'frame' is private and cannot be accessed here"};
  EXPECT_EQ(access_lines(reads, restricted), finding);
  EXPECT_EQ(access_lines(reads, open), std::vector<std::string>{});
  EXPECT_EQ(access_lines(reads, restricted), finding);
}

}  // namespace
}  // namespace orvane::engine::diagnostics
