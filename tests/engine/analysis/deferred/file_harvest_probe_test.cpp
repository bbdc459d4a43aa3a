// Reuse of a writer file's cached harvest: none, clean or stale.
#include "engine/analysis/deferred/file_harvest_probe.hpp"

#include <gtest/gtest.h>

#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/analysis/deferred/thread_context.hpp"

namespace orvane::engine::analysis::deferred {
namespace {

class FileHarvestProbeTest : public ::testing::Test {
 protected:
  FileHarvestProbeTest() {
    builder_.fields().class_writer_files.write()["Shared"] = {{"w.lua", 0}, {"other.lua", 0}};
    builder_.fields().class_writer_files.write()["Empty"] = {};
    store_ = builder_.build();
    state_ = deferred_state_of(*store_);
  }

  // Records `keys` for w.lua and caches its harvest.
  void cache_writer(std::vector<DeferredKey> keys) {
    state_->record_file_keys("w.lua", std::move(keys));
    state_->record_file_harvest("w.lua", {harvest_, std::make_shared<const FieldWriteHarvest>()});
  }
  HarvestFreshness freshness(std::vector<DeferredKey> resolving = {}, const WriterGroupScope* scope = nullptr) {
    return probe_file_harvest(*store_, "w.lua", resolving, scope).state;
  }

  analysis::testing::TestStoreBuilder builder_;
  model::StoreRef store_;
  std::shared_ptr<DeferredState> state_;
  std::shared_ptr<const FileHarvest> harvest_ = std::make_shared<const FileHarvest>();
};

TEST_F(FileHarvestProbeTest, NoneWithoutKeysOrWithoutHarvest) {
  EXPECT_EQ(freshness(), HarvestFreshness::None);
  state_->record_file_keys("w.lua", {});
  EXPECT_EQ(freshness(), HarvestFreshness::None);  // keys, but no harvest
  state_->record_file_harvest("w.lua", {harvest_, nullptr});
  const FileHarvestProbe probe = probe_file_harvest(*store_, "./w.lua", {}, nullptr);
  EXPECT_EQ(probe.state, HarvestFreshness::Clean);
  EXPECT_EQ(probe.harvest->file, harvest_);
}

TEST_F(FileHarvestProbeTest, CleanWhenEveryKeyIsResolvedOrCovered) {
  cache_writer({DeferredKey::file("g.lua"), DeferredKey::name("Missing"), DeferredKey::name("Shared")});
  // Every recorded key among those being resolved.
  EXPECT_EQ(freshness({DeferredKey::file(".\\g.lua"), DeferredKey::name("Missing"), DeferredKey::name("Shared")}),
            HarvestFreshness::Clean);
  // "Shared" is covered by w.lua itself; "Missing" has no writer entry: stale.
  EXPECT_EQ(freshness({DeferredKey::file("g.lua")}), HarvestFreshness::Stale);
  EXPECT_EQ(freshness({DeferredKey::file("g.lua"), DeferredKey::name("Missing")}), HarvestFreshness::Clean);
}

TEST_F(FileHarvestProbeTest, EmptyWriterListLeavesANameKeyUncovered) {
  cache_writer({DeferredKey::name("Empty")});
  EXPECT_EQ(freshness(), HarvestFreshness::Stale);
}

TEST_F(FileHarvestProbeTest, AWriterInProgressCoversUnlessTheScopeExcludesIt) {
  cache_writer({DeferredKey::file("g.lua")});
  EXPECT_EQ(freshness(), HarvestFreshness::Stale);
  InProgressFileGuard running("g.lua");
  EXPECT_EQ(freshness(), HarvestFreshness::Clean);

  WriterGroupScope scope;
  scope.files.insert("g.lua");
  EXPECT_EQ(freshness({}, &scope), HarvestFreshness::Clean);  // the scope lacks the key
  scope.keys.insert(DeferredKey::file("g.lua"));
  EXPECT_EQ(freshness({}, &scope), HarvestFreshness::Stale);

  // The scope excludes only file keys: a name key written by g.lua stays covered.
  builder_.fields().class_writer_files.write()["ByG"] = {{"g.lua", 0}};
  store_ = builder_.build();
  deferred_state_of(*store_)->record_file_keys("w.lua", {DeferredKey::name("ByG")});
  deferred_state_of(*store_)->record_file_harvest("w.lua", {harvest_, nullptr});
  scope.keys.insert(DeferredKey::name("ByG"));
  EXPECT_EQ(freshness({}, &scope), HarvestFreshness::Clean);
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred
