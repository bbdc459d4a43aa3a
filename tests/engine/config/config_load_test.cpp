// Loading roots into a ConfigSet: entries, reports, read failures and the
// three fallbacks of a broken file.
#include <gtest/gtest.h>

#include "engine/config/config_set.hpp"
#include "support/temp_dir.hpp"

namespace orvane::engine::config {
namespace {

namespace fs = std::filesystem;

TEST(ConfigLoad, MissingValidAndRepeatedLoads) {
  test::TempDir dir;
  ConfigSet set;
  // A root without a configuration file returns false, but that is an ordinary state: it leaves no
  // entry, report or failure.
  EXPECT_FALSE(set.load(dir.path()));
  EXPECT_TRUE(set.entries().empty());
  EXPECT_TRUE(set.reports().empty());
  EXPECT_TRUE(set.read_failures().empty());

  dir.write(".orvanerc.json", R"({"framexml": false})");
  EXPECT_TRUE(set.load(dir.path()));
  ASSERT_EQ(set.entries().size(), 1u);
  EXPECT_EQ(set.entries()[0].root, dir.path());
  ASSERT_EQ(set.reports().size(), 1u);
  EXPECT_FALSE(set.reports()[0].load_error.has_value());
  // The answer comes from the path alone, and `a.lua` need not exist. False must come from the
  // file, since the setting is on by default.
  EXPECT_FALSE(set.framexml_for(dir.path() / "a.lua"));

  // A root loaded again keeps one entry, and the new settings answer.
  dir.write(".orvanerc.json", R"({"framexml": true})");
  EXPECT_TRUE(set.load(dir.path()));
  ASSERT_EQ(set.entries().size(), 1u);
  EXPECT_EQ(set.reports().size(), 1u);  // the report is replaced
  EXPECT_TRUE(set.framexml_for(dir.path() / "a.lua"));

  // Marked as an add-on root and loaded twice more, it is still one root.
  dir.write(".orvanerc.json", R"({"addonRoot": true})");
  EXPECT_TRUE(set.load(dir.path()));
  EXPECT_TRUE(set.load(dir.path()));
  ASSERT_EQ(set.entries().size(), 1u);
  // A root that was kept twice would show up here as a repeated path.
  EXPECT_EQ(set.addon_roots(), std::vector<fs::path>{dir.path()});

  // Other roots' entries stay.
  test::TempDir other;
  other.write(".orvanerc.json", "{}");
  EXPECT_TRUE(set.load(other.path()));
  EXPECT_TRUE(set.load(dir.path()));
  ASSERT_EQ(set.entries().size(), 2u);
  // Loading a root again moves its entry to the end, so the other root is now first. The order
  // matters where equal roots tie.
  EXPECT_EQ(set.entries()[0].root, other.path());
}

TEST(ConfigLoad, BrokenFileFallsBackToEnclosingRootOrDefaults) {
  test::TempDir dir;
  dir.write(".orvanerc.json", R"({"framexml": false})");
  dir.write("inner/.orvanerc.json", "{ broken");
  ConfigSet set;
  // The outer root has to be loaded first, because the fallback looks among the entries that the
  // set already holds.
  EXPECT_TRUE(set.load(dir.path()));
  EXPECT_FALSE(set.load(dir.path() / "inner"));
  ASSERT_EQ(set.reports().size(), 2u);
  // This refers to a report inside the set, so it must not be used after another load changes the
  // list.
  const auto& err = set.reports()[1].load_error;
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(err->fallback.kind, ConfigFallback::Kind::EnclosingRoot);
  EXPECT_EQ(err->fallback.enclosing_root, dir.path());
  EXPECT_FALSE(set.framexml_for(dir.path() / "inner" / "a.lua"));  // the enclosing root answers

  // The outer file is still on disk, but this set has not loaded it, so only the defaults remain
  // and no entry is added.
  ConfigSet alone;
  EXPECT_FALSE(alone.load(dir.path() / "inner"));
  EXPECT_EQ(alone.reports().at(0).load_error->fallback.kind, ConfigFallback::Kind::Defaults);
  EXPECT_TRUE(alone.entries().empty());
}

TEST(ConfigLoad, BrokenFileKeepsLastGoodSettings) {
  test::TempDir dir;
  dir.write(".orvanerc.json", R"({"framexml": false})");
  ConfigSet first;
  ASSERT_TRUE(first.load(dir.path()));

  // The trailing comma makes the file invalid. The value false differs from the default, so a
  // false answer below shows that the earlier settings are in use.
  dir.write(".orvanerc.json", R"({"framexml": false,})");
  ConfigSet second;
  // Seeding must come before the load, since the load picks its fallback at that moment.
  second.seed_last_good_from(first);
  // The load returns true although the file is broken, because the kept settings serve as the
  // entry of this root.
  EXPECT_TRUE(second.load(dir.path()));
  EXPECT_EQ(second.reports().at(0).load_error->fallback.kind, ConfigFallback::Kind::LastLoaded);
  EXPECT_FALSE(second.framexml_for(dir.path() / "a.lua"));

  // Survives further failed reloads, then yields to the next good file.
  ConfigSet third;
  // The second set had no good file of its own, so the settings it received must be passed on
  // again.
  third.seed_last_good_from(second);
  EXPECT_TRUE(third.load(dir.path()));
  EXPECT_FALSE(third.framexml_for(dir.path() / "a.lua"));
  dir.write(".orvanerc.json", R"({"framexml": true})");
  ConfigSet fourth;
  fourth.seed_last_good_from(third);
  EXPECT_TRUE(fourth.load(dir.path()));
  EXPECT_FALSE(fourth.reports().at(0).load_error.has_value());
  EXPECT_TRUE(fourth.framexml_for(dir.path() / "a.lua"));
}

TEST(ConfigLoad, UnreadableFileIsListedOnce) {
  test::TempDir dir;
  // A folder in place of the file exists but can't be read, which is treated differently from a
  // missing or broken file.
  fs::create_directories(dir.path() / ".orvanerc.json");
  ConfigSet set;
  EXPECT_FALSE(set.load(dir.path()));
  EXPECT_FALSE(set.load(dir.path()));
  ASSERT_EQ(set.read_failures().size(), 1u);
  EXPECT_EQ(set.read_failures()[0].message, "it is not a regular file");
  EXPECT_EQ(set.read_failures()[0].path, dir.path() / ".orvanerc.json");
  // A file that could not be read has no content to report on, so it is listed only among the
  // failures.
  EXPECT_TRUE(set.reports().empty());
  // This record differs in both the spelling of the path and the message, and it is kept as a
  // second one.
  set.record_read_failure({dir.path() / "x/../.orvanerc.json", "other"});
  EXPECT_EQ(set.read_failures().size(), 2u);
}

}  // namespace
}  // namespace orvane::engine::config
