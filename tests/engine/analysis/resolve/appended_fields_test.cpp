// Append keys, the table append index and the reset of appended shared fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/stage_steps.hpp"
#include "engine/analysis/resolve/stages.hpp"
#include "resolve_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;

// The own table the local `name` first holds.
TableIndex table_of(const Resolved& r, std::string_view name) {
  // The name is followed through the source of its version 0, so later assignments to it do not
  // change which table is returned.
  const std::optional<SymbolIndex> symbol = r.symbol_named(name);
  EXPECT_TRUE(symbol);
  const std::optional<ExprId> source = r.ctx.version(*symbol, 0).source;
  EXPECT_TRUE(source);
  const std::optional<TableIndex> table = expr_table_id(r.ctx, *source, false);
  EXPECT_TRUE(table);
  return *table;
}

// The key of the last bracket write the IR build kept with the table of `name`.
ExprId last_write_key(const Resolved& r, std::string_view name = "t") {
  const auto it = r.ctx.table_entries.find(table_of(r, name));
  // ExprId(0) stands for no write, whether the table has no entry list or an empty one.
  return it == r.ctx.table_entries.end() || it->second.empty() ? ExprId(0) : it->second.back().key;
}

// A key appends when it is the length of the written table plus a literal one, in that order. The
// written form counts and not just the value: 1.0 is accepted, but the local `one`, which also
// holds 1, is not.
TEST(AppendKeys, OnlyLengthPlusTheLiteralOneAppends) {
  struct Case {
    const char* key;
    bool appends;
  };
  const Case cases[] = {
      {"#t + 1", true}, {"#t + 1.0", true}, {"#t + 2", false}, {"1 + #t", false},
      {"#t - 1", false}, {"#u + 1", false}, {"#t + one", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The locals one and u are declared in every source so that each key can name them. Building
    // without resolving is enough, because the key is read from the entries that the build keeps.
    Resolved r = build_only(std::string("local one = 1\nlocal u = {}\nlocal t = {}\nt[") + c.key + "] = 5\n");
    EXPECT_EQ(resolve::is_table_append_key(r.ctx, table_of(r, "t"), last_write_key(r)), c.appends);
  }
}

// The write goes through t and the length through alias. Both names hold one table, so the
// comparison has to be made on tables, not on names.
TEST(AppendKeys, AKeyThroughAnAliasDenotesTheSameTable) {
  Resolved r = build_only("local t = {}\nlocal alias = t\nt[#alias + 1] = 5\n");
  EXPECT_TRUE(resolve::is_table_append_key(r.ctx, table_of(r, "t"), last_write_key(r)));
}

// The two expectations are independent: a nil append leaves no appends and no key either, so an
// append count of 0 does not imply a keyed table.
struct IndexCase {
  const char* name;
  const char* source;
  std::size_t appends;  // entries of t in table_bracket_writes, 0 for none
  bool keyed;           // t is among the dynamic-key tables
};

TEST(TableAppendIndex, AppendsAndKeyedWritesPerTable) {
  // One write under another key discards the appends already collected: one append followed by
  // t[k] = 2 leaves 0 and marks t as keyed. When the second write stores nil, the append stays and
  // the count is 1.
  const IndexCase cases[] = {
      {"appends in order", "local t = {}\nt[#t + 1] = 1\nt[#t + 1] = 'a'\n", 2, false},
      {"a nil append neither appends nor keys", "local t = {}\nt[#t + 1] = nil\n", 0, false},
      {"another key drops the appends", "local k = ...\nlocal t = {}\nt[#t + 1] = 1\nt[k] = 2\n", 0, true},
      {"a nil write under another key keys nothing", "local k = ...\nlocal t = {}\nt[#t + 1] = 1\nt[k] = nil\n", 1,
       false},
      {"plus two is a keyed write", "local t = {}\nt[#t + 2] = 1\n", 0, true},
      {"one plus length is a keyed write", "local t = {}\nt[1 + #t] = 1\n", 0, true},
  };
  for (const IndexCase& c : cases) {
    SCOPED_TRACE(c.name);
    Resolved r = build_only(c.source);
    // This call both fills table_bracket_writes and returns the keyed tables, so it has to run
    // before the state is read below.
    const IdSet<TableIndex> keyed = resolve::build_table_append_index(r.ctx);
    const TableIndex t = table_of(r, "t");
    const auto& writes = r.ctx.resolve_state.table_bracket_writes;
    // A table without appends may have no entry in the map, and that counts as 0.
    EXPECT_EQ(writes.contains(t) ? writes.at(t).size() : 0u, c.appends);
    EXPECT_EQ(keyed.contains(t), c.keyed);
    // The keyed tables are also recorded in the resolve state, so the returned set and the state
    // must agree about t.
    EXPECT_EQ(r.ctx.resolve_state.dynamic_key_tables.contains(t), c.keyed);
  }
}

TEST(TableAppendIndex, RecordsKeyAndValueOfEachAppend) {
  Resolved r = build_only("local t = {}\nt[#t + 1] = 1\nt[#t + 1] = 'a'\n");
  resolve::build_table_append_index(r.ctx);
  // The entries kept by the build serve as the reference: the index must hold the same key and
  // value ids in the same order.
  const std::vector<TableEntryPair>& all = r.ctx.table_entries.at(table_of(r, "t"));
  ASSERT_EQ(all.size(), 2u);
  const std::vector<BracketWrite> expected{{all[0].key, all[0].value}, {all[1].key, all[1].value}};
  EXPECT_EQ(r.ctx.resolve_state.table_bracket_writes.at(table_of(r, "t")), expected);
}

// Writes on a name that holds a table of this file are kept with that table by the IR
// build; its appends still give the table its element types, and its reads see them.
TEST(TableAppendIndex, AppendsToALocalTableTypeItsReads) {
  struct Case {
    const char* name;
    const char* source;
    const char* variable;
    const char* type;
  };
  const Case cases[] = {
      {"two string appends", "local t = {}\nt[#t + 1] = 'a'\nt[#t + 1] = 'b'\nlocal v = t[1]\n", "v", "String(None)"},
      {"a read through the length", "local t = {}\nt[#t + 1] = 1\nlocal v = t[#t]\n", "v", "Number"},
      {"appends in a loop", "local t = {}\nfor i = 1, 3 do t[#t + 1] = i end\nlocal v = t[2]\n", "v", "Number"},
      {"a field of an appended table", "local t = {}\nt[#t + 1] = { x = 1 }\nlocal v = t[1].x\n", "v", "Number"},
      {"a field path receiver", "local o = { list = {} }\no.list[#o.list + 1] = 'a'\nlocal v = o.list[1]\n", "v",
       "String(None)"},
      {"another key makes reads any", "local k = ...\nlocal t = {}\nt[#t + 1] = 1\nt[k] = 'x'\nlocal v = t[1]\n", "v",
       "Any"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole resolution runs here, unlike in the tests that only build, because the type of v
    // depends on what the appends and keyed writes say about the table.
    const Resolved r = resolve_source(c.source);
    EXPECT_EQ(r.last_type_text(c.variable), c.type);
  }
}

TEST(TableAppendIndex, LocalTableWritesAreIndexedWithoutTheOtherIndexWrites) {
  // t is only appended to, while u gets an append and then a keyed write, so one run shows both
  // outcomes side by side.
  Resolved r = build_only("local k = ...\nlocal t = {}\nt[#t + 1] = 1\nlocal u = {}\nu[#u + 1] = 2\nu[k] = 3\n");
  // This is a precondition of the test: with no writes listed here, the index must get its appends
  // from the entries kept with each local table.
  ASSERT_TRUE(r.ctx.ir_state.dynamic_key_writes.empty());
  const IdSet<TableIndex> keyed = resolve::build_table_append_index(r.ctx);
  const auto& writes = r.ctx.resolve_state.table_bracket_writes;
  const TableIndex t = table_of(r, "t");
  const TableIndex u = table_of(r, "u");
  ASSERT_TRUE(writes.contains(t));
  EXPECT_EQ(writes.at(t).size(), 1u);
  EXPECT_FALSE(writes.contains(u)) << "a keyed table keeps no append list";
  // Comparing the whole set also proves that t, which is only appended to, is not counted as
  // keyed.
  EXPECT_EQ(keyed, (IdSet<TableIndex>{u}));
}

TEST(TableAppendIndex, SharedTablesGetNoAppendList) {
  TestStoreBuilder store;
  const TableIndex shared = store.table();
  store.global("Shared", {ValueType::table(shared)});
  // The source makes an append and a keyed write on the shared table, so a global id that slipped
  // into either result would be caught by the loops below.
  Resolved r = build_only("Shared[#Shared + 1] = 1\nlocal k = ...\nShared[k] = 2\n",
                          ResolveSetup{.store = store.build()});
  const IdSet<TableIndex> keyed = resolve::build_table_append_index(r.ctx);
  for (const auto& [table, writes] : r.ctx.resolve_state.table_bracket_writes) EXPECT_FALSE(table.is_global());
  for (TableIndex table : keyed) EXPECT_FALSE(table.is_global());
}

// A shared class `Store` with a refinable field `items`, and a function that stores
// into its first argument.
struct AppendStore {
  TestStoreBuilder builder;
  TableIndex store_table;
  AppendStore() {
    // The field starts as a weak table without an id and without a description. One of the tests
    // adds a description later to show that it protects the type.
    TableInfo info;
    FieldInfo items;
    items.value_expr = builder.expr(Expr::Constant{ValueType::table()});
    items.ty = ValueType::table();
    items.weak = true;
    info.fields.insert_or_assign("items", items);
    // The index is kept because the tests use it to find the file's copy of the field in the
    // overlay.
    store_table = builder.class_table("Store", std::move(info));
    builder.global("Store", {ValueType::table(store_table)});
  }
};

// The file's copy of Store.items, typed as an id-less table so the reset may apply.
FieldInfo& items_copy(Resolved& r, TableIndex store_table) {
  // The copy exists because the source under test assigns Store.items, so a source without that
  // write cannot use this helper. The returned reference points into the overlay, and changes made
  // through it are seen by the reset.
  FieldInfo* copy = r.ctx.field_overlay[store_table].find("items");
  EXPECT_TRUE(copy);
  copy->ty = ValueType::table();
  return *copy;
}

// The type is lost only when the field was assigned a fresh table, something is appended to it and
// no other key is written. Each case that keeps its type breaks one of these conditions.
TEST(AppendedSharedFields, OnlyAppendedFreshFieldsOfSharedTablesLoseTheirType) {
  struct Case {
    const char* name;
    const char* source;
    bool reset;
  };
  const Case cases[] = {
      {"appended", "Store.items = {}\nStore.items[#Store.items + 1] = 5\n", true},
      {"passed to a function that stores nothing",
       "local function push(list, v) end\nStore.items = {}\npush(Store.items, 5)\n", false},
      {"also keyed", "local k = ...\nStore.items = {}\nStore.items[#Store.items + 1] = 5\nStore.items[k] = 1\n",
       false},
      {"not a fresh table", "local other = Store\nStore.items = other\nStore.items[#Store.items + 1] = 5\n", false},
      {"never appended", "Store.items = {}\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppendStore store;
    Resolved r = build_only(c.source, ResolveSetup{.store = store.builder.build()});
    // The type has to be set before the reset, so that a missing type afterwards can only be the
    // reset's doing.
    items_copy(r, store.store_table);
    resolve::reset_appended_shared_fields(r.ctx);
    const FieldInfo* after = r.ctx.field_overlay[store.store_table].find("items");
    ASSERT_TRUE(after);
    EXPECT_EQ(!after->ty, c.reset);
  }
}

// The first source is the one that keeps its type in the test above. Only the stores_into value
// set by hand differs, so that value alone turns the call into an append.
TEST(AppendedSharedFields, AStoringCallAppendsAndADocumentedFieldKeepsItsType) {
  AppendStore store;
  Resolved r = build_only("local function push(list, v) end\nStore.items = {}\npush(Store.items, 5)\n",
                          ResolveSetup{.store = store.builder.build()});
  items_copy(r, store.store_table);
  // The storing call names its first argument.
  for (Function& f : r.ctx.functions) f.stores_into = 1;

  resolve::reset_appended_shared_fields(r.ctx);
  const FieldInfo* after = r.ctx.field_overlay[store.store_table].find("items");
  ASSERT_TRUE(after);
  EXPECT_FALSE(after->ty);

  // A position past the call's arguments appends nothing.
  Resolved past = build_only("local function push(list, v) end\nStore.items = {}\npush(Store.items, 5)\n",
                             ResolveSetup{.store = store.builder.build()});
  items_copy(past, store.store_table);
  // Positions count from one: 1 named Store.items above, while 3 lies beyond the two arguments of
  // the call.
  for (Function& f : past.ctx.functions) f.stores_into = 3;
  resolve::reset_appended_shared_fields(past.ctx);
  EXPECT_TRUE(past.ctx.field_overlay[store.store_table].find("items")->ty);

  // Doc text keeps the type.
  Resolved doc = build_only("Store.items = {}\nStore.items[#Store.items + 1] = 5\n",
                            ResolveSetup{.store = store.builder.build()});
  // Apart from this description, the setup is that of the "appended" case above, which does lose
  // its type.
  items_copy(doc, store.store_table).description = "The stored items.";
  resolve::reset_appended_shared_fields(doc.ctx);
  EXPECT_TRUE(doc.ctx.field_overlay[store.store_table].find("items")->ty);
}

TEST(AppendedSharedFields, TheFreshTableIsReopened) {
  AppendStore store;
  Resolved r = build_only("Store.items = {1, 'a'}\nStore.items[#Store.items + 1] = 5\n",
                          ResolveSetup{.store = store.builder.build()});
  const FieldInfo& copy = items_copy(r, store.store_table);
  // The copy's value expression leads to the table literal in the source. Its id is taken before
  // the reset so that the same table can be inspected afterwards.
  const std::optional<TableIndex> fresh = expr_table_id(r.ctx, copy.value_expr, false);
  ASSERT_TRUE(fresh);
  TableInfo& table = r.ctx.table_mut(*fresh);
  // The source is only built, so the count and types that fit {1, 'a'} are filled in by hand.
  // Without them the check that the reset clears the types would prove nothing.
  table.item_count = 2;
  table.key_type = ValueType::number();
  table.value_type = ValueType::union_of({ValueType::number(), ValueType::string()});
  resolve::reset_appended_shared_fields(r.ctx);
  // The table is marked both as having dynamic keys and as reopened, and its key and value types
  // are cleared along with the field's own type.
  EXPECT_TRUE(r.ctx.resolve_state.dynamic_key_tables.contains(*fresh));
  EXPECT_TRUE(r.ctx.resolve_state.reopened_tables.contains(*fresh));
  EXPECT_FALSE(r.ctx.table(*fresh).key_type);
  EXPECT_FALSE(r.ctx.table(*fresh).value_type);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
