// Secret-value tag readers, contract lines and the condition and restriction tables.
#include "core/secrets.hpp"

#include <gtest/gtest.h>

#include <random>

#include "core/flavor.hpp"

namespace orvane::core {
namespace {

using Strings = std::vector<std::string>;

// The first word picks the policy and must match in full and in case, so "Tainted" and "tainted-x"
// fail. The words after it become the parameters.
TEST(SecretArgs, ParseAndText) {
  auto a = SecretArgs::parse("none");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->policy, SecretArgPolicy::NotAllowed);
  EXPECT_TRUE(a->params.empty());
  // The ideographic space U+3000 between i and j separates words just as an ASCII space does, so
  // this reads as two parameters rather than one.
  auto b = SecretArgs::parse("  untainted i\u3000j ");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->policy, SecretArgPolicy::AllowedWhenUntainted);
  EXPECT_EQ(b->params, (Strings{"i", "j"}));
  EXPECT_EQ(b->to_text(), "untainted i j");
  // to_text writes single ASCII spaces whatever the input held, and reading that text back must
  // give an equal value.
  EXPECT_EQ(SecretArgs::parse(b->to_text()), b);
  EXPECT_EQ(SecretArgs::parse("tainted")->to_text(), "tainted");
  for (auto bad : {"Tainted", "tainted-x", "", "   "}) EXPECT_FALSE(SecretArgs::parse(bad)) << bad;
}

// The text is cut at the first "==", so "A ==x==y" gives the value "x==y". The head keeps its
// trailing space while the value is trimmed. The value must be one word: a missing one fails, and
// so does one broken by a space or by the no-break space C2 A0.
TEST(SecretSplitHead, Forms) {
  struct Case { std::string_view text; bool valid; std::string_view head; std::optional<std::string_view> value; };
  const Case cases[] = {
      {"A unit", true, "A unit", std::nullopt},
      {"A unit == false", true, "A unit ", "false"},
      {"A ==x==y", true, "A ", "x==y"},
      {"A ==", false, {}, {}},
      {"A == x y", false, {}, {}},
      {"A == x\xC2\xA0y", false, {}, {}},
  };
  for (const auto& c : cases) {
    auto r = secrets::split_head(c.text);
    // A failed split holds the variant's other alternative, so get_if gives null and the rejected
    // rows stop before head and value are read.
    const auto* h = std::get_if<secrets::HeadSplit>(&r);
    ASSERT_EQ(h != nullptr, c.valid) << c.text;
    if (!h) continue;
    EXPECT_EQ(h->head, c.head);
    EXPECT_EQ(h->value, c.value);
  }
}

