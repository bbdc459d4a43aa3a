// The utility-table scan of the UI Lua and the FrameXMLUtilities.lua text made from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stub_gen/framexml/utilities_stub.hpp"
#include "stub_gen/framexml/utility_tables.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

using test::TempDir;
using UtilityNames = std::vector<std::string>;

// The patterns are compiled on the first call and kept in a function-local static, so later calls
// hand back the same object and the returned reference stays valid for the rest of the run.
const UtilityPatterns& utility_test_patterns() {
  static const UtilityPatterns compiled = compile_utility_patterns();
  return compiled;
}

TEST(UtilityScan, ReadsTheFourLinePatterns) {
  const UtilityFileScan scan = scan_utility_text(R"(function Foo.Bar(a, , b) end
function Foo.Empty( ) end
function Foo.Var(...) end
  function Foo.Indented() end
function foo.Lower() end
function Foo:Bar(x) end
function Foo:Bar(y) end
Maker.New = GenerateClosure(CreateAndInitFromMixin, BarMixin)
Maker.New = GenerateClosure(CreateAndInitFromMixin, OtherMixin)
ExampleMixin = CreateFromMixins(BaseMixin, OtherMixin)
MixedMixin = Mixin({}, AMixin, BMixin)
NoneMixin = CreateFromMixins()
Picky = CreateFromMixins(aMixin, "BMixin", CMixin)
)",
                                                 utility_test_patterns());
  const UtilityTable& foo = scan.tables.at("Foo");
  // Seven function lines leave four methods here. The indented line is not read, foo.Lower belongs
  // to a lower-case name, and the second Foo:Bar repeats the first. Foo.Bar and Foo:Bar both stay,
  // because the dot and colon forms count as different methods.
  ASSERT_EQ(foo.methods.size(), 4u);
  // The blank entry between the two commas in (a, , b) is dropped and does not become an empty
  // parameter name.
  EXPECT_EQ(foo.methods[0].params, (UtilityNames{"a", "b"}));
  EXPECT_TRUE(foo.methods[1].params.empty());
  EXPECT_EQ(foo.methods[2].params, (UtilityNames{"..."}));
  EXPECT_TRUE(foo.methods[3].is_colon);
  EXPECT_EQ(foo.methods[3].params, (UtilityNames{"x"}));
  EXPECT_TRUE(foo.has_colon_methods);
  EXPECT_FALSE(scan.tables.contains("foo"));
  const UtilityTable& maker = scan.tables.at("Maker");
  // Maker.New is assigned twice and the first assignment wins, so OtherMixin is not recorded.
  ASSERT_EQ(maker.factories.size(), 1u);
  EXPECT_EQ(maker.factories[0].mixin, "BarMixin");
  // Four mixin lines give three entries: NoneMixin names no parent and is left out.
  ASSERT_EQ(scan.mixins.size(), 3u);
  EXPECT_EQ(scan.mixins[0].parents, (UtilityNames{"BaseMixin", "OtherMixin"}));
  EXPECT_EQ(scan.mixins[1].parents, (UtilityNames{"AMixin", "BMixin"}));
  EXPECT_EQ(scan.mixins[2].name, "Picky");
  // Only CMixin survives as a parent, since aMixin starts in lower case and "BMixin" is a quoted
  // string.
  EXPECT_EQ(scan.mixins[2].parents, (UtilityNames{"CMixin"}));
  EXPECT_FALSE(scan.tables.contains("ExampleMixin"));
}

