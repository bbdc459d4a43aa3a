// Wiki type texts as annotation types, and types guessed from value names.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stub_gen/wiki/wiki_type_names.hpp"

namespace orvane::stub_gen {
namespace {

// Checks two pure text functions with tables of input and expected output. normalize_wiki_type
// trims the text, treats each part of a union by itself and maps wiki spellings to annotation
// types; blank text becomes any. guess_type_from_param_name looks at the beginnings, endings and
// inner words of a name and returns nothing when no rule fits.
TEST(WikiTypeNames, NormalizeWikiType) {
  // An array suffix stays with its own part, as in "Number|String[]". Blank text as a whole is
  // any, but the empty part in "a||b" is kept as it is.
  const std::vector<std::pair<std::string_view, std::string_view>> cases{
      {"", "any"},
      {"  \t ", "any"},
      {"  Boolean  ", "boolean"},
      {"Enum.ItemQuality[]", "Enum.ItemQuality[]"},
      {"Enum.", "Enum."},
      {"Number[]", "number[]"},
      {"Number|String[]", "number|string[]"},
      {"[]", "[]"},
      {"number | nil", "number|nil"},
      {"UnitId", "UnitToken"},
      {"Frame", "Frame"},
      {"string?", "string?"},
      {"unknown|WOWGUID", "any|string"},
      {"a||b", "a||b"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(normalize_wiki_type(text), expected) << "'" << text << "'";
}

TEST(WikiTypeNames, GuessTypeFromParamName) {
  // The order of the rules matters: hasNameCount is boolean despite Name and Count, and fileID is
  // a number despite file. Matching is by letters and not by words, so "island" counts as an "is"
  // name and "context" as a "text" name.
  const std::vector<std::pair<std::string_view, std::optional<std::string_view>>> cases{
      {"isShown", "boolean"},     {"IsShown", "boolean"},  {"island", "boolean"},     {"itemLink", "string"},
      {"iconTexture", "string"},  {"spellID", "number"},   {"maxCount", "number"},    {"numLines", std::nullopt},
      {"fileID", "number"},       {"unitFile", "string"},  {"id", "number"},          {"x", std::nullopt},
      {"frame", std::nullopt},    {"context", "string"},   {"", std::nullopt},        {"\u00C9", std::nullopt},
      {"hasNameCount", "boolean"},
  };
  // An expected nullopt matches just a missing guess, so a wrong guess for such a name fails too.
  for (const auto& [name, expected] : cases) EXPECT_EQ(guess_type_from_param_name(name), expected) << name;
}

}  // namespace
}  // namespace orvane::stub_gen
