// The name-mention tests: containment of any name, the prepared name list, the record texts
// they reach, and the digest that rules a record list out before them.
#include "engine/pre_globals/workspace/global_name_mentions.hpp"
#include "engine/pre_globals/workspace/mention_digest.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "../records.hpp"

namespace orvane::engine::pre_globals {
namespace {

using workspace::MentionNames;

// Checks three ways of asking whether names occur in texts: MentionNames over one string, the
// record functions over the texts of one global or class, and MentionDigest over a whole list.
// Containment is by case-sensitive substring, not by whole word. The digest test also runs the
// exact record function over the same records, because a digest may say yes without a match but
// must not say no when there is one. The last test stores digests in rows and compares each entry
// with a fresh digest of its list.
TEST(MentionNames, FindsAnyNameContainedInTheText) {
  struct Case {
    const char* label;
    std::vector<std::string_view> names;
    std::string_view text;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"equal", {"Foo"}, "Foo", true},
      {"inside a longer text", {"Foo"}, "x.FooBar", true},
      {"case differs", {"Foo"}, "foo", false},
      {"text shorter than the name", {"Foo"}, "Fo", false},
      {"no names", {}, "Foo", false},
      {"an empty name is in every text", {""}, "", true},
      {"the shorter of two nested names", {"BenchEdited", "BenchEditedLonger"}, "BenchEdited", true},
      {"nested names, longer listed first", {"BenchEditedLonger", "BenchEdited"}, "a BenchEdited b", true},
      {"nested names, neither present", {"BenchEditedLonger", "BenchEdited"}, "BenchEdit", false},
      {"the same name twice", {"Foo", "Foo"}, "Foo", true},
      {"the longer of unrelated names", {"Ab", "Xyz"}, "-Xyz-", true},
      {"as long as the shorter name but neither", {"Ab", "Xyz"}, "Xy", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(MentionNames(c.names).in(c.text), c.expected);
  }
}

// The record tests reach names in nested types, documentation lists and value kinds.
TEST(MentionNames, RecordTestsReachNestedTextsOnly) {
  const std::vector<std::string_view> list{"Target"};
  const MentionNames names(list);

  // The baseline holds "Target" in none of its texts. Each later copy changes one part, so a true
  // answer can only come from that part.
  annotations::ExternalGlobal plain = testing::global_of("Other", annotations::global_kind::Function{});
  annotations::ParamInfo param;
  param.name = "frame";
  param.typ = testing::type("Button|Frame");
  plain.params.push_back(param);
  plain.edit_rare().return_labels = annotations::OptionalTextList::Texts(3);
  EXPECT_FALSE(workspace::global_mentions_any(plain, names));

  // The match sits in the second union member and in the middle of an identifier, so the search
  // must go into nested types and must not ask for word boundaries.
  annotations::ExternalGlobal union_member = plain;
  union_member.params.front().typ = testing::type("Button|MyTargetFrame");
  EXPECT_TRUE(workspace::global_mentions_any(union_member, names));

  annotations::ExternalGlobal labelled = plain;
  // The first label is absent, so the search has to step over it to reach the second one.
  labelled.edit_rare().return_labels = annotations::OptionalTextList::Texts{std::nullopt, "the Target"};
  EXPECT_TRUE(workspace::global_mentions_any(labelled, names));

  // The name, the owner and the field name all lack "Target"; only the path inside the value holds
  // it.
  const annotations::ExternalGlobal field = testing::field_member(
      "Other", {"Owner"}, "count",
      annotations::FieldValueKind(annotations::value_kind::FieldRef{{"Target", "count"}}));
  EXPECT_TRUE(workspace::global_mentions_any(field, names));

  EXPECT_FALSE(workspace::class_mentions_any(testing::declare_class("Widget", {"Base"}, {{"size", "number"}}), names));
  // Here the name is a type argument of a field's type, two levels below the class itself.
  EXPECT_TRUE(
      workspace::class_mentions_any(testing::declare_class("Widget", {}, {{"owner", "table<string, Target>"}}), names));
}

// The digest never rules out a list some record of which mentions a name, and rules out lists
// that hold none of a name's runs.
TEST(MentionDigest, RulesOutOnlyListsNoRecordMentionsANameIn) {
  // The record's own name does not contain "SpellTarget", so the digest must also have taken in
  // the documentation text.
  annotations::ExternalGlobal documented = testing::global_of("OrvHelper", annotations::global_kind::Function{});
  documented.edit_rare().doc = std::string("see SpellTarget for the unit");
  // No text set here contains "Zyxwvut", yet the case with this record expects the digest to
  // answer yes for that name.
  annotations::ExternalGlobal secret = testing::global_of("Hidden", annotations::global_kind::Function{});
  secret.edit_rare().secret = core::SecretMetaBox(core::SecretMeta{});
  const std::vector<annotations::ExternalGlobal> records{
      testing::global_of("OrvBench_Helper", annotations::global_kind::Function{}), documented,
      testing::field_member("Count", {"OrvTable"}, "count",
                            annotations::FieldValueKind(annotations::value_kind::FieldRef{{"Counter", "total"}}))};
  struct Case {
    const char* label;
    std::vector<annotations::ExternalGlobal> records;
    std::vector<std::string_view> names;
    bool may;
  };
  // A yes does not promise a match: "Zq" is in none of the records but is too short to be ruled
  // out. A no needs a reason, such as an empty list, no names, or a name whose runs are absent.
  const std::vector<Case> cases = {
      {"a record's name", records, {"Bench_Help"}, true},
      {"inside documentation", records, {"SpellTarget"}, true},
      {"inside a field path", records, {"Counter"}, true},
      {"the second of two names", records, {"Unrelated", "OrvTable"}, true},
      {"no name's runs", records, {"Zyxwvut"}, false},
      {"no names at all", records, {}, false},
      {"an empty list", {}, {"OrvBench_Helper"}, false},
      {"a name shorter than a run", records, {"Zq"}, true},
      {"a record with secret facts", {secret}, {"Zyxwvut"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const MentionNames names(c.names);
    // The exact answer, found by asking each record in turn, against which the digest is held.
    const bool some = std::any_of(c.records.begin(), c.records.end(), [&](const annotations::ExternalGlobal& g) {
      return workspace::global_mentions_any(g, names);
    });
    const bool may = workspace::MentionDigest::of(std::span<const annotations::ExternalGlobal>(c.records))
                         .may_mention(names);
    EXPECT_EQ(may, c.may);
    // The check goes one way only. For "Zq" `some` is false and `may` is true, which is allowed;
    // the opposite pair would lose a real mention.
    if (some) EXPECT_TRUE(may) << "a mentioned name ruled out";
  }

  // The same digest type is built from class declarations; "Target" is present only inside the
  // field's type text.
  const std::vector<annotations::ClassDeclaration> classes{
      testing::declare_class("Widget", {"Base"}, {{"owner", "table<string, Target>"}})};
  const auto class_digest = workspace::MentionDigest::of(std::span<const annotations::ClassDeclaration>(classes));
  const std::vector<std::string_view> target{"Target"};
  const std::vector<std::string_view> other{"Qwerty"};
  EXPECT_TRUE(class_digest.may_mention(MentionNames(target)));
  EXPECT_FALSE(class_digest.may_mention(MentionNames(other)));
}

// A row answers for each entry as the digest it was given, whether taken from a digest or from
// another row's entry.
TEST(MentionDigest, ARowAnswersForEachEntryAsItsDigest) {
  annotations::ExternalGlobal secret = testing::global_of("Hidden", annotations::global_kind::Function{});
  secret.edit_rare().secret = core::SecretMetaBox(core::SecretMeta{});
  const std::vector<std::vector<annotations::ExternalGlobal>> lists = {
      {testing::global_of("AlphaTarget", annotations::global_kind::Function{})},
      {},
      {secret},
      {testing::global_of("BetaTarget", annotations::global_kind::Function{}),
       testing::global_of("GammaTarget", annotations::global_kind::Function{})},
  };
  // One entry is pushed for each list in order, so entry i of this row belongs to lists[i].
  workspace::MentionDigestRow first;
  for (const auto& list : lists)
    first.push_back(workspace::MentionDigest::of(std::span<const annotations::ExternalGlobal>(list)));
  // Copied out of order, as a later row takes entries of an earlier one.
  workspace::MentionDigestRow second;
  for (std::size_t i : {3, 2, 1, 0}) second.push_back(first, i);
  const std::vector<std::vector<std::string_view>> queries = {{"AlphaTarget"}, {"GammaTarget"}, {"Omega"}};
  for (const auto& query_names : queries) {
    const MentionNames names(query_names);
    // The query is made once for each set of names and then put to every entry, both in the rows
    // and in the single digests.
    const workspace::MentionDigest::Query query(names);
    for (std::size_t i = 0; i < lists.size(); ++i) {
      SCOPED_TRACE(i);
      const bool own =
          workspace::MentionDigest::of(std::span<const annotations::ExternalGlobal>(lists[i])).may_mention(query);
      EXPECT_EQ(first.may_mention(i, query), own);
      // The second row was filled backwards, so list i is at size - 1 - i: with four lists, list 0
      // is entry 3 and list 3 is entry 0.
      EXPECT_EQ(second.may_mention(lists.size() - 1 - i, query), own);
    }
  }
  const std::vector<std::string_view> alpha{"AlphaTarget"};
  const workspace::MentionDigest::Query alpha_query{MentionNames(alpha)};
  // Fixed answers, since the loop above would also pass if rows and digests were wrong in the same
  // way. Entry 0 holds the name, entry 1 is empty, and entry 2 is the record with secret facts,
  // which is not ruled out.
  EXPECT_TRUE(first.may_mention(0, alpha_query));
  EXPECT_FALSE(first.may_mention(1, alpha_query));
  EXPECT_TRUE(first.may_mention(2, alpha_query));
}

}  // namespace
}  // namespace orvane::engine::pre_globals
