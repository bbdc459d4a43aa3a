// The workspace's per-file analysis: the settings it takes from the configuration, and the
// dependency list it reports.
#include "workspace/analysis/file_analysis.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/analysis/pipeline/file_options.hpp"
#include "engine/diagnostics/run_diagnostics.hpp"
#include "support/temp_dir.hpp"
#include "syntax/parser.hpp"

namespace orvane::workspace {
namespace {

namespace fs = std::filesystem;
using engine::analysis::ir::AnalysisOptions;

// Writes configuration and .toc files into a temporary folder, loads them into a ConfigSet and
// checks the AnalysisOptions that options_for_file derives for a path. A later test passes such a
// configuration and a store of globals to run_file_analysis and reads the outcome back as
// diagnostic codes, while the last one fills a FileAnalysis by hand. Order matters in the setup:
// files must be on disk before load, and the configuration and store must be complete before
// options are asked for.
TEST(FileAnalysisSettings, EachSettingComesFromTheFilesDeepestRoot) {
  test::TempDir dir;
  const fs::path outer = dir.path() / "outer";
  const fs::path addon = outer / "MyAddon";
  dir.write("outer/.orvanerc.json", R"({"framexml": false, "globals": {"read": ["OuterOnly"]}})");
  // This file leaves framexml unset and does not repeat OuterOnly, so the cases can tell whether
  // the deepest root replaces the outer one or is merged with it.
  dir.write("outer/MyAddon/.orvanerc.json", R"({
    "addonRoot": true,
    "flavors": ["classic"],
    "globals": {"read": ["ReadMe"], "write": ["WriteMe"], "allowSlashCommands": false, "allowBindingGlobals": false},
    "inference": {"backwardParamTypes": false, "correlatedReturnOverloads": false, "implicitProtectedPrefix": true}
  })");
  engine::config::ConfigSet config;
  ASSERT_TRUE(config.load(outer));
  // With both roots loaded, a path under MyAddon lies inside two of them, so there is a real
  // choice to make.
  ASSERT_TRUE(config.load(addon));
  // Names every file knows, whatever its root.
  config.replace_index_globals({"IndexedName"});
  auto store = std::make_shared<workspace::PreResolvedGlobals>(workspace::PreResolvedGlobals::empty());
  // The key is the text of the root folder, not of a file, so a file in a subfolder reaches index
  // 7 only by way of its root.
  store->addon_tables_by_root.emplace(engine::config::path_text_lossy(addon), engine::analysis::model::TableIndex(7));

