// Splitting class records by name, merging namesakes, and fields discovered through `self`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/annotations/declaration_names.hpp"
#include "workspace/scan/class_record_merges.hpp"

namespace orvane::workspace {
namespace {

namespace ann = engine::annotations;
using Names = std::vector<std::string>;

// Types are built with `simple` and not parsed, so they equal the values `member_texts` compares
// against.
ann::ClassDeclaration class_with(std::string name, std::vector<std::pair<std::string, std::string>> fields = {}) {
  ann::ClassDeclaration c;
  c.name = std::move(name);
  for (auto& [field, type] : fields) c.members.push_back({field, ann::AnnotationType::simple(type), ann::VISIBILITY_PUBLIC});
  return c;
}

using ann::testing::class_names;

// "name:type" for each member, the type a simple name.
Names member_texts(const ann::ClassDeclaration& c) {
  Names out;
  for (const auto& m : c.members) {
    // A type outside the four known names stays "?", so an unexpected type fails the comparison
    // instead of passing unnoticed.
    std::string type = "?";
    for (const char* simple : {"number", "string", "table", "FontString"}) {
      if (m.typ == ann::AnnotationType::simple(simple)) type = simple;
    }
    out.push_back(m.name + ":" + type);
  }
  return out;
}

TEST(ClassRecordMerges, SplitKeepsInputOrderOnBothSides) {
  std::vector<ann::ClassDeclaration> records{class_with("A"), class_with("B"), class_with("A"), class_with("C")};
  // "Z" names no record and simply has no effect.
  auto split = split_class_records_by_name(records, {"A", "Z"});
  EXPECT_EQ(class_names(split.unmatched), (Names{"B", "C"}));
  // Splitting does not remove duplicates: both records called "A" arrive, in input order.
  EXPECT_EQ(class_names(split.matched), (Names{"A", "A"}));

  // No names: nothing can match, even a record with an empty name.
  records.push_back(class_with(""));
  split = split_class_records_by_name(records, {});
  EXPECT_EQ(class_names(split.unmatched), (Names{"A", "B", "A", "C", ""}));
  EXPECT_TRUE(split.matched.empty());
}

TEST(ClassRecordMerges, NamesakeRefinesTheFirstClassWithoutOverridingIt) {
  auto lua = class_with("MyFrame", {{"count", "number"}});
  lua.description = "from Lua";
  lua.parents = {"Frame"};
  // A second MyFrame already in the list, to tell refining the first namesake from refining each
  // one.
  auto later = class_with("MyFrame", {{"late", "string"}});

  // "count" clashes with the Lua field's type and "Title" is new, so one merge covers both the
  // refused and the accepted case.
  auto xml = class_with("MyFrame", {{"count", "string"}, {"Title", "FontString"}});
  xml.description = "from XML";
  xml.origin = std::filesystem::path("ui/frame.xml");
  xml.parents = {"Frame", "BackdropTemplate"};
  xml.member_ranges["Title"] = syntax::TextRange{3, 8};
  xml.text_map = {{"inherits", "BackdropTemplate"}};

  std::vector<ann::ClassDeclaration> classes{lua, class_with("Other"), later};
  merge_class_declarations_by_name(classes, {xml, class_with("New", {{"x", "number"}}), class_with("New", {{"y", "number"}})});

  // Namesakes that were in the list before stay separate, while the two incoming "New" records
  // become one. `merge_extra_classes` differs here: it keeps both records of a new name.
  ASSERT_EQ(class_names(classes), (Names{"MyFrame", "Other", "MyFrame", "New"}));
  const auto& merged = classes[0];
  EXPECT_EQ(member_texts(merged), (Names{"count:number", "Title:FontString"}));
  EXPECT_EQ(merged.parents, (Names{"Frame", "BackdropTemplate"}));
  // A description that is already set wins over the incoming one.
  EXPECT_EQ(merged.description, "from Lua");
  // The Lua class had no origin, so the gap is filled from the XML class.
  EXPECT_EQ(merged.origin, std::filesystem::path("ui/frame.xml"));
  // The XML class carries no origin for this member. The merge takes the class's own origin
  // instead, so the field can still be traced to its file.
  EXPECT_EQ(merged.member_origins.at("Title"), std::filesystem::path("ui/frame.xml"));
  EXPECT_EQ(merged.text_map.at("inherits"), "BackdropTemplate");
  // Only the first namesake is refined; the later one is left as it was.
  EXPECT_EQ(classes[2], later);
  // A name new to the list is appended once; its next namesake refines it.
  EXPECT_EQ(member_texts(classes[3]), (Names{"x:number", "y:number"}));
}

TEST(ClassRecordMerges, SelfFieldFillsOnlyWhatTheClassLacks) {
  auto c = class_with("Widget", {{"size", "number"}});
  // The zero marks a typed discovery. Even that does not override the declared number, so being
  // typed is not enough to win over a declaration.
  const ann::DiscoveredSelfField declared{"Widget", "size", ann::AnnotationType::simple("string"), {1, 5}, 0};
  const ann::DiscoveredSelfField typed{"Widget", "label", ann::AnnotationType::simple("FontString"), {10, 15}, 0};
  // The one marks a bare discovery. Its visibility is given explicitly and must reach the new
  // member unchanged.
  const ann::DiscoveredSelfField bare{"Widget", "_cache", ann::AnnotationType::simple("table"), {20, 26}, 1,
                                      ann::VISIBILITY_PROTECTED};

  EXPECT_FALSE(merge_self_field_into_class(c, declared, "w.lua"));
  EXPECT_TRUE(merge_self_field_into_class(c, typed, "w.lua"));
  EXPECT_TRUE(merge_self_field_into_class(c, bare, "w2.lua"));
  // The field from w2.lua is inferred, but another bare discovery brings nothing better. It is
  // refused, and the origin checked below stays w2.lua, not w3.lua.
  EXPECT_FALSE(merge_self_field_into_class(c, bare, "w3.lua"));

  EXPECT_EQ(member_texts(c), (Names{"size:number", "label:FontString", "_cache:table"}));
  EXPECT_EQ(c.members[2].visibility, ann::VISIBILITY_PROTECTED);
  // Typed and bare discoveries are recorded in different sets: "label" counts as annotated,
  // "_cache" as inferred.
  EXPECT_TRUE(c.annotated_members.contains("label"));
  EXPECT_TRUE(c.inferred_members.contains("_cache"));
  EXPECT_EQ(c.member_origins.at("_cache"), std::filesystem::path("w2.lua"));
  EXPECT_EQ(c.member_ranges.at("label"), (syntax::TextRange{10, 15}));
}

TEST(ClassRecordMerges, SelfFieldCandidatesAreTheClassesAndTheirDeclaredFields) {
  EXPECT_TRUE(collect_self_field_candidates({}).empty());
  const std::vector<ann::ClassDeclaration> classes{class_with("A", {{"x", "number"}}), class_with("B")};
  const auto candidates = collect_self_field_candidates(classes);
  EXPECT_FALSE(candidates.empty());
  // "B" has no fields and is still a candidate, since a self field may be the first one its class
  // gets.
  EXPECT_EQ(candidates.class_names, (ann::ClassNameSet{"A", "B"}));
  // Declared fields are held as class and field pairs; only A with "x" supplies one.
  EXPECT_EQ(candidates.declared_fields.size(), 1u);
  EXPECT_TRUE(candidates.declared_fields.contains(std::pair<std::string, std::string>("A", "x")));
}

}  // namespace
}  // namespace orvane::workspace
