// The small name routines shared by the stub generators.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "stub_gen/shared_pieces.hpp"

namespace orvane::stub_gen {
namespace {

using SharedNames = std::vector<std::string>;

// Pins the exact results of the small helpers on names, types, parameter lists, captures and
// guards, mostly through edge cases such as blanks, duplicates and missing parts.
TEST(SharedPieces, SplitWikiSubpageNames) {
  SharedNames names{"X/Y", "/X", "X/", "X", "X/Y/Z"};
  // The call also changes its argument: names with text on both sides of the slash move into the
  // pairs, the others stay. "X/Y/Z" is cut at its first slash, giving "X" with the full name.
  auto pairs = split_wiki_subpage_names(names);
  EXPECT_EQ(names, (SharedNames{"/X", "X/", "X"}));
  EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{{"X", "X/Y"}, {"X", "X/Y/Z"}}));
}

TEST(SharedPieces, DocumentedApiNamesAndTitleCandidates) {
  ApiDocs docs;
  ApiFunction global;
  global.Name = "Foo";
  ApiFunction namespaced;
  namespaced.Namespace = "C_Bar";
  namespaced.Name = "GetBar";
  // The repeated function must appear once in the resulting set.
  docs.functions = {global, namespaced, namespaced};
  EXPECT_EQ(documented_api_names(docs), (NameSet{"C_Bar.GetBar", "Foo"}));

  SharedNames titles{"kept"};
  // Titles are appended, so entries already in the list stay in front.
  wiki_title_candidates({"Foo", "Bar"}, titles);
  EXPECT_EQ(titles, (SharedNames{"kept", "API Foo", "API:Foo", "API Bar", "API:Bar"}));
}

TEST(SharedPieces, WikiTypeToLuaTrimsThenMapsExactly) {
  // The lookup is case-sensitive after trimming: " bool " becomes "boolean", but "BOOL" passes
  // through unchanged. Trimming also covers the Unicode spaces around UnitId.
  EXPECT_EQ(wiki_type_to_lua({" bool ", "BOOL", "Frame", "", "   ", "\u00A0UnitId\u2003", "fileID", "unknown"}),
            (SharedNames{"boolean", "BOOL", "Frame", "", "", "UnitToken", "number", "any"}));
}

TEST(SharedPieces, SplitParameterList) {
  // Empty pieces and the "..." marker are left out, so a list of only those gives no names.
  const std::pair<const char*, SharedNames> cases[] = {
      {"a, b ,c", {"a", "b", "c"}}, {"a, ...", {"a"}}, {"a,,b", {"a", "b"}},
      {", ,", {}},                  {"  x  ", {"x"}},  {"...", {}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(split_parameter_list(text), expected) << text;
}

TEST(SharedPieces, CollectFirstCapturesStrictAndLenient) {
  platform::Regex structure(R"(\{\{:Struct(?:ure)? (\w+))");
  NameSet names;
  collect_first_captures(structure, {"{{:Struct A}} {{:Structure B}}", "{{:Struct A}}"}, names);
  EXPECT_EQ(names, (NameSet{"A", "B"}));

  // The group is optional, so the plain "x" matches without a capture; the lenient form skips that
  // match and goes on.
  platform::Regex optional_group(R"(x(\d)?)");
  NameSet lenient;
  collect_first_captures_lenient(optional_group, {"x1 x x2"}, lenient);
  EXPECT_EQ(lenient, (NameSet{"1", "2"}));
}

TEST(SharedPieces, SecretWhenLines) {
  SharedNames lines;
  secret_when_lines({{"A", std::nullopt}, {"B", "1"}}, lines);
  EXPECT_EQ(lines, (SharedNames{"---@secret-when A", "---@secret-when B 1"}));
}

TEST(SharedPieces, ResolveGuardParametersByPositionOrSkipsTheGuardWithOneWarning) {
  std::vector<ApiField> arguments(2);
  arguments[0].Name = "unit";
  arguments[1].Name = "index";
  // Results follow the order of the guard, while position is the zero-based index in the
  // arguments: "index" comes first with position 1.
  auto resolved = resolve_guard_parameters("G", {{"index", "2"}, {"unit", "player"}}, arguments);
  ASSERT_TRUE(resolved);
  ASSERT_EQ(resolved->size(), 2u);
  EXPECT_EQ((*resolved)[0].position, 1u);
  EXPECT_EQ((*resolved)[0].bound, "2");
  EXPECT_EQ((*resolved)[1].position, 0u);
  EXPECT_TRUE(resolve_guard_parameters("G", {}, arguments)->empty());

  testing::internal::CaptureStderr();
  // Resolving ends at the first unknown name, "missing", so "gone" is never reported.
  EXPECT_FALSE(resolve_guard_parameters("G", {{"unit", "a"}, {"missing", "b"}, {"gone", "c"}}, arguments));
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("  Secret values: guard G has no parameter missing; skipped"), std::string::npos) << log;
  EXPECT_EQ(log.find("gone"), std::string::npos);
}

TEST(SharedPieces, SortSetValuesInBothForms) {
  std::map<std::string, NameSet> names{{"k", {"b", "B", "a"}}};
  // The order is by byte value, which puts "B" before "a".
  EXPECT_EQ(sort_set_values(names).at("k"), (SharedNames{"B", "a", "b"}));

  using Pair = std::pair<std::string, std::string>;
  // Pairs compare by first member and then by second, so ("a", "c") precedes ("a", "z").
  std::map<std::string, std::set<Pair>> pairs{{"k", {{"b", "1"}, {"a", "z"}, {"a", "c"}}}};
  EXPECT_EQ(sort_set_values(pairs).at("k"), (std::vector<Pair>{{"a", "c"}, {"a", "z"}, {"b", "1"}}));
}

}  // namespace
}  // namespace orvane::stub_gen
