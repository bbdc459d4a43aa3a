// Class fields other files write too: which fields this file types alone, takes from
// the other writers, or leaves as they are.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/stage_steps.hpp"
#include "engine/analysis/resolve/stages.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;

// Gives the same answer for every field, so a test controls openness with one switch. It is on by
// default, and only the case "closed for files" turns it off.
class OpenFields final : public AnalysisServices {
 public:
  bool shared_field_is_open(const AnalysisData&, const FieldInfo&, std::string_view, std::string_view) const override {
    return open;
  }
  bool open = true;
};

// Returns prepared answers whatever class or field is asked about. They start out empty, so a test
// sets just the one it is concerned with and the others do not interfere.
class WriterFacts final : public resolve::ResolveHooks {
 public:
  std::optional<std::string> unique_lua_writer(const PreResolvedGlobals&, std::string_view) const override {
    return writer;
  }
  resolve::DeferredFieldType resolve_deferred_field_type(AnalysisContext&, std::string_view,
                                                         std::string_view) const override {
    ++deferred_asked;
    return deferred;
  }
  std::optional<ValueType> resolve_deferred_field_fallback(AnalysisContext&, std::string_view,
                                                           std::string_view) const override {
    return fallback;
  }
  std::optional<TableIndex> deferred_field_map_table(AnalysisContext&, std::string_view,
                                                     std::string_view) const override {
    return map_table;
  }
  std::optional<std::string> writer;
  // The first member says whether the other writers gave an answer, the second is the type. An
  // answer without a type differs from no answer, and the tests cover both.
  resolve::DeferredFieldType deferred;
  std::optional<ValueType> fallback;
  std::optional<TableIndex> map_table;
  // Counts the questions, so that a test can show that the other writers were not asked at all. It
  // is mutable because the hook is const.
  mutable int deferred_asked = 0;
};

// A store class `Widget` with a field `size` written by a.lua and b.lua, and a file
// a.lua whose own `Widget` table assigns `size` a number.
struct WidgetFieldFixture {
  TestStoreBuilder store;
  TableIndex widget;
  TableIndex map;
  // Null until the first call of `ctx()`, so a test that uses `b` directly must call `ctx()`
  // first.
  std::unique_ptr<ContextBuilder> b;
  std::shared_ptr<WriterFacts> hooks = std::make_shared<WriterFacts>();
  std::shared_ptr<OpenFields> services = std::make_shared<OpenFields>();
  // This index and `value` are set when the context is built and mean nothing before that.
  TableIndex local;
  ExprId value;
  ExprId shared_value;

  WidgetFieldFixture() {
    TableInfo info;
    FieldInfo shared;
    // This expression belongs to the store, not to the file. One case below points the local field
    // at it to show that such a field is left alone.
    shared_value = store.expr(Expr::Constant{ValueType::number()});
    shared.value_expr = shared_value;
    info.fields.insert_or_assign("size", shared);
    widget = store.class_table("Widget", std::move(info));
    map = store.table();
    store.fields().class_writer_files.write().insert_or_assign(
        "Widget", std::vector<WriterEntry>{{"a.lua", 0}, {"b.lua", 1}});
  }
  // Builds the context; call after changing the store.
  AnalysisContext& ctx() {
    // Later calls return the same context. `field()` and `run()` also come through here, so
    // whichever is called first builds it from the store as it then is.
    if (b) return b->ctx();
    b = std::make_unique<ContextBuilder>(store.build());
    // The path equals one of the two writer entries, which makes this file a writer of the class.
    b->ctx().current_path = "a.lua";
    b->ctx().resolve_state.hooks = hooks;
    b->ctx().services = services;
    value = b->constant(ValueType::number());
    TableInfo own;
    // The name ties the local table to the store class; renaming it is enough to take the field
    // out of the step's reach.
    own.name = "Widget";
    FieldInfo size;
    size.value_expr = value;
    size.ty = ValueType::number();
    own.fields.insert_or_assign("size", size);
    local = b->table(std::move(own));
    return b->ctx();
  }
  FieldInfo& field() { return *ctx().table_mut(local).fields.find("size"); }
  void run() { resolve::seed_cross_file_class_fields(ctx()); }
};

