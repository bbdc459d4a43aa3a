// Class-defining calls: which function a call matches, what its arguments give, and the
// fields of a table-literal argument with their nested classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "engine/annotations/defclass_call.hpp"
#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/scan_index_fixtures.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::Lua;
using testing::simple;

DefclassFunction named_at(std::uint64_t position, std::vector<std::string> constraints = {}) {
  DefclassFunction f;
  f.name_positions = {position};
  f.first_name_position = position;
  f.constraint_names = std::move(constraints);
  return f;
}

std::unordered_map<std::string, DefclassFunction> functions() {
  std::unordered_map<std::string, DefclassFunction> out;
  DefclassFunction with_parent = named_at(0, {"Lib"});
  with_parent.parent_position = 1;
  with_parent.parent_generic = "P";
  with_parent.parameterized_constraints = {{"Base", {"P", "number"}}};
  out["Lib.NewClass"] = with_parent;
  out["NewClass"] = named_at(0, {"Short"});
  out["Other.NewClass"] = named_at(0, {"Long"});
  DefclassFunction mixed = named_at(0);
  mixed.varargs_are_names = true;
  out["Lib.Mixed"] = mixed;
  DefclassFunction table = named_at(0);
  table.name_position = 1;
  table.first_name_position.reset();
  table.element_type = simple("Frame");
  out["Lib.Define"] = table;
  return out;
}

struct Matched {
  std::string name;
  std::vector<std::string> parents;
};

std::optional<Matched> match_defclass(std::string_view text, std::optional<std::string_view> addon_local = std::nullopt,
                             ChainMatchScratch* scratch = nullptr) {
  const Lua lua(text);
  const auto map = functions();
  const DefclassKeys keys(map);
  const FileStringConstants constants;
  const ClassNameContext context{constants, addon_local, std::nullopt};
  auto call = scratch ? match_defclass_call(lua.first_value().node(), keys, context, *scratch)
                      : match_defclass_call(lua.first_value().node(), keys, context);
  if (!call) return std::nullopt;
  return Matched{call->class_name, call->parent_texts};
}

TEST(DefclassCall, WhichFunctionMatches) {
  struct Case {
    const char* text;
    std::optional<std::vector<std::string>> parents;  // nothing: no match
  };
  const Case cases[] = {
      {"local v = Lib.NewClass('A')", std::vector<std::string>{"Lib"}},
      // Suffix rule: the longer of NewClass and Other.NewClass.
      {"local v = Lib.Sub.NewClass('A')", std::vector<std::string>{"Long"}},
      {"local v = NewClass('A')", std::vector<std::string>{"Short"}},
      {"local v = MyNewClass('A')", std::nullopt},
      // A method call on a call result has its method name as its only segment.
      {"local v = GetLib():NewClass('A')", std::vector<std::string>{"Short"}},
      {"local v = GetLib():Mixed('A')", std::vector<std::string>{}},
      {"local v = Mixed('A')", std::nullopt},
      // The outer call matches nothing: its receiver decides, the outer arguments are ignored.
      {"local v = Lib.NewClass('A', 'P'):Extend('B', 'Q')", std::vector<std::string>{"Lib", "P"}},
      {"local v = Lib.NewClass(name)", std::nullopt},
      {"local v = (f)('A')", std::nullopt},
  };
  // One scratch kept across all the calls, as a scan keeps it, answers as fresh buffers.
  ChainMatchScratch scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (ChainMatchScratch* buffers : {static_cast<ChainMatchScratch*>(nullptr), &scratch}) {
      const auto matched = match_defclass(c.text, std::nullopt, buffers);
      ASSERT_EQ(matched.has_value(), c.parents.has_value());
      if (matched) { EXPECT_EQ(matched->parents, *c.parents); }
    }
  }
}

