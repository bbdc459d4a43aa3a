// The scanned-global record: paths of members, deep copies, type names; equality of field value kinds.
#include "engine/annotations/external_global.hpp"

#include <gtest/gtest.h>

#include "engine/annotations/annotation_summary.hpp"
#include "engine/annotations/field_value_kind.hpp"

namespace orvane::engine::annotations {
namespace {

// Builds a record of the Method kind. The base goes into the global's own name, the owner holds
// the segments between base and member, and is_method picks the colon: "A", {"B", "C"}, "m", true
// reads as "A.B.C:m".
ExternalGlobal member(std::string base, std::vector<std::string> owner, std::string name, bool is_method) {
  ExternalGlobal g;
  g.name = std::move(base);
  g.kind = global_kind::Method{std::move(owner), std::move(name), is_method};
  return g;
}

TEST(ScannedGlobal, QualifiedNamesAndFullPaths) {
  struct Case {
    ExternalGlobal global;
    const char* qualified;  // "" for none
    const char* full;
  };
  ExternalGlobal plain;
  plain.name = "DoThing";
  // Hiding suppresses the qualified name alone; the full path must still come out as "T.m".
  ExternalGlobal hidden = member("T", {}, "m", false);
  hidden.is_hidden = true;
  ExternalGlobal field;
  field.name = "T";
  field.kind = global_kind::Field{{}, "f", value_kind::Nil{}};
  // A Member carries an owner list and a name much like a Method, yet it must yield neither form,
  // so the kind decides and not the data present.
  ExternalGlobal other_member;
  other_member.name = "T";
  other_member.kind = global_kind::Member{{"a"}, "b"};
  // The full path joins with dots whatever is_method says. A base of "__addon_ns__" is dropped
  // from the qualified name but kept in the full path, and what remains is joined with a dot even
  // for a method: "UI.Show", not "UI:Show".
  const Case cases[] = {
      {member("MyFrame", {}, "OnShow", true), "MyFrame:OnShow", "MyFrame.OnShow"},
      {member("MyFrame", {}, "OnShow", false), "MyFrame.OnShow", "MyFrame.OnShow"},
      {member("A", {"B", "C"}, "m", true), "A.B.C:m", "A.B.C.m"},
      {member("__addon_ns__", {}, "OnShow", true), "OnShow", "__addon_ns__.OnShow"},
      {member("__addon_ns__", {"UI"}, "Show", true), "UI.Show", "__addon_ns__.UI.Show"},
      {hidden, "", "T.m"},
      {plain, "", "DoThing"},
      {field, "", ""},
      {other_member, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.full);
    EXPECT_EQ(c.global.qualified_name().value_or(""), c.qualified);
    EXPECT_EQ(c.global.full_path().value_or(""), c.full);
  }
}

TEST(ScannedGlobal, CopiesAreDeepAndBlankIsBlank) {
  ExternalGlobal g;
  g.name = "F";
  core::SecretMeta meta;
  meta.aspects = {"a"};
  g.edit_rare().secret = core::SecretMetaBox(meta);
  // The second list starts empty, so a push into when_false through the copy would show up here if
  // the two records shared storage.
  g.inferred_guard = core::InferredGuard{{core::GuardFact{"x", {}, core::GuardCondition::truthy()}}, {}};
  g.edit_working().table_fields.push_back(ScannedField{"k", value_kind::Table{{TableFieldKind{"n", value_kind::Number{"1"}}}}, {3, 4}});
  ExternalGlobal copy = g;
  EXPECT_EQ(copy, g);
  // The three edits go through the copy's mutable accessors, one for each separately held part. If
  // an edit did not detach from the original, g would show two aspects, a non-empty when_false or
  // the key "m".
  copy.edit_rare().secret->aspects.push_back("b");
  copy.inferred_guard.edit().when_false.push_back(core::GuardFact{"y", {}, core::GuardCondition::truthy()});
  copy.edit_working().table_fields[0].kind.as<value_kind::Table>()->entries[0].key = "m";
  EXPECT_EQ(g.rare().secret->aspects.size(), 1u);
  EXPECT_TRUE(g.inferred_guard->when_false.empty());
  EXPECT_EQ(g.working().table_fields[0].kind.as<value_kind::Table>()->entries[0].key, "n");
  EXPECT_NE(copy, g);

  // A default-constructed record is what other tests compare against, so these defaults are part
  // of the contract: a public, visible function with no path.
  ExternalGlobal blank;
  EXPECT_EQ(blank.kind.kind(), GlobalKind::Kind::Function);
  EXPECT_EQ(blank.visibility, VISIBILITY_PUBLIC);
  EXPECT_FALSE(blank.rare().secret);
  EXPECT_FALSE(blank.source_path);
  EXPECT_FALSE(blank.is_hidden);
}

TEST(ScannedGlobal, TypeNamesOfParametersResultsOverloadsAndFieldBuilder) {
  ExternalGlobal g;
  // Each slot gets a type name of its own, so a name absent from the set tells which slot was not
  // visited. Parameter names are lower case and must not appear.
  g.params.push_back(ParamInfo{"a", AnnotationType::simple("A"), false, {}});
  // A union contributes its members one by one, and "nil" counts as a name like the others.
  g.edit_rare().types.push_back(AnnotationType::union_of({AnnotationType::simple("R"), AnnotationType::simple("nil")}));
  g.edit_rare().overloads.push_back(OverloadSig{{ParamInfo{"b", AnnotationType::simple("B"), false, {}}},
                                    {AnnotationType::simple("C")}, false, false});
  g.edit_rare().builds_field = std::make_pair(ArgPosition{1}, AnnotationType::simple("F"));
  std::unordered_set<std::string> names;
  g.collect_type_names(names);
  EXPECT_EQ(names, (std::unordered_set<std::string>{"A", "R", "nil", "B", "C", "F"}));
  // The summary form follows the same rule, its declared type last.
  AnnotationSummary summary;
  summary.params.push_back(ParamDoc{"a", {}, AnnotationType::simple("A"), false});
  summary.declared_type = AnnotationType::simple("D");
  std::unordered_set<std::string> summary_names;
  collect_type_names(summary, summary_names);
  EXPECT_EQ(summary_names, (std::unordered_set<std::string>{"A", "D"}));
}

TEST(FieldValueKinds, Equality) {
  using FVK = FieldValueKind;
  // Returning an FVK lets a table stand as an entry's value inside another table, which the nested
  // row needs.
  auto table = [](std::vector<TableFieldKind> entries) { return FVK(value_kind::Table{std::move(entries)}); };
  auto call = [](std::vector<std::string> callee, std::optional<std::string> first,
                 std::vector<std::optional<std::vector<std::string>>> paths) {
    return FVK(value_kind::FunctionCall{std::move(callee), std::move(first), {}, std::move(paths)});
  };
  struct Case {
    FVK a;
    FVK b;
    bool equal;
  };
  // Literals compare by their stored text, so "1" differs from "1.0" and the quote style matters.
  // Table entries compare in order, and a path list holding one nullopt is not equal to an empty
  // list.
  const Case cases[] = {
      {value_kind::String{}, value_kind::String{}, true},
      {value_kind::String{}, value_kind::String{"\"a\""}, false},
      {value_kind::String{"\"a\""}, value_kind::String{"'a'"}, false},
      {value_kind::String{}, value_kind::Number{}, false},
      {value_kind::Number{"1"}, value_kind::Number{"1.0"}, false},
      {value_kind::Number{"1"}, value_kind::Number{}, false},
      {value_kind::Unknown{}, value_kind::Unknown{}, true},
      {value_kind::Unknown{}, value_kind::Injected{}, false},
      {table({}), table({}), true},
      {table({}), table({{"a", value_kind::Nil{}}}), false},
      {table({{"a", value_kind::Nil{}}, {"b", value_kind::Boolean{}}}),
       table({{"b", value_kind::Boolean{}}, {"a", value_kind::Nil{}}}), false},
      {table({{"a", table({{"n", value_kind::Number{"1"}}})}}), table({{"a", table({{"n", value_kind::Number{"1"}}})}}),
       true},
      {call({"F"}, "x", {std::nullopt, std::vector<std::string>{"A", "b"}}),
       call({"F"}, "x", {std::nullopt, std::vector<std::string>{"A", "b"}}), true},
      {call({"F"}, "x", {}), call({"F"}, std::nullopt, {}), false},
      {call({"F"}, {}, {std::nullopt}), call({"F"}, {}, {}), false},
      {value_kind::FieldRef{{"a", "b"}}, value_kind::FieldRef{{"a"}}, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].a == cases[i].b, cases[i].equal);
    // The swapped comparison catches an equality that walks the entries of one side only, as with
    // an empty table against a table of one entry.
    EXPECT_EQ(cases[i].b == cases[i].a, cases[i].equal);
  }
  // The variant index is the stored index.
  EXPECT_EQ(static_cast<int>(FVK(value_kind::Unknown{}).kind()), 8);
  // These numbers pin the order of the alternatives; inserting or moving one ahead of them shifts
  // the index and fails here.
  EXPECT_EQ(static_cast<int>(FVK(value_kind::Injected{}).kind()), 9);
  EXPECT_EQ(static_cast<int>(GlobalKind(global_kind::Member{}).kind()), 6);
}

}  // namespace
}  // namespace orvane::engine::annotations
