// The split of a shared table written through values of different origins: a copy per
// origin holding that origin's writes, versions retyped to their copies, the class
// overrides noted, and no split for one origin or for writers outside the file.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/analysis/resolve/closing_steps.hpp"
#include "engine/analysis/resolve/origin_calls.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;

// Two values of the store's class Widget, each written field x through its own local.
struct SplitFixture {
  TestStoreBuilder store_builder;
  TableIndex widget;
  std::optional<ContextBuilder> b;
  FunctionIndex maker;
  ExprId first_call, second_call;
  SymbolIndex a, c;
  ExprId number_value, string_value;
  TextRange first_range{10, 11}, second_range{20, 21};

  // `same_origin`: the second local copies the first instead of calling again.
  explicit SplitFixture(bool same_origin = false) {
    widget = store_builder.class_table("Widget");
    b.emplace(store_builder.build());
    Function f;
    f.defclass = "Widget";
    maker = b->function(f);
    first_call = class_call();
    second_call = class_call();
    a = b->local("a", b->root(), first_call);
    const ExprId second_source = same_origin ? b->ref(a, 0) : second_call;
    c = b->local("c", b->root(), second_source);
    number_value = b->constant(ValueType::number());
    string_value = b->constant(ValueType::string());
    resolve::size_memo(ctx());
    resolve::set_memo(ctx(), first_call, ValueType::table(widget));
    resolve::set_memo(ctx(), second_call, ValueType::table(widget));
    b->resolve(a, 0, ValueType::table(widget));
    b->resolve(c, 0, ValueType::table(widget));
    FieldInfo x;
    x.value_expr = number_value;
    x.other_exprs = {string_value};
    ctx().field_overlay[widget].insert_or_assign("x", x);
  }

  AnalysisContext& ctx() { return b->ctx(); }

  ExprId class_call() {
    const ExprId call = b->expr(Expr::Call{b->constant(ValueType::function(maker)), {}, 0, {}, false, false});
    ctx().resolve_state.field_lookup_deps[call].function = maker;
    return call;
  }

  void write(SymbolIndex symbol, ExprId value, TextRange range) {
    ctx().ir_state.shared_table_field_writes.push_back(
        SharedFieldWrite{"x", SymbolWriter{symbol, 0}, value, widget, range});
  }

  std::optional<TableIndex> table_of(SymbolIndex symbol) {
    const std::optional<ValueType>& type = ctx().symbol(symbol).versions[0].resolved;
    return type ? type->table_index() : std::nullopt;
  }
};

TEST(SharedTableSplit, TwoOriginsGetOneCopyEachWithTheirOwnWrites) {
  SplitFixture f;
  f.write(f.a, f.number_value, f.first_range);
  f.write(f.c, f.string_value, f.second_range);
  const FieldMap overlay_before = f.ctx().field_overlay.at(f.widget);
  resolve::split_shared_tables_by_origin(f.ctx());

  EXPECT_TRUE(f.ctx().ir_state.shared_table_field_writes.empty());
  const std::optional<TableIndex> first_copy = f.table_of(f.a);
  const std::optional<TableIndex> second_copy = f.table_of(f.c);
  ASSERT_TRUE(first_copy && second_copy);
  ASSERT_FALSE(first_copy->is_global());
  ASSERT_FALSE(second_copy->is_global());
  EXPECT_NE(*first_copy, *second_copy);

  struct Expect {
    TableIndex copy;
    ExprId value;
    TextRange range;
  };
  for (const Expect& e : {Expect{*first_copy, f.number_value, f.first_range},
                          Expect{*second_copy, f.string_value, f.second_range}}) {
    const FieldInfo* x = f.ctx().table(e.copy).fields.find("x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->value_expr, e.value);
    EXPECT_TRUE(x->other_exprs.empty());
    EXPECT_EQ(x->name_range, e.range);
  }
  // The copies stand for the class table, in creation order; the overlay stays as it was.
  EXPECT_EQ(f.ctx().resolve.class_overrides.at(f.widget), (std::vector<TableIndex>{*first_copy, *second_copy}));
  EXPECT_EQ(f.ctx().field_overlay.at(f.widget), overlay_before);
}

TEST(SharedTableSplit, NoSplitWithoutTwoOrigins) {
  struct Case {
    const char* name;
    bool same_origin;
    bool second_through_store_symbol;
  };
  const Case cases[] = {
      {"one local copies the other", true, false},
      {"the second writer is not a file symbol", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SplitFixture f(c.same_origin);
    f.write(f.a, f.number_value, f.first_range);
    const SymbolIndex second = c.second_through_store_symbol ? SymbolIndex::global(0) : f.c;
    f.write(second, f.string_value, f.second_range);
    const std::size_t tables_before = f.ctx().tables.size();
    resolve::split_shared_tables_by_origin(f.ctx());
    EXPECT_TRUE(f.ctx().ir_state.shared_table_field_writes.empty());
    EXPECT_EQ(f.ctx().tables.size(), tables_before);
    EXPECT_EQ(f.table_of(f.a), f.widget);
    EXPECT_TRUE(f.ctx().resolve.class_overrides.empty());
  }
}

TEST(SharedTableSplit, ReadersThroughACopyAreResolvedAgain) {
  SplitFixture f;
  f.write(f.a, f.number_value, f.first_range);
  f.write(f.c, f.string_value, f.second_range);
  // A reader recorded as having searched the first call's copy (made on demand here).
  const std::optional<TableIndex> copy = resolve::local_copy_for_origin(f.ctx(), f.first_call, f.widget);
  ASSERT_TRUE(copy);
  const ExprId reader = f.b->constant(ValueType::boolean());
  f.ctx().resolve_state.field_lookup_deps[reader].tables.push_back(*copy);
  resolve::split_shared_tables_by_origin(f.ctx());
  // Re-resolution drops the old record before resolving again.
  EXPECT_FALSE(f.ctx().resolve_state.field_lookup_deps.contains(reader));
  EXPECT_EQ(f.table_of(f.a), copy);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