TEST(DefclassCall, ParentsAndInstantiations) {
  const auto map = functions();
  const DefclassKeys keys(map);
  const FileStringConstants constants;
  const ClassNameContext context{constants, "ADDON", std::nullopt};
  auto read = [&](std::string_view text) {
    const Lua lua(text);
    return match_defclass_call(lua.first_value().node(), keys, context).value();
  };
  DefclassCall call = read("local v = Lib.NewClass('A', Parent)");
  EXPECT_EQ(call.parent_texts, (std::vector<std::string>{"Lib", "Parent"}));
  EXPECT_EQ(call.parent_instantiations,
            (std::vector<std::pair<std::string, std::vector<std::string>>>{{"Base", {"Parent", "number"}}}));
  EXPECT_TRUE(call.addon_named);
  call = read("local v = Lib.NewClass('A', 'Lib')");
  EXPECT_EQ(call.parent_texts, (std::vector<std::string>{"Lib"}));
  call = read("local v = Lib.NewClass('A', a.b)");
  EXPECT_EQ(call.parent_texts, (std::vector<std::string>{"Lib"}));
  EXPECT_TRUE(call.parent_instantiations.empty());
  call = read("local v = Lib.Mixed('C', 'A', x, \"B\", 'A')");
  EXPECT_EQ(call.parent_texts, (std::vector<std::string>{"A", "B"}));
  // Named by the add-on-name local rather than the first name position.
  call = read("local v = Lib.Define('X', {})");
  EXPECT_FALSE(call.addon_named);
  const Lua lua("local v = Lib.Define(ADDON, { a = 1 })");
  const FileStringConstants none;
  const ClassNameContext with_addon{none, "ADDON", "MyAddon"};
  auto named = match_defclass_call(lua.first_value().node(), keys, with_addon);
  ASSERT_TRUE(named);
  EXPECT_EQ(named->class_name, "MyAddon");
  EXPECT_TRUE(named->addon_named);
  EXPECT_EQ(named->element_type, simple("Frame"));
  ASSERT_TRUE(named->table);
  EXPECT_EQ(named->table->text(), "{ a = 1 }");
}

TEST(DefclassCall, TableFieldsAndNestedClasses) {
  // Literals without named fields (`e`, `l`, and the positional one inside `l`) declare no class.
  const Lua lua("local v = { a = 1, sub = { b = 2, deep = { c = 3 } }, [k] = 4, 5, a = 6, _p = 7, "
                "e = {}, l = { 1, [k] = 2, { x = 1 } } }");
  const syntax::TextSize second_a = lua.offset("a = 6");
  struct Case {
    AnnotationType type;
    std::optional<std::string> parent;
  };
  // A field type that is not a plain name is copied whole into each member, and parents no nested class.
  const AnnotationType either = AnnotationType::union_of({simple("Frame"), simple("nil")});
  for (const Case& c : {Case{simple("Frame"), "Frame"}, Case{simple("any"), std::nullopt}, Case{either, std::nullopt}}) {
    std::vector<ClassDeclaration> out;
    std::vector<FieldDoc> members;
    MemberRangeMap sites;
    declare_table_fields("Foo", lua.first_value().node(), c.type, out, members, sites, true);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].name, "Foo_sub_deep");
    EXPECT_EQ(out[1].name, "Foo_sub");
    EXPECT_EQ(out[1].members, (std::vector<FieldDoc>{{"b", c.type, VISIBILITY_PUBLIC},
                                                    {"deep", simple("Foo_sub_deep"), VISIBILITY_PUBLIC}}));
    EXPECT_EQ(out[1].parents, c.parent ? std::vector<std::string>{*c.parent} : std::vector<std::string>{});
    EXPECT_EQ(members, (std::vector<FieldDoc>{{"a", c.type, VISIBILITY_PUBLIC},
                                             {"sub", simple("Foo_sub"), VISIBILITY_PUBLIC},
                                             {"a", c.type, VISIBILITY_PUBLIC},
                                             {"_p", c.type, VISIBILITY_PROTECTED},
                                             {"e", c.type, VISIBILITY_PUBLIC},
                                             {"l", c.type, VISIBILITY_PUBLIC}}));
    EXPECT_EQ(sites.at("a").start, second_a);
    EXPECT_EQ(sites.size(), 5u);
  }
}

