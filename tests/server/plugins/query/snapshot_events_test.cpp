// The snapshot as a view over its analysis, its index built once, and the store's events.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/analysis/support/test_store_builder.hpp"
#include "server/plugins/query/accesses.hpp"
#include "server/plugins/query/events.hpp"
#include "server/plugins/query/query_file.hpp"
#include "server/plugins/query/table_fields.hpp"

namespace orvane::server::plugins::query::testing {
namespace {

// Checks what the query layer returns for analysed snippets and for a store filled by hand. A
// snapshot hands out references into its analysis, so a test can edit the analysis through
// QueryFile and query again. The index is the exception: it is built on the first index() call and
// then kept, so edits that should reach it have to come before that call.
std::optional<std::string> no_uri(std::string_view) { return std::nullopt; }

TEST(PluginSnapshot, ViewsTheAnalysisAndBuildsTheIndexOnDemand) {
  QueryFile f("local t = {}\nt.x = 1\nlocal y = t.x");
  const PluginSnapshot snapshot = build_plugin_snapshot(f.file(), &no_uri);
  // The addresses are compared, not the contents, so a copied list would fail.
  EXPECT_EQ(&snapshot.symbols(), &f.file().symbols);
  EXPECT_EQ(&snapshot.exprs(), &f.file().exprs);
  EXPECT_EQ(&snapshot.field_writes(), &f.file().ir.field_writes);
  EXPECT_EQ(&snapshot.event_types(), &f.file().shared->event_types);
  EXPECT_EQ(snapshot.path_to_uri(), &no_uri);
  // index_built() has to be read before the index() call below, which does the building.
  EXPECT_FALSE(snapshot.index_built());
  const PluginIndex* first = &snapshot.index();
  EXPECT_TRUE(snapshot.index_built());
  EXPECT_EQ(&snapshot.index(), first);
}

TEST(PluginSnapshot, IndexIsBuiltOnceUnderTwoThreads) {
  std::string source = "local t = {}\n";
  // Each line writes one new field of `t` and reads `t.g`, which gives 2000 writes to count and a
  // longer build for the threads to meet in.
  for (int i = 0; i < 2000; ++i) source += "t.f" + std::to_string(i) + " = t.g\n";
  QueryFile f(source);
  // The lookup reads the symbol list and leaves the index unbuilt, so the first build is still
  // open to both threads.
  const std::uint64_t t = f.symbol("t");
  std::vector<const PluginIndex*> seen(2);
  // Both vectors get their full size before the threads start, so each thread writes its own
  // element and nothing is reallocated.
  std::vector<std::size_t> writes(2);
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i)
    threads.emplace_back([&, i] {
      writes[i] = field_writes_of(f.snapshot(), t).size();
      seen[i] = &f.snapshot().index();
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(writes[0], 2000u);
  EXPECT_EQ(writes[1], 2000u);
}

TEST(PluginSnapshot, IndexSkipsIdsOutsideTheLists) {
  QueryFile f("local t = {}\nlocal y = t.x\nif t == 1 then end");
  auto& exprs = f.edit_file().exprs;
  // A field access and a comparison operand that name no expression of the file.
  for (std::uint64_t e = 0; e < exprs.size(); ++e) {
    if (auto* access = exprs[e].as<model::Expr::FieldAccess>()) access->receiver = model::ExprId(~std::uint64_t{0} >> 1);
    // A global id with a small number has to be told apart from a list position, or 3 could pass
    // as an expression of this file.
    if (auto* binary = exprs[e].as<model::Expr::Binary>()) binary->lhs = model::ExprId::global(3);
  }
  // The added site names expression 1073741824, far past the list, so the build has to skip it
  // instead of looking it up.
  f.edit_file().binary_op_sites.push_back(analysis::BinaryOpSite{model::ExprId(1u << 30), 0, 0, 0, 0});
  const PluginIndex& index = f.snapshot().index();
  EXPECT_TRUE(index.reads_by_symbol.empty());
  EXPECT_TRUE(index.comparisons_by_symbol.empty());
}

TEST(PluginTableFields, ValueKindsAndRanges) {
  QueryFile f("local t = { a = 1, b = 's', c = {}, d = function() end, e = other, f = nil, g = true }\nlocal x = 5");
  std::map<std::string, std::string> kinds;
  for (const TableFieldDescription& field : describe_table_fields(f.snapshot(), f.init_of("t")))
    kinds[field.name] = std::string(field.value_kind) + " " + f.text_of(field.range);
  // A missing field reads as an empty string here, so its check fails without an exception.
  EXPECT_EQ(kinds["a"].substr(0, 7), "number ");
  EXPECT_EQ(kinds["b"].substr(0, 7), "string ");
  EXPECT_EQ(kinds["c"].substr(0, 6), "table ");
  EXPECT_EQ(kinds["d"].substr(0, 9), "function ");
  EXPECT_EQ(kinds["e"].substr(0, 5), "expr ");
  EXPECT_EQ(kinds["g"].substr(0, 8), "boolean ");
  EXPECT_TRUE(describe_table_fields(f.snapshot(), f.init_of("x")).empty());
  EXPECT_TRUE(describe_table_fields(f.snapshot(), ~std::uint64_t{0}).empty());
  // A field without a range reports 0 to 0.
  model::TableInfo& table = f.edit_file().tables[f.snapshot().exprs()[f.init_of("t")].as<model::Expr::TableConstructor>()->table.value()];
  // The reported range comes from name_range, so clearing that is enough to reach the fallback.
  table.fields.find("a")->name_range.reset();
  for (const TableFieldDescription& field : describe_table_fields(f.snapshot(), f.init_of("t")))
    if (field.name == "a") EXPECT_EQ(field.range, (model::TextRange{0, 0}));
}

TEST(PluginTableFields, LargeConstructor) {
  std::string source = "local t = {";
  for (int i = 0; i < 50000; ++i) source += "f" + std::to_string(i) + " = " + std::to_string(i) + ",";
  source += "}";
  QueryFile f(source);
  // The names f0 to f49999 are all distinct, so the count shows that none is lost.
  const auto fields = describe_table_fields(f.snapshot(), f.init_of("t"));
  EXPECT_EQ(fields.size(), 50000u);
}

// Events are keyed by type name and then by event name. B goes in before A and "Zed" after
// "frame", so the sorted result differs from the order of insertion.
engine::analysis::model::StoreRef event_store() {
  engine::analysis::testing::TestStoreBuilder builder;
  auto& events = builder.fields().event_types;
  model::StoreEventPayload payload;
  payload.params.push_back({"unit", "string", false, "the unit"});
  payload.params.push_back({"count", "number", true, std::nullopt});
  events["frame"]["UNIT_HEALTH"] = payload;
  events["frame"]["ADDON_LOADED"] = {};
  events["Zed"]["Z_EVENT"] = {};
  events["callback"]["B"] = {};
  events["callback"]["A"] = {};
  auto at = engine::analysis::testing::location("/addon/events.lua");
  at.start = 5;
  at.end = 20;
  builder.fields().event_locations["frame"]["UNIT_HEALTH"] = at;
  builder.fields().event_locations["callback"];  // present but empty
  return builder.build();
}

TEST(PluginEvents, SortedFilteredAndLocated) {
  QueryFile f("local x = 1", event_store());
  std::vector<std::string> all;
  for (const PluginEventDecl& e : query_event_declarations(f.snapshot(), std::nullopt))
    all.push_back(e.type_name + "/" + e.event_name);
  // Byte order: upper case before lower case.
  EXPECT_EQ(all, (std::vector<std::string>{"Zed/Z_EVENT", "callback/A", "callback/B", "frame/ADDON_LOADED",
                                           "frame/UNIT_HEALTH"}));
  const auto frame = query_event_declarations(f.snapshot(), "frame");
  ASSERT_EQ(frame.size(), 2u);
  // ADDON_LOADED sorts first and has no location, so both fields stay empty; UNIT_HEALTH follows
  // with its own.
  EXPECT_FALSE(frame[0].source);
  EXPECT_FALSE(frame[0].range);
  EXPECT_EQ(frame[1].source, std::optional<std::string>("/addon/events.lua"));
  EXPECT_EQ(frame[1].range, (model::TextRange{5, 20}));
  ASSERT_EQ(frame[1].params.size(), 2u);
  EXPECT_EQ(frame[1].params[0].name, "unit");
  EXPECT_EQ(frame[1].params[1].nilable, true);
  EXPECT_TRUE(query_event_declarations(f.snapshot(), "nosuch").empty());
  EXPECT_TRUE(query_event_declarations(f.snapshot(), "").empty());
  // The location lookup finds "callback" but no event under it, so a match on the type name alone
  // is not enough.
  for (const PluginEventDecl& e : query_event_declarations(f.snapshot(), "callback")) EXPECT_FALSE(e.source);
}

}  // namespace
}  // namespace orvane::server::plugins::query::testing