TEST(CrossFileClassFields, TheOtherWritersAnswerReplacesTheFieldsType) {
  WidgetFieldFixture f;
  f.hooks->deferred = {true, ValueType::string()};
  f.ctx();
  // Expressions are only appended, so the size before the run is the id the new constant must get.
  const std::size_t before = f.ctx().exprs.size();
  f.run();
  // The type is cleared, not overwritten with string; the answer reaches the field through the
  // substitute constant instead.
  EXPECT_FALSE(f.field().ty);
  const auto& substitutes = f.ctx().resolve_state.field_value_substitutes;
  ASSERT_TRUE(substitutes.contains(f.value));
  const std::optional<ExprId> constant = substitutes.at(f.value);
  ASSERT_TRUE(constant);
  EXPECT_EQ(*constant, ExprId(before));
  EXPECT_EQ(f.ctx().expr(*constant), Expr(Expr::Constant{ValueType::string()}));
  // Matches the two writer files of the class, a.lua and b.lua.
  EXPECT_EQ(f.ctx().resolve.dependency_files.size(), 2u);
  // One table holds the field: no class-field link.
  EXPECT_TRUE(f.ctx().resolve_state.class_field_value_exprs.empty());
}

TEST(CrossFileClassFields, ANoTypeAnswerClearsTheFieldWithoutAConstant) {
  WidgetFieldFixture f;
  f.hooks->deferred = {true, std::nullopt};
  f.ctx();
  const std::size_t before = f.ctx().exprs.size();
  f.run();
  EXPECT_FALSE(f.field().ty);
  // The entry must exist and be empty: `at` throws on a missing key, so this tells a cleared field
  // from one that was never handled.
  EXPECT_EQ(f.ctx().resolve_state.field_value_substitutes.at(f.value), std::nullopt);
  EXPECT_EQ(f.ctx().exprs.size(), before);
}