// A big literal: members keep field order, the last site of a repeated key wins, and bracket
// keys and positional values are skipped; with keys all distinct or some repeated, and with a
// nested literal (a class of its own) early, late or nowhere among plain fields. The records
// keep their names once the tree is gone.
TEST(DefclassCall, BigLiteralsKeepOrderAndLastSites) {
  struct Case {
    const char* what;
    int distinct;  // keys are k0 .. k(distinct - 1), each reused after that many fields
    int nested_at;  // the field that holds a nested literal, -1 for none
  };
  const Case cases[] = {
      {"distinct keys", 6000, -1},      {"repeated keys", 4500, -1},
      {"nested literal late", 6000, 5990}, {"nested literal first", 6000, 0},
      {"repeated keys, nested late", 4500, 5990},
  };
  for (const Case& c : cases) {
    std::string text = "local v = { ";
    std::vector<FieldDoc> expected;
    std::map<std::string, syntax::TextSize> last;
    for (int i = 0; i < 6000; ++i) {
      const std::string name = (i % 3 == 0 ? "_k" : "k") + std::to_string(i * 7919 % c.distinct);
      last[name] = static_cast<syntax::TextSize>(text.size());
      const Visibility visibility = i % 3 == 0 ? VISIBILITY_PROTECTED : VISIBILITY_PUBLIC;
      if (i == c.nested_at) {
        text += name + " = { x = 1 }, ";
        expected.push_back(FieldDoc{name, simple("Foo_" + name), visibility});
      } else {
        text += name + " = 1, ";
        expected.push_back(FieldDoc{name, simple("any"), visibility});
      }
      if (i % 100 == 0) text += "[x] = 2, 3, ";
    }
    text += "}";
    std::vector<ClassDeclaration> out;
    std::vector<FieldDoc> members;
    MemberRangeMap sites;
    {
      // The records outlive the tree and its text.
      const Lua lua(text);
      declare_table_fields("Foo", lua.first_value().node(), simple("any"), out, members, sites, true);
    }
    std::fill(text.begin(), text.end(), ' ');
    EXPECT_EQ(out.size(), c.nested_at < 0 ? 0u : 1u) << c.what;
    EXPECT_TRUE(members == expected) << c.what;
    ASSERT_EQ(sites.size(), last.size()) << c.what;
    for (const auto& [name, start] : last) {
      ASSERT_TRUE(sites.contains(name)) << c.what << " " << name;
      EXPECT_EQ(sites.at(name), (syntax::TextRange{start, static_cast<syntax::TextSize>(start + name.size())}))
          << c.what << " " << name;
    }
  }
}

TEST(DefclassCall, DeepInputsNeedNoDeepStack) {
  std::string text = "local v = Lib.NewClass('A')";
  for (int i = 0; i < 10000; ++i) text += ":M()";
  EXPECT_TRUE(match_defclass(text));
  std::string nested = "local v = ";
  for (int i = 0; i < 5000; ++i) nested += "{ a = ";
  nested += "1";
  for (int i = 0; i < 5000; ++i) nested += " }";
  const Lua lua(nested);
  std::vector<ClassDeclaration> out;
  std::vector<FieldDoc> members;
  MemberRangeMap sites;
  declare_table_fields("Foo", lua.first_value().node(), simple("any"), out, members, sites, false);
  // The parser bounds the nesting it keeps; every level it kept becomes a class.
  EXPECT_GT(out.size(), 100u);
  EXPECT_EQ(out.back().name, "Foo_a");
}

}  // namespace
}  // namespace orvane::engine::annotations