TEST(UtilityScan, OtherBranchesMethodsInheritedThroughReferenceChainsBecomeBases) {
  TempDir live;
  TempDir classic;
  // AMixin and BMixin name each other as parents, so the walk up the chain has to stop at a mixin
  // it has already visited. Run is defined two steps above Foo, on BMixin.
  live.write("Interface/a.lua", R"(Foo = CreateFromMixins(AMixin)
AMixin = CreateFromMixins(BMixin)
BMixin = CreateFromMixins(AMixin)
function BMixin:Run() end
function Same.Thing(a) end
)");
  classic.write("Interface/b.lua", R"(function Foo:Run() end
function Foo.Kept() end
function Same.Thing(b) end
OnlyMixin = CreateFromMixins(BMixin)
)");
  // The order of the folders matters: the first one is the reference that the later ones are
  // compared with.
  const UtilityTables tables = scan_framexml_utilities({live.path(), classic.path()});
  const UtilityTable& foo = tables.at("Foo");
  // Only the direct parent becomes a base. Run is found on BMixin, but Foo reaches it through
  // AMixin.
  EXPECT_EQ(foo.bases, (UtilityNames{"AMixin"}));
  ASSERT_EQ(foo.methods.size(), 1u);
  EXPECT_EQ(foo.methods[0].name, "Kept");
  // Both folders define Same.Thing, and the parameters of the first folder are kept: a, not b.
  EXPECT_EQ(tables.at("Same").methods.at(0).params, (UtilityNames{"a"}));
  // A mixin line alone does not create a table, which is why neither OnlyMixin nor the method-less
  // AMixin appears.
  EXPECT_FALSE(tables.contains("OnlyMixin"));
  EXPECT_FALSE(tables.contains("AMixin"));

  // Without a reference checkout nothing counts as inherited.
  TempDir no_interface;
  const UtilityTables unreferenced = scan_framexml_utilities({no_interface.path(), classic.path()});
  // Foo:Run is now kept beside Foo.Kept, whereas the scan above dropped it as inherited.
  EXPECT_EQ(unreferenced.at("Foo").methods.size(), 2u);
  EXPECT_TRUE(unreferenced.at("Foo").bases.empty());
  EXPECT_TRUE(scan_framexml_utilities({}).empty());
}

TEST(UtilitiesStub, WritesBlocksWithFactoriesTakingTheMixinsInitParameters) {
  UtilityTables tables;
  tables["BarMixin"].methods.push_back({"Init", {"owner", "size"}, true});
  tables["BarMixin"].has_colon_methods = true;
  UtilityTable& foo = tables["FooUtil"];
  // Methods and factories are given out of name order on purpose: the expected text lists Create
  // before Refresh and Make before New.
  foo.methods = {{"Refresh", {}, false}, {"Create", {"a", "b"}, false}};
  foo.factories = {{"New", "BarMixin"}, {"Make", "DotInitMixin"}, {"Skipped", "BarMixin"}};
  tables["DotInitMixin"].methods.push_back({"Init", {"x"}, false});
  UtilityTable& based = tables["Based"];
  based.bases = {"AMixin", "BMixin"};
  based.has_colon_methods = true;
  tables["Colon"].methods = {{"Go", {"..."}, true}, {"Go", {}, false}};
  tables["Colon"].has_colon_methods = true;
  // The names passed here get no output of their own, yet BarMixin is still looked up for its Init
  // parameters, which gives New(owner, size). DotInitMixin defines Init with a dot, so Make falls
  // back to (...).
  const FrameXmlUtilitiesStub stub =
      write_framexml_utilities(tables, NameSet{"BarMixin", "DotInitMixin", "FooUtil.Skipped"});
  // A ---@class line is written for a table with bases or colon methods. FooUtil has neither and
  // gets a plain assignment.
  EXPECT_EQ(stub.text,
            "---@meta _\n-- FrameXML utility tables and mixins (auto-generated from wow-ui-source)\n"
            "-- For type-refined versions, add an override in stubs/overrides/.\n\n"
            "---@class Based : AMixin, BMixin\nBased = {}\n\n"
            "---@class Colon\nColon = {}\nfunction Colon:Go(...) end\nfunction Colon.Go() end\n\n"
            "FooUtil = {}\nfunction FooUtil.Create(a, b) end\nfunction FooUtil.Refresh() end\n"
            "---@return DotInitMixin\nfunction FooUtil.Make(...) end\n"
            "---@return BarMixin\nfunction FooUtil.New(owner, size) end\n\n");
  EXPECT_EQ(stub.declared_names, (NameSet{"Based", "Colon", "FooUtil"}));

  const FrameXmlUtilitiesStub empty = write_framexml_utilities({}, {});
  EXPECT_EQ(empty.text,
            "---@meta _\n-- FrameXML utility tables and mixins (auto-generated from wow-ui-source)\n"
            "-- For type-refined versions, add an override in stubs/overrides/.\n\n");
  EXPECT_TRUE(empty.declared_names.empty());
}

}  // namespace
}  // namespace orvane::stub_gen
