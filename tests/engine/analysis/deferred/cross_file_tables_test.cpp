// The installed tables answer the cross-file rows where the pipeline's own rows give their
// least answer: each row is asked on a small store whose writer maps make it answer.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/analysis/deferred/cross_file_tables.hpp"
#include "engine/analysis/deferred/thread_context.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/config/config_set.hpp"
#include "engine/config/path_key.hpp"
#include "support/temp_dir.hpp"

namespace orvane::engine::analysis::deferred {
namespace cross_file_tables_test {

using analysis::testing::ContextBuilder;
using analysis::testing::TestStoreBuilder;
using core::ValueType;

TEST(CrossFileTables, InstallingTwiceKeepsTheFirstSetAndEveryAnalysisSeesIt) {
  install_cross_file_resolution();
  const pipeline::ProductionTables& first = pipeline::production_tables();
  install_cross_file_resolution();
  EXPECT_FALSE(pipeline::install_production_tables(pipeline::base_production_tables()));
  const pipeline::ProductionTables& now = pipeline::production_tables();
  EXPECT_EQ(&first, &now);
  EXPECT_NE(dynamic_cast<const CrossFileResolveHooks*>(now.resolve.get()), nullptr);
  EXPECT_NE(dynamic_cast<const CrossFileServices*>(now.services.get()), nullptr);
}

// A class `Item` written by one Lua file, its field `extra` a store placeholder, and the
// add-on namespace field `count` that a real writer file on disk gives a number.
class CrossFileRows : public ::testing::Test {
 protected:
  void SetUp() override {
    writer_ = dir_.write("Addon/writer.lua", "local _, ns = ...\nns.count = 5\n").string();
    dir_.write("Addon/.orvanerc.json", R"({"addonRoot": true})");
    auto config = std::make_shared<config::ConfigSet>();
    ASSERT_TRUE(config->load(dir_.path() / "Addon"));
    TestStoreBuilder b;
    placeholder_ = b.expr(model::Expr::Constant{ValueType::any()});
    model::TableInfo item;
    item.name = "Item";
    item.is_class = true;
    model::FieldInfo extra;
    extra.value_expr = placeholder_;
    extra.weak = true;
    item.fields["extra"] = extra;
    item_ = b.table(item);
    count_value_ = b.expr(model::Expr::Constant{ValueType::any()});
    model::TableInfo ns;
    model::FieldInfo count;
    count.value_expr = count_value_;
    ns.fields["count"] = count;
    const TableIndex ns_table = b.table(ns);
    model::PreResolvedGlobals& f = b.fields();
    f.addon_tables_by_root[config::path_text_lossy(dir_.path() / "Addon")] = ns_table;
    f.config = config;
    f.classes.insert_or_assign("Item", item_);
    f.class_writer_files.write()["Item"] = {{writer_, 0}};
    f.deferred_value_exprs.write().insert(count_value_);
    f.expr_writer_records.write()[count_value_] = {{writer_, 0}};
    store_ = b.build();
  }

  const model::FieldInfo& extra() const { return *store_->tables.get(item_.position()).fields.find("extra"); }

  test::TempDir dir_;
  std::string writer_;
  ExprId placeholder_, count_value_;
  TableIndex item_;
  StoreRef store_;
};

TEST_F(CrossFileRows, EachRowAnswersWhereTheDefaultDoesNot) {
  const pipeline::ProductionTables tables = cross_file_tables();
  const resolve::ResolveHooks& base = *resolve::default_resolve_hooks();
  const resolve::ResolveHooks& installed = *tables.resolve;
  ContextBuilder c(store_);
  AnalysisContext& ctx = c.ctx();
  ctx.current_path = (dir_.path() / "Addon" / "reader.lua").string();

  {
    DeferredFrameGuard frame({writer_}, nullptr, nullptr);
    EXPECT_TRUE(installed.deferred_context_active());
    EXPECT_FALSE(base.deferred_context_active());
  }
  EXPECT_FALSE(installed.deferred_context_active());

  EXPECT_EQ(installed.unique_lua_writer(*store_, "Item"), writer_);
  EXPECT_EQ(base.unique_lua_writer(*store_, "Item"), std::nullopt);

  EXPECT_TRUE(installed.shared_field_open_for_files(ctx, extra(), "Item", "extra"));
  EXPECT_FALSE(base.shared_field_open_for_files(ctx, extra(), "Item", "extra"));
  EXPECT_TRUE(tables.services->shared_field_is_open(ctx, extra(), "Item", "extra"));
  EXPECT_FALSE(default_analysis_services()->shared_field_is_open(ctx, extra(), "Item", "extra"));
  EXPECT_TRUE(tables.field_is_unknown(extra(), *store_));
  EXPECT_FALSE(pipeline::base_production_tables().field_is_unknown);

  // The written type keeps a number and drops nil, as the harvest stores it.
  EXPECT_EQ(installed.harvest_written_type(ctx, ValueType::number()), ValueType::number());
  EXPECT_EQ(installed.harvest_written_type(ctx, ValueType::nil()), std::nullopt);
  EXPECT_EQ(base.harvest_written_type(ctx, ValueType::number()), std::nullopt);

  // A member written on the class joins the class type as an inline shape.
  resolve::FieldWriteAccumulation writes;
  writes.add("label", 4, 9, ValueType::string());
  const ValueType class_type = ValueType::table(item_);
  const ValueType merged = installed.harvest_class_fields(ctx, writes, class_type);
  ASSERT_TRUE(merged.is(core::TypeKind::Intersection)) << core::to_debug_string(merged);
  EXPECT_TRUE(merged.members().front().eq(class_type));
  EXPECT_TRUE(base.harvest_class_fields(ctx, writes, class_type).eq(class_type));

  // The shared value asks its writer file, which is analysed on demand.
  EXPECT_EQ(installed.deferred_type_for_call_site(ctx, count_value_), ValueType::number());
  EXPECT_TRUE(ctx.resolve.dependency_files.contains(DependencyFile{writer_, 0}));
  EXPECT_EQ(base.deferred_type_for_call_site(ctx, count_value_), std::nullopt);
}

}  // namespace cross_file_tables_test
}  // namespace orvane::engine::analysis::deferred