TEST(CrossFileClassFields, FieldsThatAreNeitherCandidatesNorOpenStayUntouched) {
  struct Case {
    const char* name;
    void (*prepare)(WidgetFieldFixture&);
  };
  const Case cases[] = {
      {"no file path", [](WidgetFieldFixture& f) { f.ctx().current_path.reset(); }},
      {"no writer files",
       [](WidgetFieldFixture& f) {
         // The context is built from the store, so the store has to be changed before `ctx()` is
         // called.
         f.store.fields().class_writer_files.write().clear();
         f.ctx();
       }},
      {"excluded class",
       [](WidgetFieldFixture& f) {
         f.store.fields().cross_file_excluded_classes.insert("Widget");
         f.ctx();
       }},
      {"closed for files", [](WidgetFieldFixture& f) { f.services->open = false; }},
      {"value from the store only", [](WidgetFieldFixture& f) { f.field().value_expr = f.shared_value; }},
      {"documented", [](WidgetFieldFixture& f) { f.field().description = "How big."; }},
      {"not a store class",
       [](WidgetFieldFixture& f) {
         // The build has to come first, because `local` has no value until then.
         f.ctx();
         f.ctx().table_mut(f.local).name = "Gadget";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetFieldFixture f;
    // Both answers are prepared, so a field that slipped past the condition under test would be
    // changed or recorded instead of staying a number.
    f.hooks->deferred = {true, ValueType::string()};
    f.hooks->fallback = ValueType::string();
    c.prepare(f);
    f.run();
    EXPECT_EQ(f.field().ty, ValueType::number());
    EXPECT_TRUE(f.ctx().resolve_state.field_value_substitutes.empty());
    EXPECT_TRUE(f.ctx().resolve_state.deferred_typed_fields.empty());
  }
}

TEST(CrossFileClassFields, TheFallbackTypesTheFieldAndRecordsIt) {
  WidgetFieldFixture f;
  // `deferred` keeps its default, which is no answer, so the step goes on to the fallback. Here
  // the type is written to the field itself and recorded under table and field name.
  f.hooks->fallback = ValueType::string();
  f.run();
  EXPECT_EQ(f.field().ty, ValueType::string());
  EXPECT_TRUE(f.ctx().resolve_state.deferred_typed_fields.contains({f.local, "size"}));
  EXPECT_EQ(f.ctx().resolve.dependency_files.size(), 2u);
}

TEST(CrossFileClassFields, AFieldHoldingTheSharedMapTableReadsItThroughAConstant) {
  WidgetFieldFixture f;
  f.hooks->map_table = f.map;
  // The hook's table matters only if the field already holds that very table; the second half
  // shows a number field keeping its type.
  f.field().ty = ValueType::table(f.map);
  f.run();
  EXPECT_FALSE(f.field().ty);
  // The ordinary substitute is present but empty, and the constant with the map table sits in a
  // map of its own, so both have to be checked.
  EXPECT_EQ(f.ctx().resolve_state.field_value_substitutes.at(f.value), std::nullopt);
  const ExprId constant = f.ctx().resolve_state.field_value_table_substitutes.at(f.value);
  EXPECT_EQ(f.ctx().expr(constant), Expr(Expr::Constant{ValueType::table(f.map)}));

  // Another type is left alone.
  WidgetFieldFixture other;
  other.hooks->map_table = other.map;
  other.run();
  EXPECT_EQ(other.field().ty, ValueType::number());
  EXPECT_TRUE(other.ctx().resolve_state.field_value_table_substitutes.empty());
}

TEST(CrossFileClassFields, TheOnlyLuaWriterTypesTheFieldFromItsOwnValues) {
  for (const bool only_writer : {true, false}) {
    SCOPED_TRACE(only_writer);
    WidgetFieldFixture f;
    // The writer is given as "./a.lua" while the current path is "a.lua"; the two must count as
    // the same file. With b.lua as the only writer, this file has no claim to the field.
    f.hooks->writer = only_writer ? std::optional<std::string>("./a.lua") : std::optional<std::string>("b.lua");
    f.ctx().resolve.class_overrides[f.widget].push_back(f.local);
    FieldInfo copy;
    copy.value_expr = f.b->constant(ValueType::number());
    // Together with the override above, a second table now holds `size`. That is what makes a
    // class-field link necessary; with a single holder, the first test expects none.
    f.ctx().field_overlay[f.widget].insert_or_assign("size", copy);
    f.run();
    const auto& links = f.ctx().resolve_state.class_field_value_exprs;
    EXPECT_EQ(links.contains(f.value), only_writer);
    if (only_writer) {
      EXPECT_EQ(links.at(f.value), (ClassFieldRef{f.widget, "size"}));
      // The type is cleared and the link names the store class, so the field is typed from the
      // values this file assigns, without asking other writers.
      EXPECT_FALSE(f.field().ty);
      EXPECT_EQ(f.hooks->deferred_asked, 0);
    } else {
      // One question for the local table's field and one for the shared copy.
      EXPECT_EQ(f.hooks->deferred_asked, 2);
    }
  }
}

TEST(CrossFileClassFields, BothTheLocalTableAndTheSharedCopyThisFileWritesAreDecided) {
  WidgetFieldFixture f;
  f.hooks->fallback = ValueType::string();
  FieldInfo copy;
  // Needed before the next line, which uses `b`.
  f.ctx();
  copy.value_expr = f.b->constant(ValueType::boolean());
  copy.ty = ValueType::boolean();
  f.ctx().field_overlay[f.widget].insert_or_assign("size", copy);
  f.run();
  // The shared copy is written by this file (a.lua), so both are typed by the fallback.
  EXPECT_TRUE(f.ctx().resolve_state.deferred_typed_fields.contains({f.local, "size"}));
  // The copy is recorded under the store class's own index, separate from the entry of the local
  // table.
  EXPECT_TRUE(f.ctx().resolve_state.deferred_typed_fields.contains({f.widget, "size"}));
}

TEST(CrossFileClassFields, ASharedCopyThisFileDoesNotWriteIsLeftToTheSharedSeed) {
  WidgetFieldFixture f;
  // With a.lua gone from the writers, the current file no longer writes the class, although its
  // context still holds a copy of the field.
  f.store.fields().class_writer_files.write().insert_or_assign("Widget", std::vector<WriterEntry>{{"b.lua", 1}});
  f.hooks->fallback = ValueType::string();
  FieldInfo copy;
  f.ctx();
  copy.value_expr = f.b->constant(ValueType::boolean());
  copy.ty = ValueType::boolean();
  f.ctx().field_overlay[f.widget].insert_or_assign("size", copy);
  f.run();
  EXPECT_FALSE(f.ctx().resolve_state.deferred_typed_fields.contains({f.widget, "size"}));
  // The fallback would have made this a string, so the boolean shows that the copy was not
  // touched.
  EXPECT_EQ(f.ctx().field_overlay[f.widget].find("size")->ty, ValueType::boolean());
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
