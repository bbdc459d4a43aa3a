// OptionalTextList reads as the vector it was given, whichever form it holds, and copies and
// changes never show through another list.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/annotations/optional_text_list.hpp"

namespace orvane::engine::annotations {
namespace {

using OptionalTexts = std::vector<std::optional<std::string>>;

OptionalTexts blanks(std::size_t n) { return OptionalTexts(n); }

TEST(OptionalTextList, ReadsAsTheGivenListInEitherForm) {
  OptionalTexts long_with_text = blanks(40);
  long_with_text[39] = "last";
  const std::pair<const char*, OptionalTexts> cases[] = {
      {"empty", {}},
      {"one blank", blanks(1)},
      {"blanks", blanks(3)},
      {"longest blank run", blanks(OptionalTextList::kMaxBlankRun)},
      {"blank run past the shared ones", blanks(OptionalTextList::kMaxBlankRun + 1)},
      {"one text", {"label"}},
      {"empty text is not blank", {std::string()}},
      {"text after blanks", {std::nullopt, std::nullopt, "d"}},
      {"long with a text", long_with_text},
  };
  for (const auto& [name, texts] : cases) {
    SCOPED_TRACE(name);
    const OptionalTextList list(texts);
    EXPECT_EQ(list.vector(), texts);
    EXPECT_EQ(list, texts);
    EXPECT_EQ(list.size(), texts.size());
    EXPECT_EQ(list.empty(), texts.empty());
    EXPECT_EQ(OptionalTexts(list.begin(), list.end()), texts);
    EXPECT_EQ(list, OptionalTextList(texts));
    if (!texts.empty()) {
      EXPECT_EQ(list.front(), texts.front());
      EXPECT_EQ(list.back(), texts.back());
      EXPECT_EQ(list[texts.size() - 1], texts.back());
    }

    const OptionalTextList copy = list;
    EXPECT_EQ(copy, texts);
    OptionalTextList moved_from = list;
    const OptionalTextList moved = std::move(moved_from);
    EXPECT_EQ(moved, texts);
    EXPECT_TRUE(moved_from.empty());  // NOLINT: the moved-from state is specified
  }
}

TEST(OptionalTextList, ListsOfBlanksDifferByLengthAndTexts) {
  // Equal lengths of blanks compare equal; a different length or a text does not.
  EXPECT_EQ(OptionalTextList(blanks(2)), OptionalTextList(blanks(2)));
  EXPECT_NE(OptionalTextList(blanks(2)), OptionalTextList(blanks(1)));
  EXPECT_NE(OptionalTextList(blanks(1)), OptionalTextList());
  EXPECT_NE(OptionalTextList(blanks(1)), OptionalTextList({std::string()}));
  // A short run of blanks reads through the shared list: no block of its own.
  EXPECT_EQ(OptionalTextList(blanks(2)).data(), OptionalTextList(blanks(2)).data());
}

TEST(OptionalTextList, BlanksOfAGivenCountMatchTheListOfThem) {
  // Around the longest shared run: below it the list reads through the shared one, past it
  // the list holds its own.
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}, OptionalTextList::kMaxBlankRun,
                              OptionalTextList::kMaxBlankRun + 1, std::size_t{40}}) {
    SCOPED_TRACE(n);
    const OptionalTextList made = OptionalTextList::blanks_of(n);
    EXPECT_EQ(made, blanks(n));
    EXPECT_EQ(made, OptionalTextList(blanks(n)));
    EXPECT_EQ(made.empty(), n == 0);
    const OptionalTextList copy = made;
    EXPECT_EQ(copy, blanks(n));
  }
  EXPECT_EQ(OptionalTextList::blanks_of(2).data(), OptionalTextList(blanks(2)).data());
}

TEST(OptionalTextList, ChangesMoveBetweenFormsAndStayInTheirOwnList) {
  OptionalTextList list = {std::nullopt};
  const OptionalTextList before = list;
  list.push_back("text");
  EXPECT_EQ(list, (OptionalTexts{std::nullopt, "text"}));
  EXPECT_EQ(before, blanks(1));

  const OptionalTextList with_text = list;
  list = blanks(3);
  EXPECT_EQ(list, blanks(3));
  EXPECT_EQ(with_text, (OptionalTexts{std::nullopt, "text"}));

  list.push_back(std::nullopt);
  EXPECT_EQ(list, blanks(4));
  list = with_text;
  EXPECT_EQ(list, with_text);
  list = list;  // NOLINT: self-assignment keeps the list
  EXPECT_EQ(list, with_text);
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(with_text.size(), 2u);
}

}  // namespace
}  // namespace orvane::engine::annotations
