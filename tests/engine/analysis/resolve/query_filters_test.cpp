// The queries' filters and return lines: one table of cases per filter.
#include "engine/analysis/resolve/query_filters.hpp"

#include <gtest/gtest.h>

#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using namespace resolve;

// Labels and descriptions are matched by position. Four positions give three lines, because a line
// needs a description while a name is optional.
TEST(QueryFilters, ReturnDescriptionLines) {
  model::Function f;
  f.return_labels = {"ok", std::nullopt, "unused", ""};
  f.return_descriptions = {"whether it worked", "the reason", std::nullopt, "count"};
  // Named, unnamed, named without description (no line), empty label (unnamed).
  EXPECT_EQ(return_description_lines(f),
            (std::vector<std::string>{"@*return* `ok` \u2014 whether it worked", "@*return* \u2014 the reason",
                                      "@*return* \u2014 count"}));
  // A description past the labels has no name.
  f.return_labels.clear();
  // With the label list empty, position 0 lies past its end, so the same description comes out
  // without the `ok`.
  EXPECT_EQ(return_description_lines(f).front(), "@*return* \u2014 whether it worked");
}

// Names are lower-cased for the comparison, beyond ASCII too, and returned in their own spelling
// and order. "Target" contains "get" when lower-cased but does not start with it, so it is left
// out.
TEST(QueryFilters, CompletionPrefixIsTakenAsTyped) {
  const std::vector<std::string> names = {"GetName", "getn", "Target", "\xC3\x89tat", "GETTER"};
  struct Case {
    const char* prefix;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {"get", {"GetName", "getn", "GETTER"}},
      // The prefix is not lower-cased: an upper-case prefix matches no lower-case form.
      {"Get", {}},
      {"\xC3\xA9t", {"\xC3\x89tat"}},
      {"", names},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    EXPECT_EQ(names_with_prefix(names, c.prefix), c.kept);
  }
}

// Two results are dropped: a table without name or fields, and a table type with no table behind
// it. A named table stays even without fields, and so does an expression with no type.
TEST(QueryFilters, EmptyTableExprsDropped) {
  ContextBuilder b;
  TableInfo named;
  named.name = "Named";
  const TableIndex bare = b.table();
  const TableIndex klass = b.table(named);
  // These ids are positions in the list of shown types and need not exist in the context, because
  // types are obtained through the callback.
  const std::vector<ExprId> exprs = {ExprId(0), ExprId(1), ExprId(2), ExprId(3), ExprId(4)};
  const std::vector<std::optional<ValueType>> shown = {ValueType::table(bare), ValueType::table(),
                                                        ValueType::table(klass), std::nullopt, ValueType::string()};
  // The list must have an entry for each id passed in, as the lookup is not range-checked.
  const auto display = [&](ExprId id) { return shown[id.value()]; };
  EXPECT_EQ(without_empty_table_exprs(b.ctx(), exprs, display),
            (std::vector<ExprId>{ExprId(2), ExprId(3), ExprId(4)}));
}

// Types that are not tables pass through, unrelated tables stay, and the order of the input is
// kept.
TEST(QueryFilters, OnlyMostDerivedTables) {
  ContextBuilder b;
  const TableIndex base = b.table();
  TableInfo child_info;
  child_info.parents = {base};
  const TableIndex child = b.table(child_info);
  const TableIndex other = b.table();
  const std::vector<ValueType> types = {ValueType::table(base), ValueType::string(), ValueType::table(child),
                                        ValueType::table(other), ValueType::table(child)};
  // The base goes; a table listed twice is not "another" table deriving from itself.
  EXPECT_EQ(most_derived_tables(b.ctx(), types),
            (std::vector<ValueType>{ValueType::string(), ValueType::table(child), ValueType::table(other),
                                    ValueType::table(child)}));
}

// A table is hidden either by its own flag or by being listed in the store's set; one of the two
// is enough. Local tables, a table type without an index and other types are shown.
TEST(QueryFilters, ExcludedTablesLeftOutOfTypeTexts) {
  TestStoreBuilder store;
  TableInfo flagged;
  flagged.excluded = true;
  const TableIndex by_flag = store.table(flagged);
  const TableIndex by_set = store.table();
  const TableIndex shown = store.table();
  // Has to happen before build(), because the context is created from the built store.
  store.fields().excluded_tables.insert(by_set);
  ContextBuilder b(store.build());
  const TableIndex local = b.table();
  EXPECT_FALSE(shown_in_type_text(b.ctx(), ValueType::table(by_flag)));
  EXPECT_FALSE(shown_in_type_text(b.ctx(), ValueType::table(by_set)));
  EXPECT_TRUE(shown_in_type_text(b.ctx(), ValueType::table(shown)));
  EXPECT_TRUE(shown_in_type_text(b.ctx(), ValueType::table(local)));
  EXPECT_TRUE(shown_in_type_text(b.ctx(), ValueType::table()));
  EXPECT_TRUE(shown_in_type_text(b.ctx(), ValueType::number()));
}

