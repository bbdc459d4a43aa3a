// Built-name application: one class per builder chain, its parent, its fields with generic
// substitution, outer calls first.
#include <gtest/gtest.h>

#include <string>

#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/scan_built_name.hpp"
#include "engine/annotations/scan_index_fixtures.hpp"
#include "engine/annotations/tree_walks.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::Lua;
using testing::simple;

// Gives most tests here one index to match Lua text against: New only names a class, while
// Lib.NewBuilder also ties the class to the table Builder, through which a parent and fields are
// found. The tests parse a snippet, apply an index to its tree and compare the classes that come
// back, so an entry changed here shifts the expected results of several tests at once.
BuiltNameIndex builder_index() {
  BuiltNameIndex index;
  index.name_param_by_path = {{"Lib.NewBuilder", 1}, {"New", 1}};
  index.builder_by_path = {{"Lib.NewBuilder", "Builder"}};
  index.parent_by_builder = {{"Builder", "Base"}};
  // Builder.AddField gives its fields the type string, whereas Builder.Typed declares the generic
  // T and binds it from the argument at its backtick parameter: Typed('f', 'number') makes f a
  // table of string to number. The closing 1 is the argument that holds the field's name.
  index.field_builders = {{"Builder.AddField", FieldBuilder{{}, {}, simple("string"), 1}},
                          {"Builder.Typed",
                           FieldBuilder{{GenericDoc{"T", std::nullopt}},
                                        {ParamInfo{"name", simple("string"), false, {}},
                                         ParamInfo{"type", AnnotationType::backtick(simple("T")), false, {}}},
                                        AnnotationType::parameterized("table", {simple("string"), simple("T")}),
                                        1}}};
  return index;
}

// The default index is a temporary that lives until the full expression holding the call ends, and
// the classes come back by value, so callers can keep them after the local Lua is gone.
std::vector<ClassDeclaration> apply(std::string_view text, bool prefix = false,
                                    const BuiltNameIndex& index = builder_index()) {
  const Lua lua(text);
  return apply_built_names(lua.tree, 0, index, prefix);
}

std::vector<std::string> names_of(const std::vector<ClassDeclaration>& classes) {
  std::vector<std::string> out;
  for (const ClassDeclaration& c : classes) out.push_back(c.name);
  return out;
}

