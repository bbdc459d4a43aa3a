// Content changes: edits, line and region summaries, and edits that must be refused.
#include "server/lsp/content_changes.hpp"

#include <gtest/gtest.h>

#include "platform/invariant.hpp"

namespace orvane::server::lsp {
namespace {

// Applies lists of edits to short texts and compares the new text, the changed-line summary and
// the changed byte region with values worked out by hand. Edits in a list run in order, and each
// one's positions refer to the text the previous edit left. `edit` builds a change with a range,
// and `apply` runs a list from an empty slot and a fresh region. The last tests read such lists
// from JSON, where one unreadable entry refuses the whole list.
ContentChange edit(std::uint32_t l0, std::uint32_t c0, std::uint32_t l1, std::uint32_t c1, std::string text) {
  return ContentChange{std::move(text), Range{{l0, c0}, {l1, c1}}};
}

// The slot stays empty here, so `text` is what gets edited; a filled slot would be used in its
// place. Without `lines` there is no earlier summary to continue from.
AppliedChanges apply(std::string_view text, std::vector<ContentChange> changes,
                     std::optional<ChangedLines> lines = std::nullopt, bool utf8 = false) {
  std::optional<std::string> slot;
  ChangedRegion region;
  return apply_content_changes(std::move(changes), slot, text, lines, region, utf8);
}

const std::string kTenLines = "line0\nline1\nline2\nline3\nline4\nline5\nline6\nline7\nline8\nline9\n";

TEST(ContentChanges, OneReplacementOnOneLine) {
  auto r = apply(kTenLines, {edit(3, 0, 3, 5, "x")});
  EXPECT_EQ(r.text.substr(18, 2), "x\n");
  // The three values are the first changed line, the last changed line and the net number of lines
  // added.
  EXPECT_EQ(r.lines, (ChangedLines{3, 3, 0}));
  EXPECT_EQ(r.region.state, ChangedRegion::kContiguous);
  EXPECT_EQ(r.region.start, 18u);
  EXPECT_EQ(r.region.old_end, 23u);
  EXPECT_EQ(r.region.old_end + r.region.growth, 19u);  // growth is 1 - 5, wrapping
}

TEST(ContentChanges, LineSummaries) {
  // An edit ending at the start of a line does not touch that line.
  EXPECT_EQ(apply(kTenLines, {edit(2, 1, 5, 0, "")}).lines.max_line, 4u);
  // Inserting two lines and deleting one.
  EXPECT_EQ(apply(kTenLines, {edit(1, 0, 2, 0, "a\nb\n")}).lines.line_delta, 1);
  // The summary continues from the document's.
  auto r = apply(kTenLines, {edit(6, 0, 6, 1, "q")}, ChangedLines{2, 4, 3});
  // The first line stays 2, the last grows from 4 to 6, and the delta stays 3 because this edit
  // adds no line.
  EXPECT_EQ(r.lines, (ChangedLines{2, 6, 3}));
}

TEST(ContentChanges, RegionsMergeWhileContiguous) {
  // The second edit lands inside the text the first inserted.
  auto r = apply("abcdefgh", {edit(0, 2, 0, 4, "XYZW"), edit(0, 3, 0, 5, "")});
  // The first edit gives "abXYZWefgh", then bytes 3 to 5, "YZ", are removed. Growth is +2 and then
  // -2, so old bytes 2 to 4 still map to new bytes 2 to 4.
  EXPECT_EQ(r.text, "abXWefgh");
  EXPECT_EQ(r.region.state, ChangedRegion::kContiguous);
  EXPECT_EQ(r.region.start, 2u);
  EXPECT_EQ(r.region.old_end, 4u);
  EXPECT_EQ(r.region.old_end + r.region.growth, 4u);

  // An edit beyond the region's end extends the old end.
  auto r2 = apply("abcdefgh", {edit(0, 2, 0, 3, "Q"), edit(0, 3, 0, 6, "")});
  // After the first edit the text is "abQdefgh", and the second removes "def". The old end moves
  // from 3 to 6 and growth is 0 - 3, so the new end is 3.
  EXPECT_EQ(r2.text, "abQgh");
  EXPECT_EQ(r2.region.old_end, 6u);
  EXPECT_EQ(r2.region.old_end + r2.region.growth, 3u);

  // Untouched lines lie between the two edits, so one contiguous region can't describe them. The
  // state falls back to the whole text, while the start still drops to the smaller offset, 6.
  auto far = apply(kTenLines, {edit(8, 0, 8, 1, "x"), edit(1, 0, 1, 1, "y")});
  EXPECT_EQ(far.region.state, ChangedRegion::kWholeText);
  EXPECT_EQ(far.region.start, 6u);
}

TEST(ContentChanges, WholeTextChanges) {
  auto r = apply("old", {ContentChange{"new\ntext", std::nullopt}, edit(1, 0, 1, 4, "T")});
  EXPECT_EQ(r.text, "new\nT");
  EXPECT_EQ(r.lines, (ChangedLines{0, UINT32_MAX, 0}));
  EXPECT_EQ(r.region.state, ChangedRegion::kWholeText);
  EXPECT_EQ(r.region.start, 0u);
}

// With no edits the slot's string still wins over the `text` argument. The region is handed to the
// result and the caller's copy is reset, so the same change isn't counted twice.
TEST(ContentChanges, EmptyListKeepsTextAndSummariesAndTakesTheSlot) {
  std::optional<std::string> slot = "from slot";
  ChangedRegion region{ChangedRegion::kContiguous, 1, 2, 3};
  auto r = apply_content_changes({}, slot, "doc", ChangedLines{1, 2, 3}, region, false);
  EXPECT_EQ(r.text, "from slot");
  EXPECT_FALSE(slot.has_value());
  EXPECT_EQ(r.lines, (ChangedLines{1, 2, 3}));
  EXPECT_EQ(r.region, (ChangedRegion{ChangedRegion::kContiguous, 1, 2, 3}));
  EXPECT_EQ(region.state, ChangedRegion::kNothing);
}

// In `e_acute` the accented letter fills bytes 1 and 2, so UTF-8 character 2 falls inside it. Such
// an edit would split the letter, and it throws instead of being rounded to a boundary.
TEST(ContentChanges, RefusedEdits) {
  const std::string e_acute = "a\xC3\xA9z";  // é is two bytes, one UTF-16 unit
  struct Case {
    const char* name;
    std::string text;
    ContentChange change;
    bool utf8;
  } cases[] = {
      {"end before start", kTenLines, edit(4, 0, 2, 0, ""), false},
      {"utf-8 start inside a character", e_acute, edit(0, 2, 0, 3, "x"), true},
      {"utf-8 end inside a character", e_acute, edit(0, 0, 0, 2, "x"), true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<std::string> slot;
    ChangedRegion region;
    EXPECT_THROW(apply_content_changes({c.change}, slot, c.text, std::nullopt, region, c.utf8),
                 platform::InvariantError);
  }
  // The same edits in UTF-16 units land on boundaries.
  EXPECT_EQ(apply(e_acute, {edit(0, 1, 0, 2, "e")}).text, "aez");
}

TEST(ContentChanges, PositionsPastTheEndClamp) {
  EXPECT_EQ(apply("ab\ncd", {edit(0, 99, 9, 0, "!")}).text, "ab!");
}

TEST(ContentChanges, ReadsChangesFromJson) {
  // A whole number written as 3.0 is accepted as a position, and `rangeLength` is ignored even
  // when it has the wrong type.
  auto changes = content_changes_from_json(nlohmann::json::parse(R"([
    {"text": "all"},
    {"range": {"start": {"line": 1, "character": 2}, "end": {"line": 1, "character": 3.0}}, "rangeLength": "?",
     "text": "x"}
  ])"));
  ASSERT_TRUE(changes);
  ASSERT_EQ(changes->size(), 2u);
  EXPECT_FALSE((*changes)[0].range);  // no "range" key: the whole text
  EXPECT_EQ((*changes)[1].range, (Range{{1, 2}, {1, 3}}));
  auto none = content_changes_from_json(nlohmann::json::array());
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(ContentChanges, ChangesThatDoNotReadRefuseTheWholeList) {
  // Each follows a good change, which must not be kept either.
  const char* bad[] = {
      R"({"range": null, "text": "x"})",
      R"({"range": {"start": {"line": 0, "character": 1}}, "text": "x"})",
      R"({"range": {"start": {"line": 0, "character": 1}, "end": {"line": 0, "character": "2"}}, "text": "x"})",
      R"({"range": {"start": {"line": -1, "character": 0}, "end": {"line": 0, "character": 0}}, "text": "x"})",
      R"({"range": {"start": {"line": 0, "character": 0.5}, "end": {"line": 0, "character": 1}}, "text": "x"})",
      R"({"range": {"start": {"line": 0}, "end": {"line": 0, "character": 1}}, "text": "x"})",
      R"({"range": {"start": {"line": 4294967296, "character": 0}, "end": {"line": 0, "character": 1}}, "text": "x"})",
      R"({"range": [0, 0, 0, 1], "text": "x"})",
      // The end before the start: on an earlier line, or earlier on the same line.
      R"({"range": {"start": {"line": 1, "character": 0}, "end": {"line": 0, "character": 3}}, "text": "x"})",
      R"({"range": {"start": {"line": 2, "character": 5}, "end": {"line": 2, "character": 4}}, "text": "x"})",
      R"({"range": {"start": {"line": 0, "character": 0}, "end": {"line": 0, "character": 1}}})",
      R"({"text": 5})",
      R"("x")",
      R"(7)",
  };
  for (const char* change : bad) {
    SCOPED_TRACE(change);
    const std::string list = std::string(R"([{"text": "good"}, )") + change + "]";
    EXPECT_EQ(content_changes_from_json(nlohmann::json::parse(list)), std::nullopt);
  }
  // A value that isn't an array is refused, unlike an empty array, which reads as an empty list.
  EXPECT_EQ(content_changes_from_json(nullptr), std::nullopt);
  EXPECT_EQ(content_changes_from_json(nlohmann::json::object()), std::nullopt);
}

}  // namespace
}  // namespace orvane::server::lsp
