// Text steps: "more uses" notes, `@return` lines, table listings, literal types,
// completion items, field path accesses.
#include <gtest/gtest.h>

#include "engine/analysis/ir/text_transforms.hpp"

namespace orvane::engine::analysis::ir {
namespace {

// Feeds each text step a small literal input and compares the full output, including order,
// punctuation and entries that must vanish. The tests share no state. This record stands for any
// finding type with a message, and its extra number shows that the other members survive the
// rewriting.
struct Finding {
  std::string message;
  int id = 0;
};

TEST(AppendMoreUsesSuffix, DropsFoldedFindingsAndCountsTheRest) {
  std::vector<Finding> findings{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}};
  // Flags and counts are matched to findings by their place in the input, not in the output: "c"
  // is third, so it takes the count 1 although it comes out second.
  const bool merged[] = {false, true, false, false, false};
  // A folded finding is dropped even with further uses of its own.
  const std::uint32_t uses[] = {2, 5, 1, 0, 12};
  auto out = append_more_uses_suffix(std::move(findings), merged, uses);
  ASSERT_EQ(out.size(), 4u);
  // The three wordings are covered here: 2 gives "uses", 1 gives "use" and 0 adds nothing.
  EXPECT_EQ(out[0].message, "a (and 2 more uses below)");
  EXPECT_EQ(out[1].message, "c (and 1 more use below)");
  EXPECT_EQ(out[2].message, "d");
  EXPECT_EQ(out[3].message, "e (and 12 more uses below)");
  EXPECT_EQ(out[3].id, 5);
}

TEST(AppendMoreUsesSuffix, ShortTablesAreABrokenInvariant) {
  std::vector<Finding> findings{{"a"}, {"b"}};
  // Only the flags are one short; there are enough counts, so the flags alone must cause the
  // throw.
  const bool merged[] = {false};
  const std::uint32_t uses[] = {0, 0};
  EXPECT_THROW(append_more_uses_suffix(std::move(findings), merged, uses), platform::InvariantError);
}

TEST(ReturnTagLinePositions, OnlyTagsFollowedByABlank) {
  struct Line {
    std::string text;
    std::uint32_t start;
    std::uint32_t end;
  };
  // A space or a tab after the tag counts, and so does a space before it. The longer `@returns`, a
  // tag at the end of the line and a no-break space (bytes C2 A0) do not.
  std::vector<Line> lines{{"---@return string", 0, 10},    {"---@returns string", 11, 20},
                          {"---@return\tnumber", 21, 30},  {"--- @return boolean", 31, 40},
                          {"---@return", 41, 50},          {"--- @return", 51, 60},
                          {"---@param x number", 61, 70},  {"---@return\xC2\xA0x", 71, 80}};
  using P = std::pair<std::uint32_t, std::uint32_t>;
  EXPECT_EQ(return_tag_line_positions(std::move(lines)), (std::vector<P>{{0, 10}, {21, 30}, {31, 40}}));
}

TEST(TableEntryLines, CommaOnAllButTheLastAndDocumentationAfterIt) {
  std::vector<TableEntry> three{{"a = 1", std::nullopt}, {"b = 2", "the b"}, {"c = 3", "the c"}};
  // The last argument is the index of the last entry, not a count: three entries from 0 end at 2.
  EXPECT_EQ(table_entry_lines(std::move(three), 0, 2),
            (std::vector<std::string>{"a = 1,", "b = 2, -- the b", "c = 3 -- the c"}));
  std::vector<TableEntry> one{{"x", std::nullopt}};
  EXPECT_EQ(table_entry_lines(std::move(one), 0, 0), (std::vector<std::string>{"x"}));
  // The running index starts at the first entry's index.
  std::vector<TableEntry> tail{{"y", std::nullopt}, {"z", std::nullopt}};
  // "y" has index 4 and gets a comma, while "z" has index 5, the last, and gets none.
  EXPECT_EQ(table_entry_lines(std::move(tail), 4, 5), (std::vector<std::string>{"y,", "z"}));
}

TEST(StringLiteralTypes, EachTextItsOwnLiteral) {
  auto types = string_literal_types({"OnLoad", ""});
  ASSERT_EQ(types.size(), 2u);
  EXPECT_EQ(types[0], core::ValueType::string_literal("OnLoad"));
  EXPECT_EQ(types[1], core::ValueType::string_literal(""));
}

TEST(FieldCompletionItems, LabelDetailAndVariableKind) {
  auto items = field_completion_items({{"health", "number"}, {"name", "string?"}});
  EXPECT_EQ(items, (std::vector<FieldCompletionItem>{{"health", "number", 6}, {"name", "string?", 6}}));
}

TEST(FieldPathAccessRecords, OneRecordPerPairWithTheSharedContext) {
  // The repeated "a" is not merged, and a missing number stays missing.
  auto records = field_path_access_records<std::string>({{"a", std::nullopt}, {"a", 2}, {"b", 1}}, "ctx");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].name, "a");
  EXPECT_EQ(records[1].number, 2u);
  EXPECT_EQ(records[0].number, std::nullopt);
  EXPECT_EQ(records[2].context, "ctx");
  EXPECT_EQ(records[2].flags, 1u);
}

}  // namespace
}  // namespace orvane::engine::analysis::ir
