// Hover answers that hang on table and field flags: map-like tables, accessor maps, the
// name a nameless store table borrows and the fields written from their record. The
// snippets' analyses get the flags by hand.
#include <gtest/gtest.h>

#include <string>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/queries/hover.hpp"
#include "engine/analysis/queries/support/query_snippet.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using testing::analyze_snippet;
using testing::QuerySnippet;

std::optional<std::string> hover_text(const QuerySnippet& s, TextSize offset) {
  const std::optional<HoverResult> hover = hover_at(s.file, *s.tree, offset);
  return hover ? std::optional<std::string>(hover->text) : std::nullopt;
}

// The table the root-scope local of that name holds last.
model::TableInfo& local_table(QuerySnippet& s, const std::string& name) {
  const SymbolIndex symbol = s.file.scope(ScopeIndex(0)).symbols.at(model::SymbolName::name(std::string(name)));
  const TableIndex table = *s.file.last_version(symbol).resolved->table_index();
  return s.file.tables[table.value()];
}

TEST(HoverFlags, MapLikeTablesAnswerKeyedReads) {
  QuerySnippet by_string = analyze_snippet("---@type table<string, boolean>\nlocal seen = {}\nprint(seen.any<|>thing)\n");
  EXPECT_EQ(hover_text(by_string, by_string.offset), "(field) anything: boolean");

}

TEST(HoverFlags, PathSegmentsThatAreAccessors) {
  const char* text = "local Root = {}\nfunction Root.Mid.Le<|>af() end\nfunction Ro<|>ot.Mid.Other() end\n";
  QuerySnippet s = analyze_snippet(text);
  const std::optional<std::string> before = hover_text(s, s.marks[0]);
  model::TableInfo& root = local_table(s, "Root");
  root.field_visibility.insert_or_assign("Mid", model::VISIBILITY_PUBLIC);
  root.field_visibility.insert_or_assign("Leaf", model::VISIBILITY_PROTECTED);
  const std::optional<std::string> after = hover_text(s, s.marks[0]);
  ASSERT_TRUE(after);
  // Mid is an accessor of Root: Leaf is looked up in Root's accessor map, not in Mid's table.
  EXPECT_TRUE(after->starts_with("(protected accessor) Leaf: ")) << *after << " (before: " << before.value_or("none") << ")";
  // The root of a path is never an accessor.
  const std::optional<std::string> on_root = hover_text(s, s.marks[1]);
  EXPECT_FALSE(on_root && on_root->find("accessor") != std::string::npos) << *on_root;
}

// A field holding a class shows the class's block in context, or, written from its record,
// the declared type's text.
TEST(HoverFlags, FieldsWrittenFromTheirRecord) {
  QuerySnippet s = analyze_snippet(
      "---@class Cls\n---@field a number\nlocal Cls = {}\n---@class Holder\n---@field c Cls\nlocal H = {}\n"
      "---@type Holder\nlocal h\nprint(h.<|>c)\n");
  const TableIndex holder = *s.file.classes.get("Holder");
  model::FieldInfo* field = s.file.tables[holder.value()].fields.find("c");
  ASSERT_TRUE(field);
  EXPECT_EQ(hover_text(s, s.offset), "(field) c: Cls {\n  a: number\n}");
  field->record_display = true;
  EXPECT_EQ(hover_text(s, s.offset), "(field) c: Cls");
}

// A store global that is either a nameless table or a class: the function read through it is
// the nameless table's, whose header shows an owner name only when the table borrows one.
struct BorrowingStore {
  testing::TestStoreBuilder builder;
  TableIndex nameless;

  BorrowingStore() {
    model::TableInfo anon;
    model::FieldInfo refresh;
    const FunctionIndex function = builder.function();
    refresh.value_expr = builder.expr(Expr::FunctionLiteral{function});
    refresh.ty = core::ValueType::function(function);
    anon.fields.insert_or_assign("Refresh", std::move(refresh));
    nameless = builder.table(std::move(anon));
    const TableIndex named = builder.class_table("Widget");
    builder.global("Either", {core::ValueType::union_of({core::ValueType::table(nameless), core::ValueType::table(named)})});
  }
};

TEST(HoverFlags, NamelessStoreTablesBorrowTheirNameOnlyWhenFlagged) {
  const char* text = "print(Either.Ref<|>resh())\n";
  BorrowingStore plain;
  const QuerySnippet without = analyze_snippet(text, plain.builder.build());
  EXPECT_EQ(hover_text(without, without.offset), "(field) function Refresh()");

  BorrowingStore borrowing;
  borrowing.builder.table_at(borrowing.nameless).borrows_name = true;
  const QuerySnippet with = analyze_snippet(text, borrowing.builder.build());
  EXPECT_EQ(hover_text(with, with.offset), "(field) function Widget.Refresh()");
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
