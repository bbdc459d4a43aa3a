// A file's analysis options as its configuration gives them.
#include "engine/analysis/pipeline/file_options.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace orvane::engine::analysis::pipeline {
namespace {

// The configuration sets one key, and set to true, because the next test shows that key false when
// left out. The other switches are absent here, so the values checked for them are the defaults.
TEST(FileOptions, UnsetKeysGiveTheDefaultsAndThePathIsKept) {
  test::TempDir dir;
  dir.write(".orvanerc.json", R"({"inference": {"implicitProtectedPrefix": true}})");
  config::ConfigSet config;
  ASSERT_TRUE(config.load(dir.path()));
  const auto file = dir.path() / "a.lua";
  const auto store = model::PreResolvedGlobals::empty();
  const ir::AnalysisOptions options = options_for_file(config, file, store);
  EXPECT_TRUE(options.implicit_protected_prefix);
  EXPECT_TRUE(options.framexml);
  EXPECT_TRUE(options.allow_slash_commands);
  EXPECT_TRUE(options.allow_binding_globals);
  EXPECT_TRUE(options.backward_param_types);
  EXPECT_TRUE(options.correlated_return_overloads);
  ASSERT_TRUE(options.file_path.has_value());
  // The path comes back as the same text that was passed in. The file itself is never written, so
  // the options depend on its path and not on its content.
  EXPECT_EQ(options.file_path->path, file.string());
  EXPECT_EQ(options.file_path->reserved_flag, 0);
  // Keys without a default value stay empty: no namespace, and an empty list of flavors.
  EXPECT_FALSE(options.addon_namespace.has_value());
  EXPECT_TRUE(options.flavors.empty());
}

// Each switch turned off here is on by default, so a false can only have come from the
// configuration.
TEST(FileOptions, SwitchesAndGlobalsComeFromTheFilesRoot) {
  test::TempDir dir;
  dir.write(".orvanerc.json",
            R"({"framexml": false, "globals": {"read": ["ReadMe"], "write": ["WriteMe"], "allowSlashCommands": false},
                "inference": {"backwardParamTypes": false}})");
  config::ConfigSet config;
  ASSERT_TRUE(config.load(dir.path()));
  const auto store = model::PreResolvedGlobals::empty();
  // The configuration lies one directory above the file, so it has to apply to paths further down
  // as well.
  const ir::AnalysisOptions options = options_for_file(config, dir.path() / "sub" / "b.lua", store);
  EXPECT_FALSE(options.framexml);
  EXPECT_FALSE(options.allow_slash_commands);
  // This key's neighbour in the same `globals` object is set to false. Setting one key of an
  // object leaves the defaults of the others alone.
  EXPECT_TRUE(options.allow_binding_globals);
  EXPECT_FALSE(options.backward_param_types);
  // Both lists are dereferenced below, so the test stops here if either is missing.
  ASSERT_TRUE(options.read_globals && options.write_globals);
  EXPECT_TRUE(options.read_globals->matches("ReadMe"));
  EXPECT_TRUE(options.write_globals->matches("WriteMe"));
  EXPECT_FALSE(options.implicit_protected_prefix);
}

}  // namespace
}  // namespace orvane::engine::analysis::pipeline