// The first "=" parts the name from a comma list, so "u=a=b" binds u to the single item "a=b".
// Without "=" the whole word is both name and list, which is why "a,b" is named "a,b". Empty items
// are dropped, but a word left with no name or no items is rejected.
TEST(SecretArgBinding, Parse) {
  struct Case { std::string_view word; std::optional<SecretArgBinding> want; };
  const Case cases[] = {
      {"unit", SecretArgBinding{"unit", {"unit"}}},
      {"u=a,b", SecretArgBinding{"u", {"a", "b"}}},
      {"a,b", SecretArgBinding{"a,b", {"a", "b"}}},
      {"u=a,,b,", SecretArgBinding{"u", {"a", "b"}}},
      {"u=a=b", SecretArgBinding{"u", {"a=b"}}},
      {"u=", std::nullopt}, {"=a", std::nullopt}, {"u=,", std::nullopt}, {"", std::nullopt}, {",", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SecretArgBinding::parse(c.word), c.want) << c.word;
}

TEST(SecretClears, Parse) {
  auto all = SecretClears::parse("*");
  ASSERT_TRUE(all);
  EXPECT_TRUE(all->all);
  EXPECT_TRUE(all->predicates.empty());
  auto all_eq = SecretClears::parse("* == true");
  ASSERT_TRUE(all_eq);
  EXPECT_TRUE(all_eq->all);
  EXPECT_EQ(all_eq->equals, "true");
  // The first word is the predicate list, with its empty item dropped; the words after it are
  // bindings in the form SecretArgBinding reads; the "==" tail is taken off as the compared value.
  // A bare "unit" is thus binding 0 and "u=x,y" binding 1.
  auto list = SecretClears::parse("A,,B unit u=x,y == 1");
  ASSERT_TRUE(list);
  EXPECT_FALSE(list->all);
  EXPECT_EQ(list->predicates, (Strings{"A", "B"}));
  ASSERT_EQ(list->bindings.size(), 2u);
  EXPECT_EQ(list->bindings[1], (SecretArgBinding{"u", {"x", "y"}}));
  EXPECT_EQ(list->equals, "1");
  // "*" takes no bindings, a list needs at least one predicate, and one malformed binding such as
  // "u=" rejects the whole line instead of being skipped.
  for (auto bad : {"* unit", ",", "", "A u=", "A == ", "== x"}) EXPECT_FALSE(SecretClears::parse(bad)) << bad;
}

TEST(SecretRestrictionGuard, Parse) {
  EXPECT_EQ(SecretRestrictionGuard::parse("Combat"), (SecretRestrictionGuard{"Combat", std::nullopt}));
  EXPECT_EQ(SecretRestrictionGuard::parse(" kind == Chat "), (SecretRestrictionGuard{"kind", "Chat"}));
  // A guard is a single word with an optional one-word value, so a second word on either side of
  // "==" fails, as does a missing left side.
  for (auto bad : {"Combat Map", "", "== Chat", "kind == a b"}) {
    EXPECT_FALSE(SecretRestrictionGuard::parse(bad)) << bad;
  }
}

// The first word is the precondition and the rest are bindings. Having no bindings is fine, but
// one bad binding fails the whole text.
TEST(SecretSatisfies, Parse) {
  auto s = SecretSatisfies::parse("RequiresComparableUnitTokens unit1 unit2");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->precondition, "RequiresComparableUnitTokens");
  EXPECT_EQ(s->bindings.size(), 2u);
  EXPECT_EQ(SecretSatisfies::parse("P"), (SecretSatisfies{"P", {}}));
  EXPECT_FALSE(SecretSatisfies::parse("P u="));
  EXPECT_FALSE(SecretSatisfies::parse(" "));
}

TEST(SecretPrecondition, ParseAndContractLine) {
  using F = SecretFailure;
  struct Case {
    std::string_view text;
    bool ok;
    std::optional<F> failure;
    std::optional<std::string> doc;
    std::string_view line;
  };
  // The second word counts as a failure kind only on an exact match. "Errors" is no such word, so
  // "Errors occur" becomes the doc text, yet "error" and "RETURNNOTHING", which differ from a kind
  // only in case, are rejected rather than taken as doc. The failure kind then selects the
  // sentence, and a doc is trimmed and added after a dash.
  const Case cases[] = {
      {"RequiresX", true, std::nullopt, std::nullopt, "- Precondition: `RequiresX`"},
      {"RequiresX Error", true, F::Error, std::nullopt, "- Errors when `RequiresX` fails"},
      {"RequiresX Errors occur", true, std::nullopt, "Errors occur",
       "- Precondition: `RequiresX` \xE2\x80\x94 Errors occur"},
      {"RequiresX ReturnNothing  when busy ", true, F::ReturnNothing, "when busy",
       "- Returns nothing when `RequiresX` fails \xE2\x80\x94 when busy"},
      {" RequiresX   ReturnWithError", true, F::ReturnWithError, std::nullopt,
       "- Returns nothing and reports an error when `RequiresX` fails"},
      {"RequiresX error text", false, {}, {}, {}},
      {"RequiresX RETURNNOTHING", false, {}, {}, {}},
      {"", false, {}, {}, {}},
      {" \t", false, {}, {}, {}},
  };
  for (const auto& c : cases) {
    auto p = SecretPrecondition::parse(c.text);
    ASSERT_EQ(p.has_value(), c.ok) << c.text;
    if (!p) continue;
    EXPECT_EQ(p->name, "RequiresX");
    EXPECT_EQ(p->failure, c.failure) << c.text;
    EXPECT_EQ(p->doc, c.doc) << c.text;
    EXPECT_EQ(p->contract_line(), c.line);
  }
  SecretPrecondition pd{"P", std::nullopt, "D"};
  EXPECT_EQ(pd.contract_line(), "- Precondition: `P` \xE2\x80\x94 D");
}

