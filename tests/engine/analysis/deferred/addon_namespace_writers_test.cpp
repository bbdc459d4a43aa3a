// An add-on namespace table written in one file and read in another: the writer lookups of a
// shared expression and of a shared global ask the real writer files, and a root-restricted
// entry counts only the writers under the reading file's add-on root.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/analysis/deferred/global_lookups.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/config/config_set.hpp"
#include "engine/config/path_key.hpp"
#include "support/temp_dir.hpp"

namespace orvane::engine::analysis::deferred {
namespace addon_namespace_writers_test {

using analysis::testing::ContextBuilder;
using analysis::testing::TestStoreBuilder;
using core::ValueType;

// Addon/ is an add-on root with a writer and the reader; Other/ writes the same keys outside it.
class AddonNamespaceWriters : public ::testing::Test {
 protected:
  void SetUp() override {
    writer_ = dir_.write("Addon/writer.lua",
                         "local _, ns = ...\nns.count = 5\nShared = 5\n").string();
    reader_ = dir_.write("Addon/reader.lua", "local _, ns = ...\nlocal n = ns.count\nlocal s = Shared\n").string();
    outside_ = dir_.write("Other/outside.lua", "Shared = 'x'\n").string();
    dir_.write("Addon/.orvanerc.json", R"({"addonRoot": true})");
    auto config = std::make_shared<config::ConfigSet>();
    ASSERT_TRUE(config->load(dir_.path() / "Addon"));
    config_ = config;
  }

  // The namespace table of Addon/ with its field `count`, and the global `Shared`; both
  // written by writer.lua and outside.lua.
  StoreRef store(bool restricted) {
    TestStoreBuilder b;
    const ExprId count_value = b.expr(model::Expr::Constant{ValueType::any()});
    model::TableInfo ns;
    model::FieldInfo count;
    count.value_expr = count_value;
    ns.fields["count"] = count;
    const TableIndex table = b.table(ns);
    shared_ = b.global("Shared", {ValueType::any()});
    count_value_ = count_value;
    model::PreResolvedGlobals& f = b.fields();
    f.addon_tables_by_root[config::path_text_lossy(dir_.path() / "Addon")] = table;
    f.deferred_value_exprs.write().insert(count_value);
    f.expr_writer_records.write()[count_value] = {{writer_, 0}, {outside_, 0}};
    f.deferred_global_writers[shared_] = {{outside_, 0}, {writer_, 0}};
    if (restricted) {
      f.root_restricted_exprs.write().insert(count_value);
      f.root_restricted_globals.insert(shared_);
    }
    f.config = config_;
    return b.build();
  }

  test::TempDir dir_;
  std::string writer_, reader_, outside_;
  std::shared_ptr<const config::ConfigSet> config_;
  SymbolIndex shared_;
  ExprId count_value_;
};

TEST_F(AddonNamespaceWriters, TheReaderSeesTheWritersUnderItsRoot) {
  ContextBuilder c(store(true));
  c.ctx().current_path = reader_;
  EXPECT_EQ(deferred_expression_type(c.ctx(), count_value_), ValueType::number());
  EXPECT_TRUE(c.ctx().resolve.dependency_files.contains(DependencyFile{writer_, 0}));
  EXPECT_FALSE(c.ctx().resolve.dependency_files.contains(DependencyFile{outside_, 0}));
  EXPECT_EQ(deferred_type_for_path_access(c.ctx(), shared_), ValueType::number());
}

TEST_F(AddonNamespaceWriters, AnUnrestrictedGlobalCountsEveryWriter) {
  ContextBuilder c(store(false));
  c.ctx().current_path = reader_;
  const std::optional<ValueType> type = deferred_type_for_path_access(c.ctx(), shared_);
  ASSERT_TRUE(type);
  EXPECT_TRUE(type->eq(ValueType::union_of({ValueType::string(), ValueType::number()})) ||
              type->eq(ValueType::union_of({ValueType::number(), ValueType::string()})))
      << core::to_debug_string(*type);
}

}  // namespace addon_namespace_writers_test
}  // namespace orvane::engine::analysis::deferred
