// Item conventions: the deprecation tag (deprecated function values only) and the stable sort.
#include "engine/analysis/queries/completion/item_conventions.hpp"

#include <gtest/gtest.h>

#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::queries {
namespace {

// Checks two helpers shared by completion items: deprecated_tags, which looks at a value type, and
// sort_by_sort_text, which reorders a finished list in place. The tag tests need a context holding
// real function records, because the flag sits on the Function and the type carries just its
// index.
TEST(ItemConventions, DeprecatedTagOnlyOnDeprecatedFunctionValues) {
  testing::ContextBuilder b;
  Function plain;
  const FunctionIndex plain_id = b.function(plain);
  Function old;
  old.deprecated = true;
  const FunctionIndex old_id = b.function(old);
  const std::optional<std::vector<CompletionItemTag>> deprecated = std::vector{CompletionItemTag::Deprecated};
  const core::ValueType old_fn = core::ValueType::function(old_id);
  const core::ValueType plain_fn = core::ValueType::function(plain_id);
  // A function type without an index points at no record, so there is no deprecated flag to read.
  const core::ValueType any_fn = core::ValueType::function();
  const core::ValueType number = core::ValueType::number();
  EXPECT_EQ(deprecated_tags(b.ctx(), &old_fn), deprecated);
  // The result has to be unset rather than an empty list, since item_line prints "deprecated" for
  // tags that are merely present.
  EXPECT_EQ(deprecated_tags(b.ctx(), &plain_fn), std::nullopt);
  EXPECT_EQ(deprecated_tags(b.ctx(), &any_fn), std::nullopt);
  EXPECT_EQ(deprecated_tags(b.ctx(), &number), std::nullopt);
  EXPECT_EQ(deprecated_tags(b.ctx(), nullptr), std::nullopt);
}

// Items without sort text come first, in input order. The rest compare bytewise, so "0B" precedes
// "0a", and "b" stays ahead of "b2" because both have the key "0b". An unstable sort could swap
// such pairs.
TEST(ItemConventions, StableSortBySortText) {
  std::vector<CompletionItem> items = {
      {.label = "b", .sort_text = "0b"}, {.label = "none"},         {.label = "B", .sort_text = "0B"},
      {.label = "ab", .sort_text = "0ab"}, {.label = "a", .sort_text = "0a"}, {.label = "b2", .sort_text = "0b"},
      {.label = "_x", .sort_text = "1_x"}, {.label = "none2"},
  };
  sort_by_sort_text(items);
  std::vector<std::string> labels;
  for (const CompletionItem& item : items) labels.push_back(item.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"none", "none2", "B", "a", "ab", "b", "b2", "_x"}));
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
