// Global symbol and table operations of the pass bodies.
#include "engine/pre_globals/shared/global_symbols.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records.hpp"
#include "store_pair.hpp"

namespace orvane::engine::pre_globals::shared {
namespace {

using core::ValueType;
using model::PreResolvedGlobals;
using testing::run_on_both;
using testing::StorePair;
using testing::TestStoreBuilder;

// Exercises the small operations that passes use on global symbols and tables: pushing a symbol,
// picking assignable names, finding or making tables by name, and adding member fields. They work
// directly on the parts of a PreResolvedGlobals built from a TestStoreBuilder, so the checks
// compare ids and record counts before and after a call. The member test also runs its writes
// through run_on_both and reads the result from the pair's layer.
TEST(GlobalSymbols, PushedSymbolIdsFollowTheBase) {
  TestStoreBuilder b;
  for (int i = 0; i < 9; ++i) b.global("g" + std::to_string(i));  // ten with _G
  PreResolvedGlobals store = b.build_value();
  // These two take positions 10 and 11, so the named push that follows gets 12.
  store.symbols.push(model::Symbol{});
  store.symbols.push(model::Symbol{});
  const SymbolIndex id = push_global_symbol(store.symbols, store.scope0_symbols, "x", ValueType::number());
  EXPECT_EQ(id, SymbolIndex::global(12));
  const model::Symbol& s = store.symbols.get(id.position());
  EXPECT_EQ(s.name, model::SymbolName::name("x"));
  ASSERT_EQ(s.versions.size(), 1u);
  EXPECT_EQ(s.versions[0].resolved, ValueType::number());
  EXPECT_EQ(s.versions[0].def.end, 2u);
  EXPECT_EQ(store.scope0_symbols.at(model::SymbolName::name("x")), id);
  // Pushing a name again does not reuse its symbol: it makes a new one and rebinds the name, so a
  // caller that wants the old one must look it up first.
  EXPECT_NE(push_global_symbol(store.symbols, store.scope0_symbols, "x", std::nullopt), id);
  EXPECT_NE(store.scope0_symbols.at(model::SymbolName::name("x")), id);
}

TEST(GlobalSymbols, AssignableGlobalsAreUntypedCallResultsThatNoTableNames) {
  annotations::ExternalGlobal typed = testing::value_global("Typed", testing::call_value());
  typed.edit_rare().types = {testing::type("number")};
  // Made appears twice and is collected once. Shadowed drops out although its table global comes
  // after the call, so the whole list has to be considered, not just what came before.
  const std::vector<annotations::ExternalGlobal> globals = {
      testing::value_global("Made", testing::call_value()),
      testing::value_global("Made", testing::call_value()),
      testing::value_global("Shadowed", testing::call_value()),
      testing::table_global("Shadowed"),
      typed,
      testing::value_global("Literal", testing::string_value("\"x\"")),
  };
  EXPECT_EQ(collect_assignable_global_names(globals), model::StringSet{"Made"});
}

TEST(GlobalSymbols, ClassTablesByNameAndFallbackTables) {
  TestStoreBuilder b;
  const TableIndex mine = b.class_table("Mine");
  b.class_table("Theirs");
  PreResolvedGlobals store = b.build_value();
  const model::StringSet registered = {"Mine"};
  EXPECT_EQ(lookup_name_id(registered, store.classes, store.tables, "Mine"), mine);
  // Theirs is a class of the store, but only names in the registered set are answered.
  EXPECT_FALSE(lookup_name_id(registered, store.classes, store.tables, "Theirs"));
  EXPECT_FALSE(lookup_name_id({}, store.classes, store.tables, "Mine"));

  NamedTables fallback;
  const std::uint64_t before = store.tables.len();
  const TableIndex first = insert_table_name(fallback, store.tables, "Addon");
  EXPECT_EQ(insert_table_name(fallback, store.tables, "Addon"), first);
  // The second insert found the first table, so the two calls together add one.
  EXPECT_EQ(store.tables.len(), before + 1);
  EXPECT_TRUE(store.tables.get(first.position()).is_bare());
}

TEST(GlobalSymbols, MembersBecomeAnyFieldsUnlessPresent) {
  struct Case {
    std::string name;
    std::uint8_t declared;
    bool prefix;
    std::uint8_t visibility;
  };
  // A leading underscore gives visibility 2 only when the prefix rule is on, and "_" alone counts.
  // A declared visibility goes first: "_mine" keeps its 1.
  const std::vector<Case> cases = {
      {"_hidden", 0, true, 2}, {"_hidden", 0, false, 0}, {"_", 0, true, 2},
      {"shown", 0, true, 0},   {"_mine", 1, true, 1},
  };
  TestStoreBuilder b;
  model::TableInfo owner;
  model::FieldInfo existing;
  existing.ty = ValueType::string();
  owner.fields.insert_or_assign("taken", existing);
  const TableIndex table = b.table(owner);
  for (const Case& c : cases) {
    annotations::ExternalGlobal member = testing::member_write("T", {}, c.name);
    member.visibility = c.declared;
    member.flavor_guard = core::FlavorSet(3);
    // Each case starts from stores without the field, which is why "_hidden" can be added twice.
    StorePair pair = run_on_both(b, [&](PreResolvedGlobals& store) {
      EXPECT_TRUE(add_table_field(store.tables, store.exprs, table, c.name, member, c.prefix));
    });
    const model::FieldInfo& f = *pair.layer.tables.get(table.position()).fields.find(c.name);
    EXPECT_EQ(f.visibility, c.visibility) << c.name;
    EXPECT_EQ(f.flag_c, 3u);
    EXPECT_TRUE(f.weak);
    EXPECT_FALSE(f.ty);
    EXPECT_EQ(pair.layer.exprs.get(f.value_expr.position()), model::Expr(model::Expr::Constant{ValueType::any()}));
  }
  PreResolvedGlobals store = b.build_value();
  // Taken before the refused add, to show that it leaves no unused expression behind.
  const std::uint64_t exprs = store.exprs.len();
  EXPECT_FALSE(add_table_field(store.tables, store.exprs, table, "taken", testing::member_write("T", {}, "taken"), false));
  EXPECT_EQ(store.exprs.len(), exprs);
  EXPECT_EQ(store.tables.get(table.position()).fields.find("taken")->ty, ValueType::string());
}

}  // namespace
}  // namespace orvane::engine::pre_globals::shared
