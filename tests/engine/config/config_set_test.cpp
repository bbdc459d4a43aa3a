// Per-file settings queries: the deepest root answers analysis questions, the
// deepest root that sets a switch answers editor questions.
#include "engine/config/config_set.hpp"

#include <gtest/gtest.h>

#include "engine/config/global_name_set.hpp"

namespace orvane::engine::config {
namespace {

namespace fs = std::filesystem;

// Adds the entries in the order given, which matters because ties between equal roots and the
// listing of add-on roots depend on it.
ConfigSet with_entries(std::vector<ConfigEntry> entries) {
  ConfigSet set;
  for (auto& e : entries) set.add_entry(std::move(e));
  return set;
}

TEST(ConfigSetQueries, DefaultsWithoutConfiguration) {
  ConfigSet set;
  const fs::path f = "/ws/a.lua";
  EXPECT_TRUE(set.framexml_for(f));
  EXPECT_TRUE(set.allow_slash_commands_for(f));
  EXPECT_TRUE(set.allow_binding_globals_for(f));
  EXPECT_TRUE(set.backward_param_types_for(f));
  EXPECT_TRUE(set.correlated_return_overloads_for(f));
  EXPECT_FALSE(set.implicit_protected_prefix_for(f));
  // With no configuration the set of disabled codes is not empty: the codes that are off by
  // default are in it.
  EXPECT_EQ(set.disabled_codes_for(f), std::set<std::string>(DEFAULT_OFF_CODES.begin(), DEFAULT_OFF_CODES.end()));
  EXPECT_TRUE(set.severity_overrides_for(f).empty());
  EXPECT_TRUE(set.plugins_for(f).empty());
  EXPECT_FALSE(set.root_for(f).has_value());
  EXPECT_FALSE(set.addon_name_for(f).has_value());
  EXPECT_TRUE(set.hint_enable_for(f));
  EXPECT_FALSE(set.hint_function_return_types_for(f));
  EXPECT_FALSE(set.hint_parameter_types_for(f));
  EXPECT_FALSE(set.hint_chained_return_types_for(f));
  EXPECT_TRUE(set.hint_for_variable_types_for(f));
  EXPECT_TRUE(set.auto_insert_end_for(f));
  EXPECT_EQ(set.code_lens_for(f), (CodeLensSwitches{true, true, true}));
  // No flavors means that nothing narrows the file, not that it belongs to no flavor.
  EXPECT_EQ(set.flavors_for(f), core::FlavorSet::none());
}

TEST(ConfigSetQueries, DeepestRootAnswersAlone) {
  RootSettings outer;
  outer.framexml = Tristate::False;
  outer.disabled_codes = {"undefined-global"};
  outer.hint_enable = Tristate::False;
  // The inner root sets nothing, which shows the two ways of asking: analysis settings stop at
  // this root, while editor switches look further out.
  RootSettings inner;
  ConfigSet set = with_entries({{"/ws", outer}, {"/ws/addon", inner}});

  EXPECT_TRUE(set.framexml_for("/ws/addon/a.lua"));  // inner leaves it unset: default, not outer
  EXPECT_FALSE(set.framexml_for("/ws/a.lua"));
  // Lists follow the same rule as the analysis switches, so codes disabled by the outer root are
  // not added to those of the inner one.
  EXPECT_FALSE(set.disabled_codes_for("/ws/addon/a.lua").count("undefined-global"));
  EXPECT_TRUE(set.disabled_codes_for("/ws/a.lua").count("undefined-global"));
  // Editor switches pass over roots that do not set them.
  EXPECT_FALSE(set.hint_enable_for("/ws/addon/a.lua"));
  EXPECT_EQ(set.root_for("/ws/addon/x/y.lua"), fs::path("/ws/addon"));
  // Roots are compared by whole folder names, so `addonx` is not below `addon` and the outer root
  // answers.
  EXPECT_EQ(set.root_for("/ws/addonx/y.lua"), fs::path("/ws"));
  EXPECT_FALSE(set.root_for("/wsx/a.lua").has_value());
  // Letter case counts in folder names, while doubled slashes and dot parts are normalized before
  // the comparison, as the next check shows.
  EXPECT_FALSE(set.root_for("/WS/a.lua").has_value());
  EXPECT_EQ(set.root_for("//ws/./a.lua"), fs::path("/ws"));
}

TEST(ConfigSetQueries, TiesBetweenEqualRoots) {
  RootSettings a, b;
  a.framexml = Tristate::False;
  a.hint_enable = Tristate::False;
  b.framexml = Tristate::True;
  b.hint_enable = Tristate::True;
  // The trailing slash makes no difference, so both entries are equally deep and only their order
  // can decide. The two settings are opposite in each entry, which shows the winner.
  ConfigSet set = with_entries({{"/ws", a}, {"/ws/", b}});
  EXPECT_TRUE(set.framexml_for("/ws/a.lua"));     // Rule A: the later entry
  EXPECT_FALSE(set.hint_enable_for("/ws/a.lua"));  // Rule B: the earlier entry
}

TEST(ConfigSetQueries, DisabledAndEnabledCodes) {
  RootSettings s;
  s.disabled_codes = {"unused-local"};
  // `unused-local` is both disabled and enabled, and enabling wins because those codes are taken
  // out after the disabled ones are added.
  s.enabled_codes = {"unused-local", "need-check-nil"};
  ConfigSet set = with_entries({{"/ws", s}});
  auto codes = set.disabled_codes_for("/ws/a.lua");
  // The 16 codes left are off by default, so a change to that list can change this number.
  EXPECT_EQ(codes.size(), 16u);
  EXPECT_FALSE(codes.count("need-check-nil"));
  EXPECT_FALSE(codes.count("unused-local"));
}

TEST(ConfigSetQueries, CodeLensSwitches) {
  RootSettings off;
  off.code_lens_enable = Tristate::False;
  // The references switch is on, yet the main switch turns off all three results, so a single
  // switch can't bring its own part back.
  off.code_lens_references = Tristate::True;
  EXPECT_EQ(with_entries({{"/ws", off}}).code_lens_for("/ws/a.lua"), (CodeLensSwitches{false, false, false}));
  RootSettings refs;
  refs.code_lens_references = Tristate::False;
  // Only references is set here. The other switches and the main one keep their default, which is
  // on.
  EXPECT_EQ(with_entries({{"/ws", refs}}).code_lens_for("/ws/a.lua"), (CodeLensSwitches{false, true, true}));
}

TEST(ConfigSetQueries, ExcludedPaths) {
  RootSettings s;
  // The first pattern covers everything below `tools`, and the second is a bare folder name that
  // covers its content. The bare name must match a whole part of the path, so `generated` stays
  // in.
  s.ignore_patterns = {"tools/**", "gen"};
  s.plugin_paths = {"/ws/tools/check.lua"};
  ConfigSet set = with_entries({{"/ws", s}});
  // No pattern names this folder. Under a configured root, files inside it are excluded as well as
  // the folder itself.
  EXPECT_TRUE(set.is_excluded_path("/ws/.github/x.lua"));
  EXPECT_TRUE(set.is_excluded_path("/ws/tools/other.lua"));
  EXPECT_FALSE(set.is_excluded_path("/ws/tools/check.lua"));  // a listed plug-in is never excluded
  EXPECT_TRUE(set.is_excluded_path("/ws/gen/a.lua"));
  EXPECT_FALSE(set.is_excluded_path("/ws/generated/a.lua"));
  EXPECT_FALSE(set.is_excluded_path("/ws/src/a.lua"));
  // Without a root only a folder named .github itself is excluded.
  EXPECT_TRUE(set.is_excluded_path("/other/.github"));
  EXPECT_FALSE(set.is_excluded_path("/other/.github/x.lua"));
}

TEST(ConfigSetQueries, GlobalsMergeWorkspaceSets) {
  RootSettings s;
  // Only the read list is filled, so `MyGlobal` may be read but is not accepted as a write target
  // below.
  s.read_globals = GlobalNameSet::from_names({"MyGlobal", "SLASH_*"});
  ConfigSet set = with_entries({{"/ws", s}});
  // Index and declared names belong to the whole set and count for both reading and writing. They
  // take wildcards just as the configured names do.
  set.replace_index_globals({"IndexName", "Idx*"});
  set.replace_declared_globals({"Declared", "Decl?"});
  auto read = set.read_globals_for("/ws/a.lua");
  for (const char* n : {"MyGlobal", "SLASH_FOO", "IndexName", "IdxA", "Declared", "DeclX"}) EXPECT_TRUE(read.matches(n)) << n;
  auto write = set.write_globals_for("/ws/a.lua");
  EXPECT_FALSE(write.matches("MyGlobal"));
  EXPECT_TRUE(write.matches("IndexName"));
  // The new names take the place of the earlier index names, so `IndexName` is gone at once.
  // `Other` also holds for a path under no root.
  set.replace_index_globals({"Other"});
  EXPECT_FALSE(set.read_globals_for("/ws/a.lua").matches("IndexName"));
  EXPECT_TRUE(set.read_globals_for("/elsewhere/a.lua").matches("Other"));
}

TEST(GlobalNames, WildcardMatching) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // A star takes any run of characters, including none, and a question mark takes exactly one. The
  // pattern must cover the whole name: `a*b` fails on `abc` because a c is left over. Letter case
  // counts.
  const Case cases[] = {
      {"SLASH_*", "SLASH_FOO1", true}, {"SLASH_*", "SLASH_", true}, {"Foo?", "FooA", true},
      {"Foo?", "Foo", false},          {"Foo?", "FooAB", false},    {"a*b", "abc", false},
      {"a*b", "aXXb", true},           {"slash_*", "SLASH_X", false}, {"*", "", true},
      {"?", "", false},                {"**", "", true},
  };
  for (const auto& c : cases) {
    auto set = GlobalNameSet::from_names({c.pattern});
    EXPECT_EQ(set.matches(c.name), c.matches) << c.pattern << " vs " << c.name;
  }
  GlobalNameSet a = GlobalNameSet::from_names({"X", "W*"});
  // Merging skips the wildcard that is already present and puts new ones at the end, so `W*` stays
  // first and only `V?` is added.
  a.merge(GlobalNameSet::from_names({"X", "W*", "V?"}));
  EXPECT_EQ(a.wildcards, (std::vector<std::string>{"W*", "V?"}));
  a.add_names({"W*"});
  EXPECT_EQ(a.wildcards.size(), 3u);  // add_names keeps repeats
}

TEST(ConfigSetQueries, AddonRootsAndNames) {
  RootSettings addon;
  addon.addon_root = true;
  // Only the inner root is marked as an add-on. The outer one still answers ordinary settings but
  // gives no add-on root, so a file in `/ws/Other` has none.
  ConfigSet set = with_entries({{"/ws", RootSettings{}}, {"/ws/MyAddon", addon}});
  EXPECT_EQ(set.addon_root_for("/ws/MyAddon/sub/x.lua"), fs::path("/ws/MyAddon"));
  EXPECT_EQ(set.addon_name_for("/ws/MyAddon/sub/x.lua"), "MyAddon");
  EXPECT_FALSE(set.addon_root_for("/ws/Other/x.lua").has_value());

  std::vector<std::pair<fs::path, std::string>> names{
      {"/ws/MyAddon/a.lua", "A"}, {"/ws/MyAddon/b.lua", "B"}, {"/ws/Other/c.lua", "C"}};
  // Names are collected per add-on root, and `C` is dropped because its file lies under no marked
  // root.
  auto grouped = set.names_by_addon_root(names);
  ASSERT_EQ(grouped.size(), 1u);
  EXPECT_EQ(grouped.at("/ws/MyAddon"), (std::unordered_set<std::string>{"A", "B"}));
}

TEST(ConfigSetQueries, AddonRootsListsMarkedRootsOnceInEntryOrder) {
  EXPECT_TRUE(ConfigSet{}.addon_roots().empty());
  RootSettings addon;
  addon.addon_root = true;
  // The same folder written two ways counts once; unmarked roots are left out.
  ConfigSet set = with_entries(
      {{"/ws/B", addon}, {"/ws", RootSettings{}}, {"/ws/A", addon}, {"/ws//B/", addon}, {"/elsewhere", addon}});
  // The doubled and trailing slashes of the fourth entry normalize to the first one. The order is
  // that of first appearance, not alphabetical, so `B` comes before `A`.
  EXPECT_EQ(set.addon_roots(), (std::vector<fs::path>{"/ws/B", "/ws/A", "/elsewhere"}));
}

TEST(ConfigSetQueries, PluginAndLibraryLists) {
  RootSettings a, b;
  a.plugin_paths = {"/ws/p.lua", "/ws/q.lua"};
  a.library_outside = {"/sdk", "/other"};
  // The first path is the same file as in the outer root, written with a doubled slash. The
  // combined list keeps one copy in its earlier place, and only `r.lua` is new.
  b.plugin_paths = {"/ws//p.lua", "/ws/r.lua"};
  b.library_outside = {"/sdk/"};
  ConfigSet set = with_entries({{"/ws", a}, {"/ws/sub", b}});
  EXPECT_EQ(set.all_plugin_paths(), (std::vector<fs::path>{"/ws/p.lua", "/ws/q.lua", "/ws/r.lua"}));
  EXPECT_EQ(set.absolute_library_paths(), (std::vector<fs::path>{"/sdk", "/other"}));
  // For a single file only the deepest root counts, and its paths come back as they were
  // configured, unlike the combined list above.
  EXPECT_EQ(set.plugins_for("/ws/sub/x.lua"), b.plugin_paths);
  EXPECT_TRUE(RootSettings::is_library_path(a, "/sdk/lib/x.lua"));
  EXPECT_FALSE(RootSettings::is_library_path(a, "/sdkx/x.lua"));
  RootSettings drive;
  // The drive letter is written in lower case here and in upper case in the tested path, and the
  // two still match. Ordinary folder names keep their case.
  drive.library_outside = {"c:/sdk"};
  EXPECT_TRUE(RootSettings::is_library_path(drive, "C:/sdk/x.lua"));
}

TEST(ConfigSetQueries, LibraryClaimsOverAllEntries) {
  EXPECT_FALSE(ConfigSet{}.matches_library_patterns("/ws/libs/a.lua"));

  RootSettings outer, inner;
  // The bare name covers the folder itself and all that lies below it. The glob looks at the
  // extension too, so `y.lua` matches under `vendor` and `y.txt` does not.
  outer.library_inside = {"libs", "vendor/**/*.lua"};
  inner.library_outside = {"/sdk"};
  // The outer root's inside entries still claim files under a deeper root that has none:
  // every entry is asked, not only the deepest.
  ConfigSet set = with_entries({{"/ws", outer}, {"/ws/addon", inner}});
  // Take `/ws/addon/libs/a.lua`: relative to the outer root it reads `addon/libs/a.lua`, which
  // does not begin with `libs`, and the inner root has no inside entries. Neither root claims it.
  struct Case {
    const char* path;
    bool library;
  } cases[] = {
      {"/ws/libs/a.lua", true},
      {"/ws/libs", true},
      {"/ws/libs2/a.lua", false},
      {"/ws/vendor/x/y.lua", true},
      {"/ws/vendor/x/y.txt", false},
      {"/ws/addon/libs/a.lua", false},  // inside entries match the root-relative text only
      {"/sdk/a.lua", true},             // outside entries match the full path, under any root or none
      {"/sdkx/a.lua", false},
      {"/elsewhere/libs/a.lua", false},  // inside entries need the path under their root
      {"/wsx/libs/a.lua", false},
  };
  for (const auto& c : cases) EXPECT_EQ(set.matches_library_patterns(c.path), c.library) << c.path;
}

}  // namespace
}  // namespace orvane::engine::config