// Picks the symbols that stand for the asked return slot and pairs each with whether its source is
// a call. For slot 0, the call gives true and the constant gives false.
TEST(QueryFilters, ReturnSlotSources) {
  ContextBuilder b;
  const FunctionIndex f = b.function();
  const ExprId call = b.expr(Expr::Call{});
  const ExprId constant = b.constant(ValueType::number());
  Symbol slot0;
  slot0.name = model::SymbolName::function_ret(f, 0);
  slot0.versions.push_back({});
  slot0.versions.back().source = call;
  // Same slot name as the first symbol, but its source is a constant: two symbols may stand for
  // one slot, and both are reported.
  Symbol slot0_plain = slot0;
  slot0_plain.versions.back().source = constant;
  Symbol slot1 = slot0;
  slot1.name = model::SymbolName::function_ret(f, 1);
  // Pushed straight into the context, so the positions are 0, 1 and 2 as the list below assumes.
  // That holds while no symbol is made before this point.
  b.ctx().symbols.push_back(slot0);
  b.ctx().symbols.push_back(slot0_plain);
  b.ctx().symbols.push_back(slot1);
  // Shares its source with slot 0 but carries an ordinary name, so it must not be reported for
  // either slot.
  const SymbolIndex named = b.local("x", b.root(), call);
  const std::vector<SymbolIndex> listed = {SymbolIndex(0), SymbolIndex(1), SymbolIndex(2), named};
  EXPECT_EQ(return_slot_sources(b.ctx(), listed, 0),
            (std::vector<std::pair<SymbolIndex, bool>>{{SymbolIndex(0), true}, {SymbolIndex(1), false}}));
  EXPECT_EQ(return_slot_sources(b.ctx(), listed, 1),
            (std::vector<std::pair<SymbolIndex, bool>>{{SymbolIndex(2), true}}));
}

// The text qualifies when one of its union members is `secret` with exactly one type argument. A
// bare `secret` has none and `secret<string, number>` has two, so both fail.
TEST(QueryFilters, EmbeddedSecretAnnotations) {
  struct Case {
    const char* text;
    bool qualifies;
  };
  const Case cases[] = {
      {"secret<string>", true},     {"number|secret<boolean>", true}, {"secret", false},
      {"secret<string, number>", false}, {"string|nil", false},     {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(is_embedded_secret_annotation(c.text), c.qualifies);
  }
}

// A field inherited from a parent counts like an own one. The result keeps the order of the tables
// passed in, so inherits comes before parent.
TEST(QueryFilters, TablesWithField) {
  ContextBuilder b;
  const ExprId value = b.constant(ValueType::number());
  TableInfo holder;
  holder.fields.insert_or_assign("x", FieldInfo{.value_expr = value});
  const TableIndex parent = b.table(holder);
  TableInfo child;
  child.parents = {parent};
  const TableIndex inherits = b.table(child);
  const TableIndex without = b.table();
  const std::vector<TableIndex> tables = {without, inherits, parent};
  EXPECT_EQ(tables_with_field(b.ctx(), tables, "x"), (std::vector<TableIndex>{inherits, parent}));
  EXPECT_TRUE(tables_with_field(b.ctx(), tables, "y").empty());
}

// A type that holds Any is left out as a whole; its other members are not reported either. The
// five types here come down to two.
TEST(QueryFilters, AnyMembersDroppedFromPathReports) {
  const ValueType string_or_any = ValueType::union_unchecked({ValueType::string(), ValueType::any()});
  // Any sits two levels down, in a union inside an intersection, so a check of the outermost
  // members alone would miss it.
  const ValueType nested = ValueType::intersection(
      {ValueType::table(), ValueType::union_unchecked({ValueType::number(), ValueType::any()})});
  const ValueType string_or_number = ValueType::union_of({ValueType::string(), ValueType::number()});
  const std::vector<ValueType> types = {ValueType::any(), string_or_any, nested, string_or_number,
                                        ValueType::string()};
  EXPECT_EQ(without_any_types(types), (std::vector<ValueType>{string_or_number, ValueType::string()}));
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
