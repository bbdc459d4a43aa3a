// Members of declared tables, the enum-builder merge, return groups, type names and generic parents.
#include "engine/annotations/table_members.hpp"

#include <gtest/gtest.h>

#include "engine/annotations/declaration_merge.hpp"
#include "engine/annotations/generic_parents.hpp"
#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/type_text.hpp"
#include "syntax/significant_tokens.hpp"

namespace orvane::engine::annotations {
namespace {

using syntax::SyntaxKind;
using testing::Lua;

// The class name is taken from the comment block attached to the node, without its generics or
// parents. A plain comment in between keeps the link, but an empty line breaks it, even one
// holding only spaces and tabs. A tag without a name gives no result.
TEST(TableMembers, ClassNameAboveNode) {
  struct Case {
    const char* source;
    const char* expected;  // "" for none
  };
  const Case cases[] = {
      {"t = {\n  ---@class B\n  inner = {},\n}\n", "B"},
      {"t = {\n  ---@class B<T> : Base\n  inner = {},\n}\n", "B"},
      {"t = {\n  ---@class B\n  -- plain\n  inner = {},\n}\n", "B"},
      {"t = {\n  ---@class B\n\n  inner = {},\n}\n", ""},
      {"t = {\n  ---@class B\n  \t\n  inner = {},\n}\n", ""},
      {"t = {\n  ---@class    \n  inner = {},\n}\n", ""},
      {"t = {\n  ---@class\n  inner = {},\n}\n", ""},
      {"t = { a = 1, ---@class B\n  inner = {},\n}\n", "B"},
      {"t = { a = 1,\n  inner = {},\n}\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Lua lua(c.source);
    const syntax::SyntaxNode field = lua.find(SyntaxKind::Field, "inner");
    auto found = class_name_above_node(field);
    // An absent result is mapped to "", which is also how the cases write "none". The first half
    // of the found pair is the name.
    EXPECT_EQ(found ? found->first : "", c.expected);
    // From the node's first token: the same name and comment start.
    const std::optional<syntax::TokenSpan> span = syntax::subtree_token_span(field);
    ASSERT_TRUE(span);
    // Compares the whole optional, so the lookup by token has to agree with the lookup by node in
    // the "none" cases too.
    EXPECT_EQ(class_name_above_token(field.tree(), span->first), found);
  }
}

TEST(TableMembers, ConstructorScanKeepsDeclaredMembers) {
  Lua lua(
      "local t = {\n"
      "  x = 1,\n"
      "  ---@type Frame\n"
      "  typed = f(),\n"
      "  cast = g() --[[@as Widget]],\n"
      "  neg = -n,\n"
      "  x = \"again\",\n"
      "  [1] = 2,\n"
      "  'positional',\n"
      "}\n");
  ClassDeclaration d;
  // x is declared beforehand with a type, visibility and range that the source would not give it.
  // Its two assignments in the table, `x = 1` and `x = "again"`, must leave all of that alone.
  d.members.push_back({"x", parse_annotation_type("string"), VISIBILITY_PRIVATE});
  d.member_ranges["x"] = {1, 2};
  scan_table_constructor_members(d, lua.nth(SyntaxKind::TableConstructor));
  std::vector<std::string> names;
  for (const FieldDoc& m : d.members) names.push_back(m.name);
  // New members are appended after the declared one in source order. The keys `[1]` and the
  // positional entry add nothing, and the second x does not add a duplicate.
  EXPECT_EQ(names, (std::vector<std::string>{"x", "typed", "cast", "neg"}));
  EXPECT_EQ(d.members[0].typ.to_text(), "string");
  EXPECT_EQ(d.member_ranges.at("x"), (syntax::TextRange{1, 2}));
  EXPECT_EQ(d.members[1].typ.to_text(), "Frame");
  EXPECT_EQ(d.members[2].typ.to_text(), "Widget");
  EXPECT_TRUE(d.annotated_members.contains("typed"));
  EXPECT_TRUE(d.annotated_members.contains("cast"));
  EXPECT_EQ(d.members[3].typ.to_text(), "number");
  // `neg` gets the type number from its unary minus, but no literal value is recorded for it,
  // since `-n` depends on a variable.
  EXPECT_FALSE(d.member_values.contains("neg"));
  // Only `neg` counts as inferred: x was declared beforehand, and `typed` and `cast` take their
  // types from annotations.
  EXPECT_EQ(d.inferred_members, std::unordered_set<std::string>{"neg"});
}

TEST(TableMembers, EnumBuilderAndRangeMerge) {
  NamePathSet builders{{"Enum", "Make"}};
  ClassDeclaration d;
  d.name = "Color";
  d.members.push_back({"Red", parse_annotation_type("number"), VISIBILITY_PUBLIC});
  // The arguments are A, Red, B, A with made-up ranges. Red is already a member, so the call adds
  // only two new ones, yet Red still takes up position 2 in the numbering.
  d.constructor_call = ConstructorCall{{"Enum", "Make"}, {{"A", {10, 13}}, {"Red", {14, 19}}, {"B", {20, 23}}, {"A", {24, 27}}}};
  apply_enum_builder_members(d, builders);
  // The call is cleared once it has been turned into members; further down, a call to a callee
  // that is no builder stays in place.
  EXPECT_FALSE(d.constructor_call);
  ASSERT_EQ(d.members.size(), 3u);
  EXPECT_EQ(d.members[1].name, "A");
  // Values are 1-based argument positions and the last one wins: A comes at 1 and 4 and gets "4",
  // while B at 3 gets "3". The range of A comes from the same last argument.
  EXPECT_EQ(d.member_values.at("A"), "4");
  EXPECT_EQ(d.member_values.at("B"), "3");
  EXPECT_EQ(d.member_ranges.at("A"), (syntax::TextRange{24, 27}));

  ClassDeclaration other;
  other.constructor_call = ConstructorCall{{"Other"}, {{"A", {}}}};
  apply_enum_builder_members(other, builders);
  EXPECT_TRUE(other.constructor_call);

  ClassDeclaration dest, src;
  dest.member_ranges["a"] = {1, 1};
  src.member_ranges["a"] = {2, 2};
  src.member_ranges["b"] = {3, 3};
  src.member_ranges["c"] = {4, 4};
  src.member_origins["c"] = "/c.lua";
  // Only c is added, because it has its own origin. The existing range of a is kept, which leaves
  // two entries.
  merge_member_ranges(dest, src);  // no origin for b: skipped
  EXPECT_EQ(dest.member_ranges.size(), 2u);
  EXPECT_EQ(dest.member_origins.at("c"), "/c.lua");
  src.origin = "/src.lua";
  // Now that `src` has an origin of its own, b can fall back on it and is added. The range of a
  // stays `{1, 1}` through both merges, since the destination's entry wins.
  merge_member_ranges(dest, src);
  EXPECT_EQ(dest.member_origins.at("b"), "/src.lua");
  EXPECT_EQ(dest.member_ranges.at("a"), (syntax::TextRange{1, 1}));
}

TEST(TableMembers, KeyTree) {
  Lua lua("t = { a = 1, b = { c = { d = 1 } }, [\"x\"] = 2, 3 }\n");
  auto keys = table_constructor_keys(lua.nth(SyntaxKind::TableConstructor));
  // Only keys written as plain names are listed, so `["x"]` and the positional 3 are absent.
  // Nested tables become children, which gives the chain b, c, d.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].name, "a");
  EXPECT_EQ(keys[0].range.start, lua.offset("a ="));
  ASSERT_EQ(keys[1].children.size(), 1u);
  ASSERT_EQ(keys[1].children[0].children.size(), 1u);
  EXPECT_EQ(keys[1].children[0].children[0].name, "d");
}

TEST(DeclarationMerge, EnumBuilderMergeCopiesOnlyWhenNeeded) {
  NamePathSet builders{{"Enum", "Make"}};
  std::vector<ClassDeclaration> plain(2);
  auto same = merge_declared_annotations(plain, builders);
  EXPECT_FALSE(same.is_copy());
  // When no builder call applies, the result refers to the caller's own list, so that list has to
  // stay alive as long as the result is used.
  EXPECT_EQ(&same.get(), &plain);

  std::vector<ClassDeclaration> built(3);
  // Only this declaration has a matching builder call. It is enough to cause a copy of the whole
  // list, in which the other declarations, including the unmatched call at index 2, are carried
  // over.
  built[1].constructor_call = ConstructorCall{{"Enum", "Make"}, {{"A", {}}}};
  built[2].constructor_call = ConstructorCall{{"Other"}, {{"A", {}}}};
  auto merged = merge_declared_annotations(built, builders);
  ASSERT_TRUE(merged.is_copy());
  EXPECT_EQ(merged.get()[1].members.size(), 1u);
  EXPECT_TRUE(merged.get()[2].constructor_call);
  EXPECT_TRUE(built[1].constructor_call);  // the caller's list is untouched
  // The same input without any builders needs no copy, so it is the match and not the mere
  // presence of a constructor call that causes one.
  EXPECT_FALSE(merge_declared_annotations(built, {}).is_copy());
}

TEST(DeclarationMerge, ReturnGroups) {
  // Lowering that names the written type, so results are easy to read.
  AnnotationLowering lower = [](const AnnotationType& t) -> std::optional<core::ValueType> {
    if (t.is_simple("unlowerable")) return std::nullopt;
    return core::ValueType::type_variable(t.to_text());
  };
  // Each parenthesised tuple is one group, and types are combined by position across the groups.
  // Position 0 joins number with nil into `number?`; position 1 joins string with string and keeps
  // both, with no removal of duplicates.
  auto groups = collect_members(parse_annotation_type("(number, string) | (nil, string)"));
  ASSERT_EQ(groups.size(), 2u);
  auto s = convert_annotation_signatures(groups, lower);
  ASSERT_EQ(s.position_types.size(), 2u);
  EXPECT_EQ(s.position_annotations[0].to_text(), "number?");
  EXPECT_EQ(s.position_annotations[1].to_text(), "string | string");
  EXPECT_EQ(s.position_types[0], core::ValueType::type_variable("number?"));
  // With more than one group, each also becomes a return-only overload, which keeps the link
  // between positions that the combined types lose.
  EXPECT_EQ(s.group_overloads.size(), 2u);
  EXPECT_TRUE(s.group_overloads[0].is_return_only);

  // A one-position tuple only comes from a return annotation.
  s = convert_annotation_signatures(collect_members(parse_return_annotation("(number x) | (nil, string err)", false).typ),
                                    lower);
  // The groups differ in length. Position 0 takes its name from the first group, while position 1
  // exists only in the second and takes the name `err` from there.
  EXPECT_EQ(s.position_names, (std::vector<std::optional<std::string>>{"x", "err"}));
  EXPECT_EQ(s.position_annotations[1].to_text(), "string?");  // nil for the missing position, first

  // A single group already says everything through its positions, so it produces no overloads. The
  // vararg part counts as a position of its own, which makes two.
  s = convert_annotation_signatures(collect_members(parse_annotation_type("(number, ...string)")), lower);
  EXPECT_EQ(s.position_types.size(), 2u);
  EXPECT_TRUE(s.group_overloads.empty());
  s = convert_annotation_signatures(collect_members(parse_annotation_type("(a, b) | (c, ...string)")), lower);
  // The vararg flag belongs to each group separately: `(a, b)` does not get it from `(c,
  // ...string)`.
  ASSERT_EQ(s.group_overloads.size(), 2u);
  EXPECT_FALSE(s.group_overloads[0].is_vararg);
  EXPECT_TRUE(s.group_overloads[1].is_vararg);

  s = convert_annotation_signatures(collect_members(parse_annotation_type("(unlowerable, x)")), lower);
  // A type that cannot be lowered becomes `any` rather than being dropped, so later positions keep
  // their index.
  EXPECT_EQ(s.position_types[0], core::ValueType::any());

  // A union of plain types has no tuple in it and therefore no groups, and converting an empty
  // group list gives an empty result.
  EXPECT_TRUE(collect_members(parse_annotation_type("string | number")).empty());
  EXPECT_TRUE(convert_annotation_signatures({}, lower).position_types.empty());
}

// Names are gathered from parents, member types, overload signatures, related names and the text
// map. Each source holds names of its own here, so a source that is skipped makes at least one
// check fail.
TEST(DeclarationMerge, DocTypeNames) {
  ClassDeclaration d;
  d.parents = {"Base<Item>", "fun(: broken"};
  d.members.push_back({"m", parse_annotation_type("Map<K, V>"), VISIBILITY_PUBLIC});
  TypeParseState state;
  d.overloads.push_back(*parse_fun_signature("fun(a: Arg): Ret", state));
  d.related_names.push_back({"Rel", {"R1"}});
  d.text_map["k"] = "FromMap";
  std::unordered_set<std::string> names;
  collect_doc_type_names(d, names);
  for (const char* n : {"Base", "Item", "Map", "K", "V", "Arg", "Ret", "Rel", "R1", "FromMap"}) {
    EXPECT_TRUE(names.contains(n)) << n;
  }
  // A parent text that does not parse is kept whole as a name instead of being lost or split.
  EXPECT_TRUE(names.contains("fun(: broken"));
}

TEST(GenericParents, HeadsInstantiationsAndIndexSignatures) {
  auto head = parse_annotation_type_text("Frame");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->base, "Frame");
  EXPECT_TRUE(head->args.empty());
  // Neither function types nor the built-in `table`, with or without arguments, is a class head.
  // `tablelib` below shows that `table` is compared as a whole word and not as a prefix.
  EXPECT_FALSE(parse_annotation_type_text("fun<T>(x: T)"));
  EXPECT_FALSE(parse_annotation_type_text("table<K, V>"));
  // The built-in type, which no class map entry of the name `table` may stand for.
  EXPECT_FALSE(parse_annotation_type_text("table"));
  EXPECT_EQ(parse_annotation_type_text("tablelib")->base, "tablelib");
  EXPECT_EQ(parse_annotation_type_text("Box<T>")->args.size(), 1u);

  ClassLookup classes = [](std::string_view name) -> std::optional<core::TableIndex> {
    if (name == "Box") return core::TableIndex(7);
    return std::nullopt;
  };
  std::vector<std::string> seen_generics;
  // Records the generics it is handed, so the test can check what was passed in as well as what
  // came out. It lowers only `T` and gives nothing for any other type.
  GenericLowering lower = [&](const AnnotationType& t, std::span<const GenericDecl> g) -> std::optional<core::ValueType> {
    for (const GenericDecl& d : g) seen_generics.push_back(d.name);
    if (t.is_simple("T")) return core::ValueType::type_variable("T");
    return std::nullopt;
  };
  std::vector<std::string> parents{"Plain", "Missing<T>", "Box<T>", "Box<string>"};
  std::vector<std::string> generic_names{"T"};
  auto inst = generic_parent_arguments(parents, generic_names, classes, lower);
  // Only `Box<T>` remains of the four parents: `Plain` has no arguments, `Missing` is not found by
  // the class lookup, and `Box<string>` has an argument that does not mention the class's generic.
  ASSERT_EQ(inst.size(), 1u);
  EXPECT_EQ(inst[0].class_id, core::TableIndex(7));
  EXPECT_EQ(inst[0].args, std::vector<core::ValueType>{core::ValueType::type_variable("T")});
  // Across all four parents the lowering is handed a generic just once.
  EXPECT_EQ(seen_generics, std::vector<std::string>{"T"});

  ClassDeclaration kv;
  kv.generic_names = {"K", "V"};
  kv.parents = {"Base", "table<K, V>"};
  // The signature is found in the `table<K, V>` parent although another parent comes before it, so
  // the search does not stop at the first entry.
  auto sig = generic_index_signature(kv);
  ASSERT_TRUE(sig);
  EXPECT_EQ(sig->first.to_text(), "K");

  ClassDeclaration t;
  t.generic_names = {"T"};
  t.parents = {"table<string, number>"};
  t.members.push_back({"[T]", parse_annotation_type("number"), VISIBILITY_PUBLIC});
  // Neither source qualifies: `table<string, number>` mentions no generic of the class, and `[T]`
  // is generic in its key only, while its value is number.
  EXPECT_FALSE(generic_index_signature(t));

  ClassDeclaration m;
  m.generic_names = {"T"};
  m.members.push_back({"[string]", parse_annotation_type("T"), VISIBILITY_PUBLIC});
  // For an index member it is the value type that has to use a generic. `[string]` with value `T`
  // gives a signature, and changing only that value to number takes it away again.
  sig = generic_index_signature(m);
  ASSERT_TRUE(sig);
  EXPECT_EQ(sig->first.to_text(), "string");
  m.members.back().typ = parse_annotation_type("number");
  EXPECT_FALSE(generic_index_signature(m));

  ClassDeclaration none;
  none.parents = {"table<K, V>"};
  // K and V are not declared as generics of this class, so the same parent text that worked for
  // `kv` gives no signature.
  EXPECT_FALSE(generic_index_signature(none));
}

}  // namespace
}  // namespace orvane::engine::annotations