  const fs::path in_addon = addon / "sub" / "a.lua";
  const fs::path in_outer = outer / "b.lua";
  // Beside outer rather than below it, so no loaded root contains this path.
  const fs::path outside = dir.path() / "c.lua";
  using Check = std::function<void(const AnalysisOptions&)>;
  struct Case {
    const char* name;
    fs::path path;
    Check check;
  };
  const Case cases[] = {
      {"add-on root answers every switch", in_addon,
       [](const AnalysisOptions& o) {
         // The deepest root decides: its framexml is unset, so the default holds.
         EXPECT_TRUE(o.framexml);
         EXPECT_FALSE(o.allow_slash_commands);
         EXPECT_FALSE(o.allow_binding_globals);
         EXPECT_FALSE(o.backward_param_types);
         EXPECT_FALSE(o.correlated_return_overloads);
         EXPECT_TRUE(o.implicit_protected_prefix);
         EXPECT_EQ(o.file_flavors, core::FlavorSet::classic());
         EXPECT_EQ(o.flavors, core::FlavorSet::classic());
         EXPECT_EQ(o.addon_namespace, engine::analysis::model::TableIndex(7));
         // Neither the configuration nor a .toc file gives a name here, so the expected name is
         // that of the root folder.
         EXPECT_EQ(o.addon_name, std::optional<std::string>("MyAddon"));
       }},
      {"globals merge the root's lists with the workspace-wide names", in_addon,
       [](const AnalysisOptions& o) {
         // The lines below dereference both lists, so a missing one must stop here. ASSERT returns
         // from this lambda alone, and the loop goes on to the next case.
         ASSERT_TRUE(o.read_globals && o.write_globals);
         EXPECT_TRUE(o.read_globals->matches("ReadMe"));
         EXPECT_TRUE(o.read_globals->matches("IndexedName"));
         EXPECT_FALSE(o.read_globals->matches("OuterOnly"));
         // The two lists stay apart: a name configured for writing is not found through the read
         // list, whereas the workspace-wide IndexedName is in both.
         EXPECT_FALSE(o.read_globals->matches("WriteMe"));
         EXPECT_TRUE(o.write_globals->matches("WriteMe"));
         EXPECT_TRUE(o.write_globals->matches("IndexedName"));
       }},
      {"outer root", in_outer,
       [](const AnalysisOptions& o) {
         EXPECT_FALSE(o.framexml);
         EXPECT_TRUE(o.read_globals->matches("OuterOnly"));
         // The store holds a table for the add-on's folder alone, so a file of the outer root gets
         // none.
         EXPECT_FALSE(o.addon_namespace.has_value());
         EXPECT_TRUE(o.file_flavors.empty());
       }},
      {"no root: the defaults and the workspace-wide names", outside,
       [](const AnalysisOptions& o) {
         EXPECT_TRUE(o.framexml);
         EXPECT_TRUE(o.allow_slash_commands);
         EXPECT_TRUE(o.allow_binding_globals);
         EXPECT_TRUE(o.backward_param_types);
         EXPECT_TRUE(o.correlated_return_overloads);
         EXPECT_FALSE(o.implicit_protected_prefix);
         EXPECT_TRUE(o.file_flavors.empty());
         EXPECT_TRUE(o.flavors.empty());
         EXPECT_FALSE(o.addon_name.has_value());
         EXPECT_FALSE(o.addon_namespace.has_value());
         EXPECT_TRUE(o.read_globals->matches("IndexedName"));
         EXPECT_FALSE(o.read_globals->matches("ReadMe"));
       }},
      {"the path is kept", in_addon,
       [&](const AnalysisOptions& o) {
         ASSERT_TRUE(o.file_path.has_value());
         EXPECT_EQ(o.file_path->path, in_addon.string());
       }},
      {"a document without a file has no path but the workspace-wide names", fs::path(),
       [](const AnalysisOptions& o) {
         EXPECT_FALSE(o.file_path.has_value());
         EXPECT_TRUE(o.framexml);
         EXPECT_TRUE(o.read_globals->matches("IndexedName"));
       }},
  };
  for (const auto& c : cases) {
    // The checks sit in lambdas far from this loop, so the trace is what ties a failure to its
    // case.
    SCOPED_TRACE(c.name);
    c.check(engine::analysis::pipeline::options_for_file(config, c.path, *store));
  }
}

// Both folders carry the same interface line and only Pinned has a configuration file, so a
// difference between the two results comes from the configured flavors.
TEST(FileAnalysisSettings, DetectedFlavorsApplyOnlyWhenNoneAreConfigured) {
  test::TempDir dir;
  dir.write("Plain/Plain.toc", "## Interface: 11507\n## Title: Plain\n");
  dir.write("Pinned/Pinned.toc", "## Interface: 11507\n## Title: Pinned\n");
  dir.write("Pinned/.orvanerc.json", R"({"flavors": ["retail"]})");
  engine::config::ConfigSet config;
  ASSERT_TRUE(config.load(dir.path() / "Pinned"));
  // load was given Pinned alone, so Plain is known to the configuration only through this call.
  config.add_addon_folder(dir.path() / "Plain");
  config.add_addon_folder(dir.path() / "Pinned");
  const auto detected = config.addon_folder_flavors_for(dir.path() / "Plain" / "a.lua");
  // If nothing were detected, the comparison of plain.flavors with detected could pass on two
  // empty sets and prove nothing.
  ASSERT_FALSE(detected.empty());
  const auto store = workspace::PreResolvedGlobals::empty();

  const auto plain = engine::analysis::pipeline::options_for_file(config, dir.path() / "Plain" / "a.lua", store);
  // file_flavors holds what the configuration names and stays empty for detected flavors, which
  // show up in flavors alone.
  EXPECT_TRUE(plain.file_flavors.empty());
  EXPECT_EQ(plain.flavors, detected);
  EXPECT_EQ(plain.addon_name, std::optional<std::string>("Plain"));

  const auto pinned = engine::analysis::pipeline::options_for_file(config, dir.path() / "Pinned" / "a.lua", store);
  EXPECT_EQ(pinned.file_flavors, core::FlavorSet::retail());
  EXPECT_EQ(pinned.flavors, core::FlavorSet::retail());
}

// Keeps the codes in reported order and with repeats, so comparing the whole list also catches an
// extra finding. The tree must be the one the analysis was made from.
std::vector<std::string> rule_codes(const engine::analysis::FileAnalysis& analysis, const syntax::SyntaxTree& tree) {
  std::vector<std::string> out;
  for (const auto& d : engine::diagnostics::run_diagnostics(analysis, tree)) out.emplace_back(d.code);
  return out;
}

TEST(RunFileAnalysis, AnalysesWithTheFilesSettingsAgainstTheStore) {
  test::TempDir dir;
  dir.write(".orvanerc.json", R"({"globals": {"read": ["RootName"]}})");
  engine::config::ConfigSet config;
  ASSERT_TRUE(config.load(dir.path()));
  config.replace_index_globals({"IndexedName"});
  const workspace::StoreRef store = std::make_shared<const workspace::PreResolvedGlobals>(workspace::PreResolvedGlobals::empty());
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse("RootName()\nIndexedName()\n"));

  const auto in_root = run_file_analysis(dir.path() / "a.lua", store, config, tree);
  // Shared pointers compare by address, so this asks for the very store that was passed in, not
  // for an equal copy.
  EXPECT_EQ(in_root.shared, store);
  EXPECT_TRUE(rule_codes(in_root, *tree).empty());
  // Without a file only the workspace-wide names are known.
  const auto untitled = run_file_analysis(fs::path(), store, config, tree);
  // The text uses two names but gives one finding: RootName belongs to a root that no longer
  // applies, while IndexedName stays known.
  EXPECT_EQ(rule_codes(untitled, *tree), std::vector<std::string>{"undefined-global"});
  // No store: the one that knows only `_G`.
  EXPECT_EQ(run_file_analysis(fs::path(), nullptr, config, tree).shared, workspace::empty_store());
}

TEST(RunFileAnalysis, DependencyPathsAreSortedAndUnique) {
  engine::analysis::FileAnalysis analysis;
  for (const char* path : {"/w/b.lua", "/w/a.lua", "/w/c.lua"}) {
    analysis.resolve.dependency_files.insert({path, 0});
  }
  // The same path again with another number beside it: four insertions must still give three
  // paths.
  analysis.resolve.dependency_files.insert({"/w/a.lua", 1});
  EXPECT_EQ(dependency_paths(analysis), (std::vector<std::string>{"/w/a.lua", "/w/b.lua", "/w/c.lua"}));
  EXPECT_TRUE(dependency_paths(engine::analysis::FileAnalysis{}).empty());
}

}  // namespace
}  // namespace orvane::workspace
