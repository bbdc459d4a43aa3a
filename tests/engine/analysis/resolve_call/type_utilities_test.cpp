// The type utilities: table ids, nil stripping, one-type tests, meets,
// string-literal fits and key-of mentions.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/support/printers.hpp"

namespace orvane::engine::analysis::resolve_call {
namespace {

using V = ValueType;

// Checks the helpers that take types apart or compare them, using hand-made types and no analysis
// context. The meet functions take an acceptance test from the caller, and this one refuses every
// pair. A meet found with it therefore rests on the helper's own rules, such as equality or a
// string literal fitting string.
const TypeAcceptance never = [](const V&, const V&) { return false; };

TEST(TypeUtilities, TableIdsInMemberOrder) {
  const TableIndex a(1), b(2), c(3);
  struct Case {
    const char* name;
    V type;
    std::vector<TableIndex> expected;
  };
  // Ids come in member order and repeats are kept, so the same table twice gives two entries. A
  // table without an index adds none.
  const std::vector<Case> cases = {
      {"table and intersection of two",
       V::union_unchecked({V::table(a), V::intersection({V::table(b), V::table(c)})}), {a, b, c}},
      {"the same table twice", V::union_unchecked({V::table(a), V::table(a)}), {a, a}},
      {"table without index", V::table(), {}},
      {"other variants", V::union_of({V::number(), V::string()}), {}},
      {"not looked into aliases", V::opaque_alias("A", V::table(a)), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call_table_ids_of_type(c.type), c.expected) << c.name;
    // The list starts with an unrelated id, so a size one above the expected count shows that the
    // helper appends and does not clear what was there.
    std::vector<TableIndex> appended = {TableIndex(9)};
    collect_table_ids(c.type, appended);
    EXPECT_EQ(appended.size(), c.expected.size() + 1) << c.name;
  }
}

TEST(TypeUtilities, StripNil) {
  const TableIndex t(4);
  struct Case {
    const char* name;
    V type;
    std::optional<std::pair<V, bool>> expected;
  };
  // The flag tells whether a nil was taken out: table 4 or nil gives table 4 with true, and number
  // gives number with false. A type made only of nils has nothing left and gives nullopt.
  const std::vector<Case> cases = {
      {"nil", V::nil(), std::nullopt},
      {"two nils", V::union_unchecked({V::nil(), V::nil()}), std::nullopt},
      {"table or nil", V::union_of({V::table(t), V::nil()}), std::pair{V::table(t), true}},
      {"string, number or nil", V::union_of({V::string(), V::number(), V::nil()}),
       std::pair{V::union_of({V::string(), V::number()}), true}},
      {"number", V::number(), std::pair{V::number(), false}},
      {"union without nil", V::union_of({V::string(), V::number()}),
       std::pair{V::union_of({V::string(), V::number()}), false}},
  };
  for (const Case& c : cases) EXPECT_EQ(strip_nil(c.type), c.expected) << c.name;
}

TEST(TypeUtilities, SameNonNilType) {
  const V cls = V::table(TableIndex(5));
  struct Case {
    const char* name;
    std::optional<V> slot;
    V type;
    bool expected;
  };
  // Nil members are ignored, so nil alone and the empty union pass: they hold nothing that could
  // disagree with the slot.
  const std::vector<Case> cases = {
      {"nil", std::nullopt, V::nil(), true},
      {"one class or nil", std::nullopt, V::union_of({cls, V::nil()}), true},
      {"the same class twice", std::nullopt, V::union_unchecked({cls, cls}), true},
      {"string or number", std::nullopt, V::union_of({V::string(), V::number()}), false},
      {"slot holds string, number given", V::string(), V::number(), false},
      {"slot holds string, string given", V::string(), V::string(), true},
      {"empty union", std::nullopt, V::empty_union(), true},
  };
  for (const Case& c : cases) {
    // The helper writes the first type it meets into the slot, so it gets a copy and the constant
    // row stays as it was.
    std::optional<V> slot = c.slot;
    EXPECT_EQ(same_non_nil_type(slot, c.type), c.expected) << c.name;
  }
  // The slot learns the first type met, across calls.
  std::optional<V> slot;
  // Nil is passed over and the slot learns string. The number in the next call then fails against
  // it, although it would have passed with an empty slot.
  EXPECT_TRUE(same_non_nil_type(slot, V::union_of({V::string(), V::nil()})));
  EXPECT_EQ(slot, V::string());
  EXPECT_FALSE(same_non_nil_type(slot, V::number()));
}

TEST(TypeUtilities, MeetTypes) {
  const V a_table = V::table(TableIndex(7));
  const V b_table = V::table(TableIndex(8));
  // Accepts a table 7 where table 8 is expected, as a subclass would be.
  const TypeAcceptance sub = [&](const V& x, const V& y) { return x == a_table && y == b_table; };
  struct Case {
    const char* name;
    V a;
    V b;
    // Rows point at a shared test instead of owning one, so never and sub have to outlive the
    // table.
    const TypeAcceptance* accept;
    std::optional<V> expected;
  };
  // The meet is the narrower side: string against string or nil gives string, and a union keeps
  // only the members that fit. Any on either side gives nullopt, as does a pair with nothing in
  // common. The last two rows swap the arguments and both expect table 7, so the test has to be
  // tried in both directions.
  const std::vector<Case> cases = {
      {"any and anything", V::any(), V::string(), &never, std::nullopt},
      {"anything and any", V::number(), V::any(), &never, std::nullopt},
      {"equal", V::number(), V::number(), &never, V::number()},
      {"string and string or nil", V::string(), V::union_of({V::string(), V::nil()}), &never, V::string()},
      {"string or nil and string", V::union_of({V::string(), V::nil()}), V::string(), &never, V::string()},
      {"number and string", V::number(), V::string(), &never, std::nullopt},
      {"literal members of a union", V::union_of({V::string_literal("a"), V::number()}), V::string(), &never,
       V::string_literal("a")},
      {"accepted only by the test", V::union_of({a_table, V::number()}), b_table, &sub, a_table},
      {"the test is not used backwards first", b_table, V::union_of({a_table, V::number()}), &sub, a_table},
  };
  for (const Case& c : cases) EXPECT_EQ(meet_types(c.a, c.b, *c.accept), c.expected) << c.name;
}

TEST(TypeUtilities, MeetAllTypes) {
  const std::vector<V> none;
  EXPECT_EQ(meet_all_types(none, never), std::nullopt);
  // A single type comes back whole, with its nil, because there is nothing to meet it with.
  const std::vector<V> one = {V::union_of({V::string(), V::nil()})};
  EXPECT_EQ(meet_all_types(one, never), one[0]);
  // The list is narrowed from left to right: the first two leave string or number, and meeting
  // that with string leaves string.
  const std::vector<V> narrowing = {V::union_of({V::string(), V::number(), V::nil()}),
                                    V::union_of({V::string(), V::number()}), V::string()};
  EXPECT_EQ(meet_all_types(narrowing, never), V::string());
  // String and number have no meet, and the string that follows does not bring one back.
  const std::vector<V> disjoint = {V::string(), V::number(), V::string()};
  EXPECT_EQ(meet_all_types(disjoint, never), std::nullopt);
}

TEST(TypeUtilities, StringLiteralMatch) {
  using M = StringLiteralMatch;
  const V ab = V::union_of({V::string_literal("a"), V::string_literal("b")});
  struct Case {
    const char* name;
    V param;
    std::optional<std::string> literal;
    M expected;
  };
  // NotLiteral means that no member restricts the text, so number beside boolean gives it. One
  // literal member is enough to make the whole type restrictive: string or "a" given "z" is
  // Differs, even though plain string alone would be NotLiteral. A missing literal counts as
  // Differs wherever literals are listed.
  const std::vector<Case> cases = {
      {"one of two literals", ab, "b", M::Matches},
      {"neither literal", ab, "c", M::Differs},
      {"no literal given", ab, std::nullopt, M::Differs},
      {"plain string and a literal, other text", V::union_unchecked({V::string(), V::string_literal("a")}), "z",
       M::Differs},
      {"plain string", V::string(), "x", M::NotLiteral},
      {"number", V::number(), "x", M::NotLiteral},
      {"unconstrained members skipped", V::union_unchecked({V::number(), V::string_literal("a")}), "a", M::Matches},
      {"union of unconstrained members", V::union_unchecked({V::number(), V::boolean()}), "a", M::NotLiteral},
      {"a later member matches", V::union_unchecked({V::string_literal("a"), V::number(), V::string_literal("c")}),
       "c", M::Matches},
      {"case-insensitive fits", V::case_insensitive(ab), "A", M::Matches},
      {"case-insensitive other text", V::case_insensitive(ab), "z", M::Differs},
      {"case-insensitive without literal", V::case_insensitive(ab), std::nullopt, M::Differs},
  };
  for (const Case& c : cases) EXPECT_EQ(string_literal_match(c.param, c.literal), c.expected) << c.name;
}

TEST(TypeUtilities, TypeMentionsKeyof) {
  struct Case {
    const char* name;
    V type;
    bool expected;
  };
  // The search goes down through nested unions and into intersections but stops at an alias, so a
  // key-of behind an alias name is not reported.
  const std::vector<Case> cases = {
      {"key-of", V::key_of("Frame"), true},
      {"string and a union holding key-of",
       V::union_unchecked({V::string(), V::union_unchecked({V::number(), V::key_of("Frame")})}), true},
      {"intersection member", V::intersection({V::table(), V::key_of("Frame")}), true},
      {"alias wrapping key-of", V::opaque_alias("K", V::key_of("Frame")), false},
      {"plain string", V::string(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(type_mentions_keyof(c.type), c.expected) << c.name;
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve_call
