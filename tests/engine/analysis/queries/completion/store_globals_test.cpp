// Globals of the store in scope completion and after `_G.`: kinds, groups, the local that
// hides a global, FrameXML globals, and deprecated game-API functions by the file's flavors.
#include <gtest/gtest.h>

#include "engine/analysis/queries/completion/completion_cases.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using namespace completion_testing;
using core::FlavorSet;
using core::ValueType;

// One global of each kind; `OldApi` is a game-API function deprecated on retail that the
// classic flavors still have, `Gone` one deprecated everywhere, `Mine` a workspace function.
StoreRef kinds_store() {
  testing::TestStoreBuilder s;
  Function old_api;
  old_api.deprecated = true;
  // The flavors decide whether the tag shows: this function still exists on classic, so a classic
  // file sees it unmarked, while the next one lists retail alone and stays marked there.
  old_api.flavors = FlavorSet::retail() | FlavorSet::classic();
  const FunctionIndex old_id = s.function(old_api);
  Function gone;
  gone.deprecated = true;
  gone.flavors = FlavorSet::retail();
  const FunctionIndex gone_id = s.function(gone);
  Function mine;
  // No flavors are set, so this function's deprecation has nothing to be limited by and shows for
  // each kind of file.
  mine.deprecated = true;
  const FunctionIndex mine_id = s.function(mine);
  // Makes the first two functions registered game API and leaves the third as workspace code. The
  // order of the function() calls above therefore matters: a new one placed before them would move
  // the boundary.
  s.fields().stub_functions_end = 2;
  // A table tied to a class is listed as kind 7, the plain table on the next line as kind 9.
  s.global("GClass", {ValueType::table(s.class_table("GClass"))});
  s.global("GModule", {ValueType::table(s.table())});
  s.global("GValue", {ValueType::number()});
  s.global("GOldApi", {ValueType::function(old_id)});
  s.global("GGone", {ValueType::function(gone_id)});
  s.global("GMine", {ValueType::function(mine_id)});
  s.global("_GHidden", {ValueType::number()});
  s.global("GShadowed", {ValueType::number()});
  // Registered apart from the other globals, since it is offered only when the framexml option is
  // on.
  s.framexml_global("GFrame", {ValueType::number()});
  return s.build();
}

// Builds a fresh store on each call and completes with the default flags, so function lines have
// no insert text even though the globals include functions.
std::vector<std::string> lines_of(std::string_view lua, ir::AnalysisOptions options) {
  const testing::QuerySnippet s = testing::analyze_snippet(lua, kinds_store(), options);
  // A missing list becomes the single line "no list", so callers can compare plain vectors and
  // still tell it from an empty answer.
  return complete_lines(s).value_or(std::vector<std::string>{"no list"});
}

TEST(StoreGlobalCompletion, KindsGroupsAndShadowing) {
  ir::AnalysisOptions options;
  // With this on, `GFrame` would match the prefix "G" as well and join the first list.
  options.framexml = false;
  // `GShadowed` exists both as a local and in the store but appears once, as the local: its sort
  // text is in group 0, ahead of the store's globals in group 2. The 22 in each line is the start
  // of the typed word, after the first line's 22 bytes.
  EXPECT_EQ(lines_of("local GShadowed = 'x'\nG<|>", options),
            (std::vector<std::string>{
                "GShadowed 6 0GShadowed {s o23 r22}", "GClass 7 2GClass {s o23 r22}", "GGone 3 2GGone deprecated {s o23 r22}",
                "GMine 3 2GMine deprecated {s o23 r22}", "GModule 9 2GModule {s o23 r22}",
                "GOldApi 3 2GOldApi deprecated {s o23 r22}", "GValue 6 2GValue {s o23 r22}"}));
  // Store globals beginning with an underscore form group 3, behind those of group 2.
  EXPECT_EQ(lines_of("_<|>", options), (std::vector<std::string>{"_G 9 3_G {s o1 r0}", "_GHidden 6 3_GHidden {s o1 r0}"}));
  options.framexml = true;
  EXPECT_EQ(lines_of("GF<|>", options), (std::vector<std::string>{"GFrame 6 2GFrame {s o2 r0}"}));
}

TEST(StoreGlobalCompletion, DeprecationFollowsTheFileFlavors) {
  struct Case {
    const char* what;
    FlavorSet flavors;
    std::vector<std::string> expected;
  };
  // The rows differ in a single line, `GOldApi`, which loses its tag for a classic file. An empty
  // flavor set gives no ground to drop a tag, so it behaves like retail here.
  const Case cases[] = {
      {"no flavors known: every deprecation shows", FlavorSet(),
       {"GGone 3 2GGone deprecated {s o2 r0}", "GMine 3 2GMine deprecated {s o3 r0}",
        "GOldApi 3 2GOldApi deprecated {s o2 r0}"}},
      {"a classic file: the API classic still has is not marked", FlavorSet::classic(),
       {"GGone 3 2GGone deprecated {s o2 r0}", "GMine 3 2GMine deprecated {s o3 r0}", "GOldApi 3 2GOldApi {s o2 r0}"}},
      {"a retail file", FlavorSet::retail(),
       {"GGone 3 2GGone deprecated {s o2 r0}", "GMine 3 2GMine deprecated {s o3 r0}",
        "GOldApi 3 2GOldApi deprecated {s o2 r0}"}},
  };
  for (const Case& c : cases) {
    ir::AnalysisOptions options;
    options.file_flavors = c.flavors;
    options.flavors = c.flavors;
    // Three narrow prefixes pick out the three functions, and the answers are joined in that order
    // to match the rows. "GMi" needs its third letter because "GM" would also match `GModule`,
    // which is why its cursor is at 3 and the others are at 2.
    std::vector<std::string> got = lines_of("GG<|>", options);
    std::vector<std::string> more = lines_of("GMi<|>", options);
    std::vector<std::string> old = lines_of("GO<|>", options);
    got.insert(got.end(), more.begin(), more.end());
    got.insert(got.end(), old.begin(), old.end());
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

// After `_G.` the same globals are members: group 0/1 and Variable for non-functions.
TEST(StoreGlobalCompletion, GlobalTableMembers) {
  ir::AnalysisOptions options;
  // The class that scope completion lists as kind 7 in group 2 is a plain Variable in group 0
  // here, and the offset is the position after the dot, 13, not the cursor.
  EXPECT_EQ(lines_of("local x = _G.GC<|>", options), (std::vector<std::string>{"GClass 6 0GClass {m o13 r13}"}));
  // After ":" the tables and numbers drop out although they share the prefix, and the functions
  // turn into methods, kind 2. Their deprecation tags are kept, as the options name no flavors.
  EXPECT_EQ(lines_of("_G:G<|>", options),
            (std::vector<std::string>{"GGone 2 0GGone deprecated {m o3 r3}", "GMine 2 0GMine deprecated {m o3 r3}",
                                      "GOldApi 2 0GOldApi deprecated {m o3 r3}"}));
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
