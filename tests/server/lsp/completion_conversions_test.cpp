// Completion items written for the client, and their data objects read back on resolve.
#include <gtest/gtest.h>

#include "server/lsp/handlers/completion_conversions.hpp"

namespace orvane::server::lsp {
namespace {

using engine::analysis::queries::CompletionData;
using engine::analysis::queries::CompletionItem;
using engine::analysis::queries::CompletionItemKind;
using engine::analysis::queries::CompletionItemTag;
using engine::analysis::queries::InsertTextFormat;
using nlohmann::json;

TEST(CompletionConversions, ItemWritesExactlyTheFieldsThatAreSet) {
  CompletionItem bare{.label = "end", .kind = CompletionItemKind::Keyword};
  // Whole objects are compared, so an unset field written as null would fail just like a wrong
  // value.
  EXPECT_EQ(completion_item_to_json(bare), (json{{"label", "end"}, {"kind", 14}}));

  CompletionItem full{.label = "Frame",
                      .kind = CompletionItemKind::Method,
                      .detail = "fun(self)",
                      .sort_text = "0Frame",
                      .filter_text = "\"Frame\"",
                      .insert_text = "Frame(${1:a})",
                      .insert_text_format = InsertTextFormat::Snippet,
                      .tags = std::vector{CompletionItemTag::Deprecated},
                      .data = CompletionData{.member = true, .offset = 7, .replace_start = 7}};
  // The numbers are those of the Language Server Protocol: kind 2 is a method, format 2 a snippet
  // and tag 1 marks a deprecated item. `scope` isn't set, so it is left out instead of being
  // written as false. The quotes in the filter text are part of the value.
  EXPECT_EQ(completion_item_to_json(full), (json{{"label", "Frame"},
                                                 {"kind", 2},
                                                 {"detail", "fun(self)"},
                                                 {"sortText", "0Frame"},
                                                 {"filterText", "\"Frame\""},
                                                 {"insertText", "Frame(${1:a})"},
                                                 {"insertTextFormat", 2},
                                                 {"tags", {1}},
                                                 {"data", {{"member", true}, {"offset", 7}, {"replace_start", 7}}}}));

  // String values: plain-text format, both replacement ends, no resolve keys.
  CompletionItem value{.label = "A",
                       .kind = CompletionItemKind::EnumMember,
                       .insert_text_format = InsertTextFormat::PlainText,
                       .data = CompletionData{.replace_start = 3, .replace_end = 9}};
  // Neither flag is set, so the data holds just the two replacement ends, without an `offset` key.
  EXPECT_EQ(completion_item_to_json(value),
            (json{{"label", "A"}, {"kind", 20}, {"insertTextFormat", 1},
                  {"data", {{"replace_start", 3}, {"replace_end", 9}}}}));
}

// The data comes back from the client, so any JSON may arrive. Reading must neither throw nor
// invent a position, whatever the types of the members.
TEST(CompletionConversions, DataReadsOffsetsAndFlagsStrictly) {
  struct Case {
    const char* data;
    std::optional<CompletionData> expected;
  };
  // 4294967296 is one more than 32 bits can hold, and cutting it down would give 0, a real
  // position; as `offset` it becomes 4294967295 instead. The same number as `replace_end` is
  // dropped, because a replacement end may be absent while an offset always reads as a number.
  // Unknown members such as `uri` are ignored. An empty object still gives data with offset 0,
  // whereas null, an array or a string gives none, so a caller can tell the two apart.
  const Case cases[] = {
      {R"({"scope": true, "offset": 12, "replace_start": 10, "uri": "file:///a.lua"})",
       CompletionData{.scope = true, .offset = 12, .replace_start = 10}},
      {R"({"member": true, "offset": 5, "replace_start": 5})", CompletionData{.member = true, .offset = 5, .replace_start = 5}},
      // Missing, negative, fractional and non-number offsets all read 0.
      {R"({"scope": true})", CompletionData{.scope = true, .offset = 0}},
      {R"({"scope": true, "offset": -4})", CompletionData{.scope = true, .offset = 0}},
      {R"({"scope": true, "offset": 3.5})", CompletionData{.scope = true, .offset = 0}},
      {R"({"scope": true, "offset": "12"})", CompletionData{.scope = true, .offset = 0}},
      {R"({"scope": true, "offset": null})", CompletionData{.scope = true, .offset = 0}},
      // Too large for a byte offset: clamped, never wrapped round to a real position.
      {R"({"member": true, "offset": 4294967296})", CompletionData{.member = true, .offset = 4294967295u}},
      {R"({"member": true, "offset": 18446744073709551615})", CompletionData{.member = true, .offset = 4294967295u}},
      {R"({"member": true, "offset": 4294967295})", CompletionData{.member = true, .offset = 4294967295u}},
      // Only JSON true marks a flag.
      {R"({"scope": 1, "member": "true", "offset": 2})", CompletionData{.offset = 2}},
      {R"({"scope": false, "member": false})", CompletionData{.offset = 0}},
      // Replacement offsets: integers in range only.
      {R"({"replace_start": 4, "replace_end": 9})", CompletionData{.offset = 0, .replace_start = 4, .replace_end = 9}},
      {R"({"replace_start": -1, "replace_end": 4294967296})", CompletionData{.offset = 0}},
      {R"({})", CompletionData{.offset = 0}},
      // Not an object: no data at all.
      {R"(null)", std::nullopt},
      {R"([1, 2])", std::nullopt},
      {R"("scope")", std::nullopt},
  };
  // The JSON source is printed on failure, as the cases have no names.
  for (const auto& c : cases) EXPECT_EQ(completion_data_from_json(json::parse(c.data)), c.expected) << c.data;
}

// Writer and reader must agree on the key names, which the other tests check only one side at a
// time.
TEST(CompletionConversions, DataRoundTripsThroughTheItem) {
  // A flag and an offset are both set on purpose. The string value item above writes no offset,
  // while the reader fills in 0 for a missing one, so data like that need not come back equal.
  const CompletionData data{.scope = true, .offset = 40, .replace_start = 38};
  const json written = completion_item_to_json(CompletionItem{.label = "x", .data = data});
  // at() throws when the item was written without data, so a lost object fails the test instead of
  // being read as null.
  EXPECT_EQ(completion_data_from_json(written.at("data")), data);
}

}  // namespace
}  // namespace orvane::server::lsp
