// The paths of a stub bundle: which fields are visited, how a rewrite lands in a
// store that shares its data, the relative stub names and the generation-path search.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/pre_globals/blob/generation_path.hpp"
#include "engine/pre_globals/blob/precomputed_stubs.hpp"
#include "engine/pre_globals/blob/stub_relative_path.hpp"

namespace orvane::engine::pre_globals::blob::testing {
namespace {

namespace fs = std::filesystem;
using namespace analysis::model;
using analysis::testing::location;
using analysis::testing::TestStoreBuilder;
using core::ValueType;

// A table shape with one field definition at `path`.
ValueType shape_defined_at(const std::string& path) {
  // The second argument records where x is defined, and that location is the path the tests look
  // for in field_defs.
  return ValueType::table_shape(core::TableShape::create({{"x", ValueType::number()}}, {{"x", location(path)}}));
}

// One path in every visited field; the table shapes sit at several depths of several types.
PrecomputedStubs bundle_with_every_path() {
  TestStoreBuilder b;
  Function function;
  // Putting the shape inside a union with nil means a walk that looks only at the outermost type
  // misses it.
  function.return_annotations = {ValueType::union_of({ValueType::nil(), shape_defined_at("s/return.lua")})};
  core::ResolvedOverload overload;
  overload.params.push_back({"p", shape_defined_at("s/overload.lua"), false});
  function.overloads.push_back(overload);
  core::FunctionShape signature;
  // This is the deepest case: the generic's type is a function signature, its parameter is a
  // secret type, and the shape sits inside that.
  signature.params.push_back({"cb", ValueType::secret(shape_defined_at("s/sig.lua")), false});
  function.generics.push_back({"T", ValueType::function_sig(signature)});
  const FunctionIndex f = b.function(function);
  b.global("G", {shape_defined_at("s/symbol.lua")});
  b.expr(Expr::NarrowByType{ExprId::global(0), shape_defined_at("s/expr.lua")});
  TableInfo table;
  table.fields.insert_or_assign("f", FieldInfo{.ty = shape_defined_at("s/field.lua")});
  // The alias wraps the shape, so the path is reached only if the walk also enters the type behind
  // an opaque alias.
  table.value_type = ValueType::opaque_alias("A", shape_defined_at("s/value.lua"));
  const TableIndex t = b.table(table);
  b.alias("Shape", shape_defined_at("s/alias.lua"));
  // The location maps are filled directly on the store under construction, one entry with its own
  // path in each, so a map left out of the walk shows up as one missing name.
  PreResolvedGlobals& s = b.fields();
  s.symbol_locations = SharedMap<SymbolIndex, ExternalLocation>::from_map({{SymbolIndex::global(1), location("s/sym.lua")}});
  s.function_locations = SharedMap<FunctionIndex, ExternalLocation>::from_map({{f, location("s/fn.lua")}});
  s.class_locations.write().emplace("C", location("s/class.lua"));
  s.alias_locations.emplace("Shape", location("s/aliasloc.lua"));
  s.field_locations =
      SharedMap<TableIndex, StringMap<ExternalLocation>>::from_map({{t, {{"f", location("s/fieldloc.lua")}}}});
  s.event_locations["Family"].emplace("EVENT", location("s/event.lua"));
  StubScanIndex index;
  // Two annotated entries are added, but only the first contributes a path. The expected order has
  // s/global.lua followed at once by s/classpath.lua.
  index.annotated.emplace_back();
  index.annotated.back().source_path = "s/global.lua";
  index.annotated.emplace_back();  // no source path
  index.class_paths = {"s/classpath.lua"};
  return PrecomputedStubs{b.build_value(), index};
}

// The paths are copied out, so a list taken before a rewrite keeps the old values.
std::vector<std::string> visited(const PrecomputedStubs& bundle) {
  std::vector<std::string> paths;
  bundle.for_each_path([&](const std::string& path) { paths.push_back(path); });
  return paths;
}

TEST(BundlePaths, EveryStoredPathIsVisitedInFieldOrder) {
  const std::vector<std::string> paths = visited(bundle_with_every_path());
  // The first eight paths are the plain ones, six from the location maps and two from the scan
  // index, and their order is checked exactly.
  const std::vector<std::string> fields(paths.begin(), paths.begin() + 8);
  EXPECT_EQ(fields, (std::vector<std::string>{"s/sym.lua", "s/fn.lua", "s/class.lua", "s/aliasloc.lua",
                                              "s/fieldloc.lua", "s/event.lua", "s/global.lua", "s/classpath.lua"}));
  // Then the field definitions of the shapes, wherever they sit in a stored type.
  std::vector<std::string> shapes(paths.begin() + 8, paths.end());
  // Sorting keeps the test independent of the order in which the types are walked; only the set of
  // paths matters here.
  std::sort(shapes.begin(), shapes.end());
  EXPECT_EQ(shapes, (std::vector<std::string>{"s/alias.lua", "s/expr.lua", "s/field.lua", "s/overload.lua",
                                              "s/return.lua", "s/sig.lua", "s/symbol.lua", "s/value.lua"}));
}

TEST(BundlePaths, RewritingReachesEveryPathAndLeavesSharersAlone) {
  PrecomputedStubs bundle = bundle_with_every_path();
  // A second holder of the same data: the store cloned, one type held outside.
  const PreResolvedGlobals sharer = bundle.globals;
  const ValueType alias_before = bundle.globals.aliases.at("Shape");
  // Taken before the rewrite, because the expected list is built from it: s/sym.lua becomes
  // r/s/sym.lua.
  const std::vector<std::string> before = visited(bundle);

  bundle.for_each_path_mut([](std::string& path) { path = "r/" + path; });
  std::vector<std::string> expected;
  for (const std::string& path : before) expected.push_back("r/" + path);
  // Comparing whole lists shows that every path was changed exactly once and that the visiting
  // order stayed the same.
  EXPECT_EQ(visited(bundle), expected);
  // Visiting belongs to the bundle, so the cloned store is wrapped in one with an empty index.
  // Symbol locations come first in the order, hence the front element.
  EXPECT_EQ(visited(PrecomputedStubs{sharer, {}}).front(), "s/sym.lua");
  // Types share their data as well, so a path inside a shape must be changed on a copy. This
  // checks a type held outside any store, the next line one still inside the cloned store.
  EXPECT_EQ(alias_before.table_shape().field_defs[0].location.path, "s/alias.lua");
  EXPECT_EQ(sharer.symbols.get(1).versions[0].resolved->table_shape().field_defs[0].location.path, "s/symbol.lua");

  // A rewrite that changes nothing copies no shared element.
  PrecomputedStubs untouched = bundle_with_every_path();
  // Without this second holder nothing would be shared, and a copy count of zero would prove
  // nothing.
  const PreResolvedGlobals untouched_sharer = untouched.globals;
  untouched.for_each_path_mut([](std::string&) {});
  EXPECT_EQ(untouched.globals.symbols.copy_count(), 0u);
  EXPECT_EQ(untouched.globals.tables.copy_count(), 0u);
}

TEST(BundlePaths, StubRelativePath) {
  // The overrides root ends in a slash and the others do not; the results must not depend on that.
  const StubRoots roots{"/w/stubs/vendor", "/w/stubs/overrides/", "/w/gen"};
  // Here the overrides folder lies inside the vendor root, so a path below it fits both and the
  // order of the roots decides.
  const StubRoots nested{"/w/stubs", "/w/stubs/overrides", ""};
  struct Case {
    const char* path;
    const StubRoots* roots;
    std::optional<std::string> relative;
  };
  // A result is the root's label followed by the path below that root. Paths are normalised first:
  // /w/stubs//vendor/./x/../y.lua collapses to /w/stubs/vendor/y.lua and gives vendor/y.lua, while
  // /w/stubs/vendor/../other/a.lua becomes /w/stubs/other/a.lua, which is under no root. A root
  // itself and a relative path give no value either.
  const Case cases[] = {
      {"/w/stubs/vendor/Annotations/Core/Frame.lua", &roots, "vendor/Annotations/Core/Frame.lua"},
      {"/w/stubs/overrides/a.lua", &roots, "overrides/a.lua"},
      {"/w/gen/b.lua", &roots, "generated/b.lua"},
      {"/w/stubs//vendor/./x/../y.lua", &roots, "vendor/y.lua"},
      // Component by component, never as text.
      {"/w/stubs/vendorX/a.lua", &roots, std::nullopt},
      {"/w/stubs/vendor/../other/a.lua", &roots, std::nullopt},
      {"/w/stubs/vendor", &roots, std::nullopt},
      {"w/stubs/vendor/a.lua", &roots, std::nullopt},
      {"/elsewhere/a.lua", &roots, std::nullopt},
      // Vendor is tried first; an empty root matches nothing.
      {"/w/stubs/overrides/a.lua", &nested, "vendor/overrides/a.lua"},
      {"/a.lua", &nested, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(stub_relative_path(c.path, *c.roots), c.relative) << c.path;
}

TEST(BundlePaths, FindGenerationPath) {
  // The path stands between unrelated characters because the search runs over raw payload bytes,
  // not over separate strings.
  const std::string text = "xx/home/me/.cache/clones/repo/a.lua yy";
  const std::vector<std::uint8_t> payload(text.begin(), text.end());
  // Both /home/me/.cache/clones and /home/me occur in the payload. The expected answer is the one
  // listed earlier, which is also the more specific, and it is the candidate itself, not the full
  // path found in the text.
  EXPECT_EQ(find_generation_path(payload, {"/tmp/work", "", "/home/me/.cache/clones", "/home/me"}),
            fs::path("/home/me/.cache/clones"));
  // When no candidate occurs in the payload the result is empty, not an error; the same holds for
  // a payload without bytes.
  EXPECT_EQ(find_generation_path(payload, {"", "/tmp/work"}), std::nullopt);
  EXPECT_EQ(find_generation_path({}, {"/tmp"}), std::nullopt);
}

}  // namespace
}  // namespace orvane::engine::pre_globals::blob::testing
