// The data-class aliases of three stub type names, and the scanned globals a stub store leaves out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stub_gen/scanned_globals.hpp"
#include "stub_gen/stub_type_aliases.hpp"

namespace orvane::stub_gen {
namespace {

namespace ty = engine::annotations::ty;
using engine::annotations::AnnotationType;
using engine::annotations::ClassDeclaration;
using engine::annotations::ExternalGlobal;
using engine::annotations::ParamInfo;

// Checks two edits made in place on vectors of scanned declarations: stub_type_aliases widens
// three type names into unions with their data classes, and prune_scanned_globals erases records.
// The first test puts the names both where they must change and where they must stay, makes one
// call and then compares position by position. Expected types are built with the same two helpers
// as the input.
AnnotationType simple(const char* name) { return AnnotationType::simple(name); }
// Puts the data class first and keeps the stub name second, so colorRGB is expected as the union
// of ColorRGBData and colorRGB.
AnnotationType aliased(const char* data_class, const char* name) {
  return AnnotationType::union_of({simple(data_class), simple(name)});
}

TEST(StubTypeAliases, ParameterAndFieldTypesTakeTheDataClass) {
  // Names colorRGB as parameter and as return, so one value shows that the first is rewritten and
  // the second is not.
  ty::Fun callback;
  callback.params = {ParamInfo{"c", simple("colorRGB")}};
  callback.returns = {simple("colorRGB")};
  ExternalGlobal global;
  // The four parameters cover a name inside an optional, one inside an array, one that differs
  // only in letter case, and one inside a function type.
  global.params = {ParamInfo{"a", AnnotationType::optional_of(simple("colorRGBA"))},
                   ParamInfo{"b", AnnotationType::array(simple("ItemLocation"))},
                   ParamInfo{"c", simple("colorrgb")}, ParamInfo{"d", callback}};
  global.edit_rare().types = {simple("colorRGB")};  // the global's own type is left alone
  // The overload repeats the split: its parameter type is to change, its return type is not.
  global.edit_rare().overloads.push_back({{ParamInfo{"x", simple("ItemLocation")}}, {simple("colorRGB")}, false, false});
  ClassDeclaration declaration;
  declaration.members = {{"color", simple("colorRGB")}, {"untyped", simple("")}};
  declaration.overloads.push_back({{ParamInfo{"y", simple("colorRGBA")}}, {}, false, false});
  // The vectors hold copies, so callback keeps its old types and can serve as the base of the
  // expected value below.
  std::vector<ExternalGlobal> globals = {global};
  std::vector<ClassDeclaration> classes = {declaration};

  stub_type_aliases(globals, classes);

  const ExternalGlobal& g = globals[0];
  EXPECT_EQ(g.params[0].typ,
            AnnotationType::optional_of(aliased("ColorRGBAData", "colorRGBA")));  // replaced where it stands
  EXPECT_EQ(g.params[1].typ, AnnotationType::array(aliased("ItemLocationData", "ItemLocation")));
  // The match is case-sensitive: colorrgb is not colorRGB and stays a plain type.
  EXPECT_EQ(g.params[2].typ, simple("colorrgb"));
  ty::Fun rewritten = callback;
  rewritten.params[0].typ = aliased("ColorRGBData", "colorRGB");
  EXPECT_EQ(g.params[3].typ, AnnotationType(rewritten));  // returns inside the function type stay
  EXPECT_EQ(g.rare().types[0], simple("colorRGB"));
  EXPECT_EQ(g.rare().overloads[0].params[0].typ, aliased("ItemLocationData", "ItemLocation"));
  EXPECT_EQ(g.rare().overloads[0].returns[0], simple("colorRGB"));
  EXPECT_EQ(classes[0].members[0].typ, aliased("ColorRGBData", "colorRGB"));
  EXPECT_EQ(classes[0].members[1].typ, simple(""));
  EXPECT_EQ(classes[0].overloads[0].params[0].typ, aliased("ColorRGBAData", "colorRGBA"));
}

TEST(ScannedGlobals, PruningDropsTheNamespaceAndDottedPathRecords) {
  const auto named = [](const char* name, engine::annotations::GlobalKind kind) {
    ExternalGlobal global;
    global.name = name;
    global.kind = std::move(kind);
    return global;
  };
  // Two records must go: the one named __addon_ns__, and B, whose path holds x. C is a method with
  // an empty path and stays, so having a member name is not what drops a record.
  std::vector<ExternalGlobal> globals = {
      named("A", engine::annotations::global_kind::Function{}),
      named("__addon_ns__", engine::annotations::global_kind::Table{}),
      named("B", engine::annotations::global_kind::Member{{"x"}, "y"}),
      named("C", engine::annotations::global_kind::Method{{}, "m", true}),
  };
  prune_scanned_globals(globals);
  // Fatal because the next lines index the vector; they also show that the survivors keep their
  // order.
  ASSERT_EQ(globals.size(), 2u);
  EXPECT_EQ(globals[0].name, "A");
  EXPECT_EQ(globals[1].name, "C");
}

}  // namespace
}  // namespace orvane::stub_gen