// Lookups are case-sensitive, and an unknown name gives nullopt, which callers can tell apart from
// a mask of zero.
TEST(SecretTables, Lookups) {
  EXPECT_EQ(secrets::condition_bits("SecretInChatMessagingLockdown"), 46);
  EXPECT_EQ(secrets::condition_bits("SecretWhenAurasRestricted"), 15);
  EXPECT_EQ(secrets::condition_bits("secretwhenincombat"), std::nullopt);
  EXPECT_EQ(secrets::restriction_bit("PvPMatch"), 8);
  EXPECT_EQ(secrets::restriction_bit("combat"), std::nullopt);
  Strings three{"Enum", "AddOnRestrictionType", "PvPMatch"};
  Strings four{"Enum", "AddOnRestrictionType", "Combat", "X"};
  Strings other{"Enum", "Other", "Combat"};
  // A path resolves only with exactly three parts and the expected first two; its last part then
  // gives the same bit as restriction_bit. A known name followed by a fourth part does not match.
  EXPECT_EQ(secrets::addon_restriction_path_bit(three), 8);
  EXPECT_EQ(secrets::addon_restriction_path_bit(four), std::nullopt);
  EXPECT_EQ(secrets::addon_restriction_path_bit(other), std::nullopt);
}

TEST(SecretMeta, BoxCopiesDeeply) {
  SecretMeta meta;
  meta.when.push_back({"SecretWhenInCombat", "doc"});
  meta.clears = SecretClears::parse("A unit");
  SecretMetaBox box(meta);
  SecretMetaBox copy = box;
  ASSERT_TRUE(copy);
  // The pointers must differ while the boxes still compare equal, which shows that equality looks
  // at the values and not at the address.
  EXPECT_NE(copy.get(), box.get());
  EXPECT_EQ(copy, box);
  copy->when[0].name = "X";
  EXPECT_EQ(box->when[0].name, "SecretWhenInCombat");
  EXPECT_FALSE(copy == box);
  EXPECT_EQ(SecretMetaBox(), SecretMetaBox());
  EXPECT_EQ(*meta.clone_boxed(), meta);
}

TEST(SecretReaders, GarbageNeverBreaksThem) {
  // Random bytes, invalid UTF-8, lone continuation bytes and truncated sequences.
  std::mt19937 rng(7);
  // The explicit length of 16 covers the bytes of the literal, and the zero byte is added as a
  // seventeenth. The set mixes separators with the pieces of multi-byte spaces, so both whole and
  // broken ones turn up. The fixed seed repeats the same texts on every run.
  const std::string alphabet = std::string("ab =,*\t\n\xC2\xA0\xE3\x80\x80\x80\xFF\xE2", 16) + '\0';
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int len = static_cast<int>(rng() % 24);
    for (int i = 0; i < len; ++i) text += alphabet[rng() % alphabet.size()];
    (void)SecretArgs::parse(text);
    (void)SecretClears::parse(text);
    (void)SecretRestrictionGuard::parse(text);
    (void)SecretSatisfies::parse(text);
    // Most results are dropped because returning at all is the check. Here a successful parse must
    // also have found a name.
    if (auto p = SecretPrecondition::parse(text)) {
      EXPECT_FALSE(p->name.empty());
      (void)p->contract_line();
    }
    (void)flavor::parse_config_flavor(text);
    (void)flavor::parse_load_game_types(text);
    (void)flavor::flavors_of_interface_versions(text);
    (void)FlavorSet::parse_display_names(text);
  }
}

}  // namespace
}  // namespace orvane::core
