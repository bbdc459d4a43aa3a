// The pattern wrapper: `\s` with the vertical tab, groups that took no part, the empty-match step.
#include "platform/regex.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace orvane::platform {
namespace {

// Exercises Regex through find, find_all and compile: how it reads space classes, reports groups,
// steps through a text and rejects bad patterns. This helper reduces the matches of find_all to
// their texts, so that a test can compare a whole sequence at once.
std::vector<std::string> all_texts(const Regex& regex, std::string_view text) {
  std::vector<std::string> out;
  for (const RegexMatch& match : regex.find_all(text)) out.emplace_back(match.text);
  return out;
}

TEST(Regex, SpaceClassesIncludeTheVerticalTabInAndOutOfBrackets) {
  struct Case {
    const char* pattern;
    std::string text;
    bool matches;
  };
  // The awkward rows test how the pattern is read. In \\s the backslash is itself escaped, so it
  // matches a backslash and an s; a ] that comes first in brackets is a literal, and the one
  // ending [:alpha:] does not close the outer class, so \s still counts as inside.
  const Case cases[] = {
      {R"(^a\sb$)", "a\vb", true},   {R"(^a\sb$)", "a\fb", true},      {R"(^a[\s,]b$)", "a\vb", true},
      {R"(^a[\s,]b$)", "a,b", true}, {R"(^a\Sb$)", "a\vb", false},     {R"(^a\Sb$)", "axb", true},
      {R"(^a[^\s]b$)", "a\vb", false}, {R"(^a[\S]b$)", "a b", false}, {R"(^\\s$)", "\\s", true},
      {R"(^[]\s]+$)", "]\v]", true}, {R"(^[[:alpha:]\s]+$)", "a\vb", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Regex(c.pattern).find(c.text).has_value(), c.matches) << c.pattern;
  }
}

TEST(Regex, LeftmostMatchGivesGroupsThatTookNoPartNoText) {
  const Regex regex(R"((a)|(b)(c)?)");
  std::optional<RegexMatch> match = regex.find("xxb");
  ASSERT_TRUE(match);
  EXPECT_EQ(match->text, "b");
  EXPECT_EQ(match->offset, 2u);
  EXPECT_EQ(match->group(1), std::nullopt);
  EXPECT_EQ(match->group(2), "b");
  EXPECT_EQ(match->group(3), std::nullopt);
  // The pattern has three groups; asking for a fourth gives none instead of an error.
  EXPECT_EQ(match->group(4), std::nullopt);
  // An empty group that took part has an empty text, not none.
  EXPECT_EQ(Regex("a(x*)b").find("ab")->group(1), "");
  EXPECT_FALSE(regex.find("zzz"));
}

TEST(Regex, AllMatchesStepPastEmptyMatchesByOneCharacter) {
  // In "axxb" the matches are empty at 0, "xx" from 1 to 3, empty at 3 before the b, and empty at
  // 4, the end.
  EXPECT_EQ(all_texts(Regex("x*"), "axxb"), (std::vector<std::string>{"", "xx", "", ""}));
  // The step after an empty match is one UTF-8 character, never half of one.
  const std::vector<RegexMatch> empty = Regex("").find_all("\xC3\xA9z");
  // The first character takes bytes 0 and 1, so the empty matches lie at 0, 2 and 3.
  ASSERT_EQ(empty.size(), 3u);
  EXPECT_EQ(empty[1].offset, 2u);
  EXPECT_EQ(all_texts(Regex("(?m)^(\\w+)"), "one\ntwo\n  three\nfour"),
            (std::vector<std::string>{"one", "two", "four"}));
  EXPECT_TRUE(Regex("a").find_all("").empty());
}

TEST(Regex, LazyQuantifiersAndLeftmostFirstAlternation) {
  EXPECT_EQ(Regex("<(.+?)>").find("<a><b>")->group(1), "a");
  // The first alternative that fits wins, even where a later one would match more.
  EXPECT_EQ(Regex("a|ab").find("ab")->text, "a");
  EXPECT_EQ(Regex("(?s)a.b").find("a\nb")->text, "a\nb");
  EXPECT_FALSE(Regex("a.b").find("a\nb"));
}

TEST(Regex, BadPatternIsAFailureOrABrokenInvariant) {
  EXPECT_FALSE(Regex::compile("(unclosed").ok());
  EXPECT_TRUE(Regex::compile("(closed)").ok());
  EXPECT_THROW(Regex("(unclosed"), InvariantError);
}

TEST(Regex, OneCompiledPatternServesManyThreads) {
  const Regex regex(R"((\w+)\s*=)");
  std::string text;
  for (int i = 0; i < 200; ++i) text += "name" + std::to_string(i) + " =\v1\n";
  std::vector<std::size_t> counts(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < counts.size(); ++t) {
    // Each thread writes its own slot of counts, which has its full size before the first thread
    // starts, so no lock is needed.
    threads.emplace_back([&, t] { counts[t] = regex.find_all(text).size(); });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t count : counts) EXPECT_EQ(count, 200u);
}

}  // namespace
}  // namespace orvane::platform