TEST(BuiltNameApply, WhichStatementsBuild) {
  struct Case {
    const char* text;
    std::vector<std::string> classes;
  };
  // A repeated name gives one class. What counts in a local statement is the number of values, not
  // of names: `local a, b = New('Foo')` builds, `local A, B = New('Foo'), other` does not. Bodies
  // of if and for are searched, function bodies are not, and the name must be a plain string
  // literal.
  const Case cases[] = {
      {"local A = New('Foo')\nlocal B = New('Foo')", {"Foo"}},
      {"local A, B = New('Foo'), other", {}},
      {"A = New('Foo')", {"Foo"}},
      {"New('Foo')", {"Foo"}},
      {"if x then New('A') end for i = 1, 2 do New('B') end", {"A", "B"}},
      {"function f() New('Foo') end", {}},
      {"New(name)", {}},
      {"New('A' .. x)", {}},
      {"local a, b = New('Foo')", {"Foo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(names_of(apply(c.text)), c.classes);
  }
  // With no naming paths in the index, the same call that built Foo above builds nothing.
  EXPECT_TRUE(apply("New('Foo')", false, BuiltNameIndex{}).empty());
}

TEST(BuiltNameApply, ParentFieldsAndSites) {
  const char* text = "local Item = Lib:NewBuilder('Item'):AddField('count'):AddField('_label'):AddField('count')"
                     ":AddField(name):Other('x')\nlocal Plain = New('Plain')";
  // The tree is kept here instead of going through apply, because the range checks below need
  // offsets from the same Lua object.
  const Lua lua(text);
  const auto classes = apply_built_names(lua.tree, 0, builder_index(), true);
  ASSERT_EQ(classes.size(), 2u);
  const ClassDeclaration& item = classes[0];
  EXPECT_EQ(item.name, "Item");
  EXPECT_EQ(item.parents, std::vector<std::string>{"Base"});
  // The range covers the name literal with its quotes, hence 6 for the four letters of Item.
  EXPECT_EQ(item.class_line, (syntax::TextRange{lua.offset("'Item'"), lua.offset("'Item'") + 6}));
  // Outer calls first; duplicates kept; the first found site stays.
  const std::vector<FieldDoc> expected = {{"count", simple("string"), VISIBILITY_PUBLIC},
                                          {"_label", simple("string"), VISIBILITY_PROTECTED},
                                          {"count", simple("string"), VISIBILITY_PUBLIC}};
  EXPECT_EQ(item.members, expected);
  // The chain is walked from its outermost call inwards, so the last 'count' in the text is the
  // first one met, and its site is the one kept.
  const std::size_t outer_count = std::string_view(text).rfind("'count'");
  EXPECT_EQ(item.member_ranges.at("count").start, outer_count);
  // Ranges are keyed by field name, so the two count members share one entry beside _label.
  // AddField(name) adds nothing, having no literal name, and neither does Other, which is no field
  // builder.
  EXPECT_EQ(item.member_ranges.size(), 2u);
  EXPECT_TRUE(classes[1].parents.empty());
  EXPECT_TRUE(classes[1].members.empty());
  // Member 1 is _label: the underscore makes it protected only when the prefix flag is on.
  EXPECT_EQ(apply(text, false)[0].members[1].visibility, VISIBILITY_PUBLIC);
}

TEST(BuiltNameApply, GenericFieldTypes) {
  struct Case {
    const char* call;
    AnnotationType type;
  };
  const auto table_of = [](const char* t) { return AnnotationType::parameterized("table", {simple("string"), simple(t)}); };
  // A string literal or a bare name binds T. A dotted expression such as a.b, or a missing
  // argument, leaves T unbound, and the field is still added with T standing in its type.
  const Case cases[] = {
      {"Lib.NewBuilder('C'):Typed('f', 'number')", table_of("number")},
      {"Lib.NewBuilder('C'):Typed('f', Frame)", table_of("Frame")},
      {"Lib.NewBuilder('C'):Typed('f', a.b)", table_of("T")},
      {"Lib.NewBuilder('C'):Typed('f')", table_of("T")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    const auto classes = apply(c.call);
    ASSERT_EQ(classes.size(), 1u);
    ASSERT_EQ(classes[0].members.size(), 1u);
    EXPECT_EQ(classes[0].members[0].typ, c.type);
  }
}

TEST(BuiltNameApply, SubstituteGenericNames) {
  const std::unordered_map<std::string, std::string> names = {{"T", "number"}};
  const AnnotationType t = simple("T");
  const AnnotationType fun = AnnotationType(ty::Fun{{ParamInfo{"x", t, false, {}}}, {t}, false});
  struct Case {
    AnnotationType in;
    AnnotationType out;
  };
  // Substitution descends into unions, arrays, non-nil wrappers and type arguments. It leaves
  // alone names absent from the map, the base name of a parameterized type (T with argument T
  // becomes T with argument number), backtick types, and function types even when their parameters
  // and returns mention T.
  const Case cases[] = {
      {t, simple("number")},
      {simple("U"), simple("U")},
      {AnnotationType::union_of({t, simple("nil")}), AnnotationType::union_of({simple("number"), simple("nil")})},
      {AnnotationType::array(AnnotationType::non_nil(t)), AnnotationType::array(AnnotationType::non_nil(simple("number")))},
      {AnnotationType::parameterized("T", {t}), AnnotationType::parameterized("T", {simple("number")})},
      {AnnotationType::backtick(t), AnnotationType::backtick(t)},
      {fun, fun},
  };
  for (const Case& c : cases) EXPECT_EQ(substitute_generic_names(c.in, names), c.out) << c.in.to_text();
}

TEST(BuiltNameApply, ScanBuiltNameCollectsThenApplies) {
  StubScanIndex stubs;
  ExternalGlobal naming = testing::member_global("Lib", {}, "Define");
  // Position 2 counts the arguments as written after the colon call, so self is 1 and 'Thing' is
  // 2.
  naming.edit_rare().built_name = 2;
  stubs.annotated = {naming};
  const Lua lua("Lib:Define(self, 'Thing')");
  const auto classes = scan_built_name(lua.tree, 0, stubs, {}, false);
  EXPECT_EQ(names_of(classes), std::vector<std::string>{"Thing"});
}

// The file's matches found once give the classes each scan finds alone, when matched
// against keys equal to the index's; matches against other keys are not read.
TEST(BuiltNameApply, SharedMatchesGiveTheSameClasses) {
  const std::string text =
      "local A = New('Foo')\nlocal B, C = New('Skip'), 1\nLib.NewBuilder('Made'):AddField('x'):AddField('y')\n"
      "if x then New('Foo') New('Bar') end\nlocal D = Lib.NewBuilder('Made')";
  const Lua lua(text);
  const std::vector<syntax::Statement> statements = lua.flat_statements();
  const BuiltNameIndex index = builder_index();
  const std::vector<ClassDeclaration> alone = apply_built_names(lua.tree, 0, index, false, &statements);
  EXPECT_EQ(names_of(alone), (std::vector<std::string>{"Foo", "Made", "Bar"}));
  // A separate map with the same contents, so the shared matches are not tied to the index's own
  // map object.
  const NameParamMap equal_keys = index.name_param_by_path;
  const BuiltNameCalls shared = match_built_name_calls(statements, equal_keys);
  // Matches keep repeats: Foo twice, Made twice and Bar once make five, which the class list
  // reduces to three. Skip is not matched, as its statement has two values.
  EXPECT_EQ(shared.matches.size(), 5u);
  EXPECT_EQ(apply_built_names(lua.tree, 0, index, false, &statements, &shared), alone);
  // Nothing in the text calls Other.Make, so reading these matches would yield no classes. Getting
  // the full list back shows that the scan did its own matching.
  const NameParamMap other_keys = {{"Other.Make", 1}};
  const BuiltNameCalls other = match_built_name_calls(statements, other_keys);
  EXPECT_EQ(apply_built_names(lua.tree, 0, index, false, &statements, &other), alone);
  // Without the statements they were found over, the matches are not read either.
  EXPECT_EQ(apply_built_names(lua.tree, 0, index, false, nullptr, &other), alone);
}

}  // namespace
}  // namespace orvane::engine::annotations
