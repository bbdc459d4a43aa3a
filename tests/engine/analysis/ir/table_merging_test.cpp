// Merging constructor fields into class tables, and file tables linked onto stub
// tables: overrides, nested links, the depth limit and cyclic tables.
#include <chrono>

#include <gtest/gtest.h>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/ir/table_merging.hpp"
#include "expr_printer.hpp"
#include "ir_fixture.hpp"
#include "symbol_lookup.hpp"

namespace orvane::engine::analysis::testing {
namespace {

// The first expression of a symbol's first version.
ExprId value_of(const AnalysisData& data, std::string_view name) {
  return *data.version(symbol_named(data, name), 0).source;
}
TableIndex table_value_of(const AnalysisData& data, std::string_view name) {
  return data.expr(value_of(data, name)).as<Expr::TableConstructor>()->table;
}

TEST(TableMerging, DeclaredFieldTakesTheConstructorsRecordKeepingVisibility) {
  Built b = build("local A = {}\nlocal B = { b = function() end, c = 1 }");
  const TableIndex a = table_value_of(b.ctx, "A");
  const TableIndex source = table_value_of(b.ctx, "B");
  FieldInfo declared;
  declared.ty = core::ValueType::function();
  declared.visibility = 2;
  b.ctx.table_mut(a).fields.insert_or_assign("b", declared);
  FieldInfo kept;
  kept.ty = core::ValueType::number();
  kept.value_expr = ExprId(99);
  b.ctx.table_mut(a).fields.insert_or_assign("c", kept);
  b.ctx.ir_state.declared_class_fields.insert({a, "b"});
  ir::merge_table_fields_into(b.ctx, a, source);
  const FieldInfo& merged = *b.ctx.table(a).fields.find("b");
  EXPECT_EQ(merged.value_expr, b.ctx.table(source).fields.find("b")->value_expr);
  EXPECT_EQ(merged.visibility, 2u);
  EXPECT_FALSE(merged.ty);
  // Not declared for the class: left as it was, with the literal's text.
  EXPECT_EQ(b.ctx.table(a).fields.find("c")->value_expr, ExprId(99));
  EXPECT_EQ(b.ctx.number_values.at(ExprId(99)), "1");
  EXPECT_EQ(b.ctx.ir_state.merged_tables.at(source), a);
  // The same table, or a store table, merges nothing.
  ir::merge_table_fields_into(b.ctx, a, a);
  ir::merge_table_fields_into(b.ctx, TableIndex(GLOBAL_ID_BASE), source);
  EXPECT_EQ(b.ctx.ir_state.merged_tables.size(), 1u);
}

TEST(TableMerging, LinkRecordsFieldsTheStubLacksOnlyAfterTheWalk) {
  TestStoreBuilder builder;
  const TableIndex api = builder.table();
  Built b = build("local t = { x = 1 }", builder.build());
  const ExprId value = value_of(b.ctx, "t");
  EXPECT_FALSE(ir::link_local_table_to_shared(b.ctx, api, value, 0, true, false));
  EXPECT_EQ(overlay_field(b.ctx, api, "x"), nullptr);
  EXPECT_EQ(b.ctx.ir.stub_table_links.at(table_value_of(b.ctx, "t")), api);
  ir::link_local_table_to_shared(b.ctx, api, value, 0, false, false);
  ASSERT_NE(overlay_field(b.ctx, api, "x"), nullptr);
  EXPECT_EQ(show(b.ctx, overlay_field(b.ctx, api, "x")->value_expr), "Num(1)");
}

// Readers of the finished analysis follow the file table to the store's.
TEST(TableMerging, StubLinkSurvivesTheFinishedAnalysis) {
  TestStoreBuilder builder;
  const TableIndex api = builder.table();
  Built b = build("local t = { x = 1 }", builder.build());
  ir::link_local_table_to_shared(b.ctx, api, value_of(b.ctx, "t"), 0, false, false);
  const TableIndex local = table_value_of(b.ctx, "t");
  const FileAnalysis done = into_result(std::move(b.ctx));
  ASSERT_EQ(done.ir.stub_table_links.size(), 1u);
  EXPECT_EQ(done.ir.stub_table_links.at(local), api);
}

TEST(TableMerging, NestedTableLinksOntoTheStubFieldsTable) {
  TestStoreBuilder builder;
  const TableIndex inner = builder.table();
  TableInfo outer;
  FieldInfo sub;
  sub.ty = core::ValueType::table(inner);
  outer.fields.insert_or_assign("sub", sub);
  const TableIndex api = builder.table(outer);
  Built b = build("local t = { sub = { y = 1 } }", builder.build());
  ir::link_local_table_to_shared(b.ctx, api, value_of(b.ctx, "t"), 0, false, false);
  EXPECT_EQ(overlay_field(b.ctx, api, "sub"), nullptr);
  EXPECT_NE(overlay_field(b.ctx, inner, "y"), nullptr);
  EXPECT_EQ(b.ctx.ir.stub_table_links.size(), 2u);
  // Class tables are never linked; past depth 16 the link stops and says so.
  TestStoreBuilder classes;
  const TableIndex named = classes.class_table("Named");
  Built c = build("local t = { x = 1 }", classes.build());
  ir::link_local_table_to_shared(c.ctx, named, value_of(c.ctx, "t"), 0, false, false);
  EXPECT_TRUE(c.ctx.ir.stub_table_links.empty());
  EXPECT_TRUE(ir::link_local_table_to_shared(c.ctx, named, value_of(c.ctx, "t"), 17, false, false));
  EXPECT_FALSE(ir::link_local_table_to_shared(c.ctx, named, value_of(c.ctx, "t"), 16, false, false));
}

// A file table that holds itself under many fields, over a stub table typed the same
// way: each (stub, file table) pair is linked once.
TEST(TableMerging, CyclicTablesLinkInLinearTime) {
  TestStoreBuilder builder;
  const TableIndex api = builder.table();
  std::string source = "local t = {}\n";
  for (char c = 'a'; c <= 'p'; ++c) {
    FieldInfo field;
    field.ty = core::ValueType::table(api);
    builder.table_at(api).fields.insert_or_assign(std::string(1, c), field);
    source += "t." + std::string(1, c) + " = t\n";
  }
  Built b = build(source, builder.build());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ir::link_local_table_to_shared(b.ctx, api, value_of(b.ctx, "t"), 0, false, false));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(b.ctx.ir.stub_table_links.at(table_value_of(b.ctx, "t")), api);
}

TEST(TableMerging, QueuedLinkIsKeptForAfterTheWalk) {
  TestStoreBuilder builder;
  const TableIndex api = builder.table();
  Built b = build("local t = { x = 1 }", builder.build());
  ir::queue_shared_table_link(b.ctx, api, value_of(b.ctx, "t"), false);
  ASSERT_EQ(b.ctx.ir_state.pending_stub_links.size(), 1u);
  EXPECT_EQ(b.ctx.ir_state.pending_stub_links[0], (PendingStubLink{api, value_of(b.ctx, "t")}));
  EXPECT_EQ(b.ctx.ir.stub_table_links.size(), 1u);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
