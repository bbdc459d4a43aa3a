// Discovered fields, further classes merged by name, field pairs and root names.
#include <gtest/gtest.h>

#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/declaration_names.hpp"
#include "workspace/scan/class_field_merges.hpp"

namespace orvane::workspace {
namespace {

namespace ann = engine::annotations;

// Types go through the annotation parser here and in `discovered`, so an expected field can be
// compared whole with what a merge stored. Visibility is fixed at public, the level the merged
// fields are expected to have.
ann::FieldDoc field(std::string name, std::string type) {
  return {std::move(name), ann::parse_annotation_type(type), ann::VISIBILITY_PUBLIC};
}

ann::ClassDeclaration klass(std::string name, std::vector<ann::FieldDoc> members) {
  ann::ClassDeclaration out;
  out.name = std::move(name);
  out.members = std::move(members);
  return out;
}

using ann::testing::member_names;

// With `bare` set, the record is marked inferred: its type is a guess that a later typed discovery
// may replace. The range is the same {10, 14} for each record, which the range check below relies
// on.
ann::DiscoveredSelfField discovered(std::string class_name, std::string name, std::string type, bool bare = false) {
  ann::DiscoveredSelfField out;
  out.class_name = std::move(class_name);
  out.field_name = std::move(name);
  out.field_type = ann::parse_annotation_type(type);
  out.name_range = {10, 14};
  out.inferred = bare ? 1 : 0;
  return out;
}

TEST(AddDiscoveredField, DeclaredFieldsWinInferredOnesAreReplacedInPlaceNewOnesAppend) {
  ann::ClassDeclaration c = klass("Foo", {field("declared", "number"), field("guessed", "any"), field("last", "any")});
  // Membership in this set is what opens a field to replacement. "last" stands behind "guessed" so
  // that erasing and re-appending, instead of replacing in place, would show up in the order.
  c.inferred_members = {"guessed"};

  // False means the class was left alone: the declared number stays although the discovery says
  // string.
  EXPECT_FALSE(add_discovered_field(c, discovered("Foo", "declared", "string"), "/w/b.lua"));
  EXPECT_EQ(c.members[0], field("declared", "number"));

  // True reports a change, not a growth: the type of "guessed" goes from any to string while the
  // member count stays at three.
  EXPECT_TRUE(add_discovered_field(c, discovered("Foo", "guessed", "string"), "/w/b.lua"));
  EXPECT_EQ(member_names(c), (std::vector<std::string>{"declared", "guessed", "last"}));
  EXPECT_EQ(c.members[1], field("guessed", "string"));

  // For an unknown name the merge has to fill four places together: the member list, the origin,
  // the range and, as the record is bare, the inferred set.
  EXPECT_TRUE(add_discovered_field(c, discovered("Foo", "fresh", "boolean", true), "/w/b.lua"));
  EXPECT_EQ(member_names(c), (std::vector<std::string>{"declared", "guessed", "last", "fresh"}));
  EXPECT_EQ(c.member_origins.at("fresh"), std::filesystem::path("/w/b.lua"));
  EXPECT_EQ(c.member_ranges.at("fresh"), (syntax::TextRange{10, 14}));
  EXPECT_TRUE(c.inferred_members.contains("fresh"));
  // A bare discovery is inferred too: a typed one replaces it, keeping the first source.
  EXPECT_TRUE(add_discovered_field(c, discovered("Foo", "fresh", "number"), "/w/c.lua"));
  EXPECT_EQ(c.members[3], field("fresh", "number"));
  // The type now comes from c.lua, yet the origin still names b.lua, where the field was first
  // seen.
  EXPECT_EQ(c.member_origins.at("fresh"), std::filesystem::path("/w/b.lua"));
  EXPECT_TRUE(add_discovered_field(c, discovered("Foo", "typed", "number"), "/w/b.lua"));
  // The same two kinds of discovery in the other order. The typed one came first and left no
  // inferred mark, so the bare one is refused and number stays.
  EXPECT_FALSE(add_discovered_field(c, discovered("Foo", "typed", "string", true), "/w/c.lua"));
  EXPECT_EQ(c.members[4], field("typed", "number"));
}

TEST(MergeExtraClasses, MergesIntoNamesakesDropsStubOnlyNamesAppendsNewOnesEach) {
  ann::ClassDeclaration main_foo = klass("Foo", {field("a", "number")});
  main_foo.parents = {"Base"};
  std::vector<ann::ClassDeclaration> main{main_foo};
  std::vector<ann::StubClass> stubs(1);
  stubs[0].name = "Frame";

  ann::ClassDeclaration extra_foo = klass("Foo", {field("a", "string"), field("b", "string")});
  extra_foo.parents = {"Base", "Mixin"};
  // Main has no description for "a" either, so this entry tests whether a description can slip in
  // without its field.
  extra_foo.field_descriptions = {{"a", "not mine"}, {"b", "from the extra"}};
  extra_foo.text_map = {{"k", "extra"}};
  const ann::ClassDeclaration stub_only = klass("Frame", {field("x", "number")});
  const ann::ClassDeclaration new_one = klass("Fresh", {field("p", "number")});
  const ann::ClassDeclaration new_two = klass("Fresh", {field("q", "number")});
  // The list holds plain pointers to the locals above, which therefore have to outlive the merge
  // call.
  const std::vector<const ann::ClassDeclaration*> further{&extra_foo, &stub_only, &new_one, &new_two};

  const auto merged = merge_extra_classes(main, stubs, further);
  // One merged Foo plus two Fresh. Frame is dropped because a stub has that name and the main list
  // does not.
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged[0].name, "Foo");
  EXPECT_EQ(merged[0].members, (std::vector<ann::FieldDoc>{field("a", "number"), field("b", "string")}));
  // "Base" is on both sides and appears once; "Mixin" is added behind the parents already there.
  EXPECT_EQ(merged[0].parents, (std::vector<std::string>{"Base", "Mixin"}));
  // A description comes along only with a field that was taken. "a" kept its main version, so the
  // extra's text for it is left behind.
  EXPECT_FALSE(merged[0].field_descriptions.contains("a"));
  EXPECT_EQ(merged[0].field_descriptions.at("b"), "from the extra");
  EXPECT_EQ(merged[0].text_map.at("k"), "extra");
  // Both namesakes of a name nobody had are kept: the name set is fixed before merging.
  EXPECT_EQ(merged[1], new_one);
  EXPECT_EQ(merged[2], new_two);
}

TEST(CollectClassFieldPairs, LeavesOutInferredFields) {
  ann::ClassDeclaration c = klass("Foo", {field("a", "number"), field("b", "any")});
  c.inferred_members = {"b"};
  // Pairs are keyed by class and field, so "a" counts once for Foo and once for Bar. Of three
  // fields the inferred "b" falls away, which leaves two.
  const auto pairs = collect_class_field_pairs(std::vector{c, klass("Bar", {field("a", "number")})});
  EXPECT_EQ(pairs.size(), 2u);
  EXPECT_TRUE(pairs.contains(std::pair<std::string, std::string>("Foo", "a")));
  EXPECT_TRUE(pairs.contains(std::pair<std::string, std::string>("Bar", "a")));
}

TEST(RootNameOfGlobal, ByDeclarationKind) {
  using namespace ann::global_kind;
  struct Case {
    std::string name;
    ann::GlobalKind kind;
    std::optional<std::string> root;
  };
  // A dotted name is cut at its first dot, so "MyAddon.Util.Run" gives "MyAddon". For methods and
  // fields the name is already the table's, with the path held in the kind. An alias yields no
  // root at all.
  const std::vector<Case> cases{
      {"MyAddon", Function{}, "MyAddon"},
      {"MyAddon.Util.Run", Function{}, "MyAddon"},
      {"Config", Table{}, "Config"},
      {"Lib", Method{{"Sub"}, "Make", true}, "Lib"},
      {"Lib", Field{{}, "count", {}}, "Lib"},
      {"Short", Alias{"Lib", "Make"}, std::nullopt},
  };
  for (const Case& c : cases) {
    ann::ExternalGlobal g;
    g.name = c.name;
    g.kind = c.kind;
    EXPECT_EQ(root_name_of_global(g), c.root) << c.name;
  }
}

TEST(HasXmlExtension, OnlyLowerCaseAfterARealStem) {
  // A file called just ".xml" has no stem, so the dot starts its name and not an extension. Only
  // the last extension of the last path part counts, which rules out both "x.xml/a.lua" and
  // "a.xml.lua".
  const std::vector<std::pair<std::string, bool>> cases{
      {"/w/ui/Frame.xml", true}, {"/w/ui/Frame.XML", false}, {"/w/ui/.xml", false}, {"/w/x.xml/a.lua", false},
      {"/w/a.xml.lua", false},   {"/w/..", false},           {"Frame.xml", true},
  };
  for (const auto& [path, xml] : cases) EXPECT_EQ(has_xml_extension(path), xml) << path;
}

}  // namespace
}  // namespace orvane::workspace
