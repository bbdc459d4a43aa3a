// Flavor name, game-type, TOC suffix and interface-version tables.
#include "core/flavor.hpp"

#include <gtest/gtest.h>

#include "core/text_match.hpp"

namespace orvane::core {
namespace {

using Opt = std::optional<std::uint8_t>;

// Keeps a rejected text (nullopt) apart from a set with no bits (0), which a bare number could not
// do.
Opt bits(std::optional<FlavorSet> f) { return f ? Opt(f->bits()) : std::nullopt; }

TEST(Flavor, ParseConfigFlavor) {
  struct Case { std::string_view text; Opt want; };
  // The bits are 1 Retail, 2 Classic, 4 Classic Era and 8 Forever. Case and outer blanks are
  // ignored, but the inner underscore is required: "Classic_Era" gives 4, while "classic era" and
  // "classic-era" give nothing.
  const Case cases[] = {
      {" Retail ", 1}, {"MAINLINE", 1}, {"Classic_Era", 4}, {"classic", 2}, {"forever", 8},
      {"\xE3\x80\x80retail\xC2\xA0", 1},  // ideographic space and no-break space trim
      {"classic era", std::nullopt}, {"classic-era", std::nullopt}, {"era", std::nullopt},
      {"", std::nullopt}, {"r\xC3\xA9tail", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(bits(flavor::parse_config_flavor(c.text)), c.want) << c.text;
}

TEST(Flavor, DisplayNamesRoundTrip) {
  // 5 is 1 + 4, so the names come out in bit order, joined by a comma and one space.
  EXPECT_EQ(FlavorSet(5).display_names(), "Retail, Classic Era");
  EXPECT_EQ(FlavorSet(15).display_names(), "Retail, Classic, Classic Era, Forever");
  EXPECT_EQ(FlavorSet(0).display_names(), "");
  // Covers the 15 non-empty sets. The empty set is left out because its text "" does not parse
  // back, as the table below shows.
  for (std::uint8_t b = 1; b < 16; ++b) {
    EXPECT_EQ(bits(FlavorSet::parse_display_names(FlavorSet(b).display_names())), Opt(b));
  }
  struct Case { std::string_view text; Opt want; };
  // Names may come in any order, but the case and the ", " separator must match exactly. One bad
  // part rejects the whole text: "Classic, Era" fails on "Era" although "Classic" is a name.
  const Case cases[] = {
      {"Retail, Classic Era", 5}, {"Forever, Retail", 9},
      {"Retail,Classic", std::nullopt}, {"retail", std::nullopt},
      {"Retail, ", std::nullopt}, {"", std::nullopt}, {"Classic, Era", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(bits(FlavorSet::parse_display_names(c.text)), c.want) << c.text;
}

TEST(Flavor, GameTypeLists) {
  struct Case { std::string_view list; std::uint8_t allowed; std::uint8_t load; };
  // The two parsers can differ on one list: "vanilla,tbc" allows 4 + 2 = 6 but loads only 4, and
  // "standard" alone allows 1 but loads 0. Commas, spaces and tabs all separate names. Unknown
  // names are skipped, so a list of nothing else gives 0 and not an error.
  const Case cases[] = {
      {"standard", 1, 0},
      {"Mainline", 9, 9},
      {"classic", 6, 6},
      {"vanilla,tbc", 6, 4},
      {"tbc wrath cata mists", 2, 2},
      {"standard,plunderstorm\twowhack", 1, 1},
      {"forever", 8, 8},
      {"FOREVER, bogus", 8, 8},
      {"", 0, 0},
      {", ,", 0, 0},
      {"bogus", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(flavor::parse_allowed_game_types(c.list).bits(), c.allowed) << c.list;
    EXPECT_EQ(flavor::parse_load_game_types(c.list).bits(), c.load) << c.list;
  }
}

TEST(Flavor, GameTypeNames) {
  // The two names are one game type, compared without case but as whole words, so "forevers" does
  // not match.
  EXPECT_TRUE(flavor::game_types_equal("Forever", "CAMELOT"));
  EXPECT_TRUE(flavor::game_types_equal("camelot", "forever"));
  EXPECT_FALSE(flavor::game_types_equal("forever", "forevers"));
  // This lookup trims outer spaces, whereas family_game_types below does not and finds nothing for
  // " classic".
  EXPECT_EQ(bits(flavor::flavors_of_game_type(" Camelot ")), Opt(8));
  EXPECT_EQ(bits(flavor::flavors_of_game_type("nope")), std::nullopt);
  auto family = flavor::family_game_types("CLASSIC");
  ASSERT_TRUE(family);
  // An assertion that ends the test, because the next line indexes the fifth element.
  ASSERT_EQ(family->size(), 5u);
  EXPECT_EQ((*family)[4], "mists");
  EXPECT_FALSE(flavor::family_game_types(" classic"));
}

TEST(Flavor, CoveredFlavors) {
  std::vector<std::optional<std::string>> names{
      "Standard", std::nullopt, "plunderstorm", "WOWHACK", "Mainline", "Forever", "vanilla"};
  // "Forever" is left out as the same game type as "camelot"; the family is skipped.
  EXPECT_EQ(flavor::covered_flavors(names, "camelot").bits(), 5);
  // Now "vanilla" is the one left out, so "Forever" adds 8 to the 1 of the retail names. In the
  // call above, counting the family "Mainline" (9) would have turned 5 into 13.
  EXPECT_EQ(flavor::covered_flavors(names, "vanilla").bits(), 9);
  // The element type is a view here and an owning string above, so the function has to accept
  // both. Absent entries and family names add nothing.
  std::vector<std::optional<std::string_view>> none{std::nullopt, "classic"};
  EXPECT_EQ(flavor::covered_flavors(none, "x").bits(), 0);
}

TEST(Flavor, TocSuffix) {
  // Suffixes match by exact case and are not trimmed, unlike the game-type names.
  EXPECT_EQ(bits(flavor::flavors_of_toc_suffix("Cata")), Opt(2));
  EXPECT_EQ(bits(flavor::flavors_of_toc_suffix("Mainline")), Opt(9));
  EXPECT_EQ(bits(flavor::flavors_of_toc_suffix("cata")), std::nullopt);
  EXPECT_EQ(bits(flavor::flavors_of_toc_suffix("CATA")), std::nullopt);
  EXPECT_EQ(bits(flavor::flavors_of_toc_suffix(" Cata")), std::nullopt);
}

TEST(Flavor, InterfaceKey) {
  // A key is "Interface" in any case, alone or followed by a hyphen and a suffix. The suffix may
  // hold more hyphens but must not be empty, so "Interface-" is refused.
  for (auto key : {"Interface", "INTERFACE", "Interface-Classic", "interface-a-b"}) {
    EXPECT_TRUE(flavor::is_interface_key(key)) << key;
  }
  for (auto key : {"Interface-", "Interfaces", "X-Interface", "Interfac-e", ""}) {
    EXPECT_FALSE(flavor::is_interface_key(key)) << key;
  }
}

TEST(Flavor, InterfaceVersions) {
  struct Case { std::string_view value; std::uint8_t want; };
  // The ranges are tested at both edges: 10000 to 15999 gives 4, 16000 to 19999 gives 8, 20000 to
  // 59999 gives 2, and other numbers give 1. Only commas separate, so "110002 11503" is one
  // malformed value. Malformed or overflowing parts add no bits, and empty parts are skipped.
  const Case cases[] = {
      {"110002, 11503", 5}, {"+20504", 2}, {"17000", 8}, {"9999", 1}, {"60000", 1},
      {"10000", 4}, {"15999", 4}, {"16000", 8}, {"19999", 8}, {"20000", 2}, {"59999", 2},
      {"4294967295", 1}, {"-1", 0}, {"abc", 0}, {"1.15", 0}, {"4294967296", 0}, {"+", 0},
      {"-", 0}, {"110002 11503", 0}, {"", 0}, {",,11503,", 4}, {"0x10", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(flavor::flavors_of_interface_versions(c.value).bits(), c.want) << c.value;
}

TEST(TextMatch, U32Forms) {
  EXPECT_EQ(parse_u32_decimal("007"), 7u);
  EXPECT_EQ(parse_u32_decimal("+0"), 0u);
  // A value too large for 32 bits gives nothing and does not wrap. Leading zeros and a single plus
  // are accepted, but blanks are not trimmed here.
  EXPECT_EQ(parse_u32_decimal("99999999999999999999999"), std::nullopt);
  EXPECT_EQ(parse_u32_decimal(" 1"), std::nullopt);
  EXPECT_EQ(parse_u32_decimal("++1"), std::nullopt);
}

}  // namespace
}  // namespace orvane::core
