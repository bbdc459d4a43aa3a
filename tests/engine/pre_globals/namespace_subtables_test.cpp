// Per-root copies of the tables that add-on namespace fields hold.
#include "engine/pre_globals/namespace_subtables.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records.hpp"
#include "store_pair.hpp"

namespace orvane::engine::pre_globals {
namespace {

using core::ValueType;
using model::FieldInfo;
using model::PreResolvedGlobals;
using model::TableInfo;
using testing::run_on_both;
using testing::StorePair;
using testing::TestStoreBuilder;
using SubtablePath = std::vector<std::string>;

// A path is a list of field names, not dotted text, so a name that itself contains a dot can be
// told from two nested names.
MemberPathSet subtable_paths(std::vector<SubtablePath> paths) {
  MemberPathSet set;
  for (const SubtablePath& p : paths) set.insert(p);
  return set;
}

// A table whose fields hold a number, or a constant of the given table.
TableIndex subtable_of(TestStoreBuilder& b, std::vector<std::pair<std::string, std::optional<TableIndex>>> fields) {
  TableInfo t;
  for (auto& [name, held] : fields)
    t.fields.insert_or_assign(name, testing::constant_field(b, held ? ValueType::table(*held) : ValueType::number()));
  return b.table(std::move(t));
}

// Gives nullopt when the field is missing, and otherwise whatever `constant_table` finds in the
// field's value expression. Tests that need the index therefore assert on the result before they
// dereference it.
std::optional<TableIndex> subtable_held(const PreResolvedGlobals& store, TableIndex table, std::string_view field) {
  const FieldInfo* f = store.tables.get(table.position()).fields.find(field);
  if (!f) return std::nullopt;
  return constant_table(store.exprs, f->value_expr);
}

// Sorted so that the expected lists don't depend on the order in which a table yields its fields.
std::vector<std::string> subtable_field_names(const PreResolvedGlobals& store, TableIndex table) {
  std::vector<std::string> names;
  for (const auto& [name, field] : store.tables.get(table.position()).fields) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(NamespaceSubtables, PathsCompareByComponentsAndSegmentsExactly) {
  struct Case {
    const char* file;
    const char* root;
    bool under;
  };
  // Separators of either kind, doubled or trailing ones and a leading `./` make no difference.
  // `AB/x.lua` begins with the letter A, but its first component is AB, so it is not under A. A
  // path lies under itself, but not under a longer root.
  for (const Case& c : std::vector<Case>{{"A/x.lua", "A", true},
                                         {"A\\sub\\x.lua", "A/sub/", true},
                                         {"./A//x.lua", "A", true},
                                         {"AB/x.lua", "A", false},
                                         {"A", "A", true},
                                         {"B/A/x.lua", "A", false},
                                         {"A", "A/x", false}})
    EXPECT_EQ(path_lies_under(c.file, c.root), c.under) << c.file << " under " << c.root;

  // A prefix of an inserted path counts as declared, because something below it is: `config` and
  // `config, a` hold through `config, a, b`. Going one step past the end does not. The single
  // segment `a.b` declares neither `a` nor `a, b`.
  const MemberPathSet set = subtable_paths({{"config", "a", "b"}, {"a.b"}});
  struct Declared {
    SubtablePath path;
    bool declared;
  };
  for (const Declared& c : std::vector<Declared>{{{"config"}, true},
                                                 {{"config", "a"}, true},
                                                 {{"config", "a", "b"}, true},
                                                 {{"config", "a", "b", "c"}, false},
                                                 {{"a"}, false},
                                                 {{"a", "b"}, false},
                                                 {{"a.b"}, true},
                                                 {{"Config"}, false},
                                                 {{"a"}, false}})
    EXPECT_EQ(set.declares(c.path), c.declared) << ::testing::PrintToString(c.path);
  EXPECT_FALSE(MemberPathSet{}.declares(SubtablePath{"config"}));
}

TEST(NamespaceSubtables, OnlyATableRegisteredAsItsOwnClassWithWritersStaysShared) {
  TestStoreBuilder b;
  const TableIndex cls = b.class_table("Cls");
  const TableIndex other = b.class_table("Other");
  // The name is a registered class, but `classes` maps it to a different table, so carrying a
  // class's name is not enough: the lookup has to lead back to the same index.
  TableInfo misnamed;
  misnamed.name = "Other";
  const TableIndex renamed = b.table(misnamed);
  TableInfo unregistered;
  unregistered.name = "Nobody";
  const TableIndex nobody = b.table(unregistered);
  const TableIndex plain = b.table();
  // Both expressions hold the same constant and differ only in having a writer record, so the
  // first two cases isolate that condition.
  const ExprId written = b.expr(model::Expr::Constant{ValueType::table(cls)});
  const ExprId unwritten = b.expr(model::Expr::Constant{ValueType::table(cls)});
  b.fields().expr_writer_records.write()[written] = {{"A/x.lua", 1}};
  const PreResolvedGlobals store = b.build_value();
  struct Case {
    const char* what;
    ExprId expr;
    TableIndex table;
    bool registered;
  };
  // In the last row the expression holds `cls` while the table passed is `other`, and the answer
  // is still true. The expression matters only for its writer records; its constant is not
  // compared with the table.
  for (const Case& c : std::vector<Case>{{"class with writers", written, cls, true},
                                         {"no writer records", unwritten, cls, false},
                                         {"name maps to another table", written, renamed, false},
                                         {"name not a class", written, nobody, false},
                                         {"no name", written, plain, false},
                                         {"other registered class", written, other, true}})
    EXPECT_EQ(is_registered_class_value(store, c.expr, c.table), c.registered) << c.what;

  // The same expression and table that passed above fail once the class map is empty, which shows
  // that the table's name alone proves nothing.
  PreResolvedGlobals no_classes = store;
  no_classes.classes.clear();
  EXPECT_FALSE(is_registered_class_value(no_classes, written, cls));
}

TEST(NamespaceSubtables, RetargetedFieldFollowsTheCopy) {
  TestStoreBuilder b;
  const TableIndex old_table = b.table();
  const TableIndex copy = b.table();
  const ExprId value = b.expr(model::Expr::Constant{ValueType::table(old_table)});
  // Records and files are treated differently later: the new expression takes over the records
  // whole, including the one from B, but only those files that lie under the root.
  b.fields().expr_writer_records.write()[value] = {{"A/x.lua", 1}, {"B/y.lua", 2}};
  // With root A, two of the four files remain, `A/x.lua` and `A/sub/w.lua`, in their original
  // order. `AB/z.lua` drops out because the match is by path component.
  b.fields().expr_writer_files[value] = {"B/y.lua", "A/x.lua", "AB/z.lua", "A/sub/w.lua"};
  const ExprId unwritten = b.expr(model::Expr::Constant{ValueType::table(old_table)});
  const ExprId outside = b.expr(model::Expr::Constant{ValueType::table(old_table)});
  // Filtering this list by root A leaves nothing, and the test then expects no entry for the new
  // expression, not an empty one.
  b.fields().expr_writer_files[outside] = {"B/y.lua"};

  struct Case {
    const char* what;
    ExprId value;
    std::optional<ValueType> type;
    std::optional<ValueType> retyped;
  };
  // Only a type that names the old table moves to the copy. A missing type, a table type without
  // an id and a number stay as they were, although the value expression is replaced in those cases
  // too.
  const std::vector<Case> cases = {
      {"table of the old table", value, ValueType::table(old_table), ValueType::table(copy)},
      {"no type", value, std::nullopt, std::nullopt},
      {"table without an id", value, ValueType::table(), ValueType::table()},
      {"another type", value, ValueType::number(), ValueType::number()},
      {"no writers", unwritten, ValueType::table(old_table), ValueType::table(copy)},
      {"writers outside the root", outside, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so an expression appended by one case does not shift the index
    // that the next one expects.
    PreResolvedGlobals store = b.build_value();
    FieldInfo field;
    field.value_expr = c.value;
    field.ty = c.type;
    // Stands for a further expression of the field. Retargeting replaces the main value alone, so
    // this list must come out unchanged.
    field.other_exprs = {value};
    const std::uint64_t exprs_before = store.exprs.len();
    retarget_field_table(store, field, copy, "A");
    ASSERT_EQ(store.exprs.len(), exprs_before + 1) << c.what;
    // The new constant is appended at the end and the old expression is left alone, because other
    // fields may still refer to it. Editing it in place would move them to the copy as well.
    EXPECT_EQ(field.value_expr, ExprId::global(exprs_before)) << c.what;
    EXPECT_EQ(constant_table(store.exprs, field.value_expr), copy) << c.what;
    EXPECT_EQ(field.ty, c.retyped) << c.what;
    EXPECT_EQ(field.other_exprs, std::vector<ExprId>{value}) << c.what;
    const auto& records = store.expr_writer_records;
    const auto& files = store.expr_writer_files;
    if (c.value == value) {
      EXPECT_EQ(records.at(field.value_expr), records.at(value)) << c.what;
      EXPECT_EQ(files.at(field.value_expr), (std::vector<std::string>{"A/x.lua", "A/sub/w.lua"})) << c.what;
      // The old expression keeps its four files, so filtering works on a copy of the list.
      EXPECT_EQ(files.at(value).size(), 4u) << c.what;
    } else {
      EXPECT_FALSE(records.contains(field.value_expr)) << c.what;
      EXPECT_FALSE(files.contains(field.value_expr)) << c.what;
    }
  }
}

// ns.config = { a, b, c, d = { p, q }, e = { z } }; this root declares config.a and config.d.p,
// another root config.b and config.d.q; nobody declares c or e.
TEST(NamespaceSubtables, CopyKeepsWhatTheRootOrNobodyDeclares) {
  TestStoreBuilder b;
  const TableIndex d = subtable_of(b, {{"p", {}}, {"q", {}}});
  const TableIndex e = subtable_of(b, {{"z", {}}});
  const TableIndex config = subtable_of(b, {{"a", {}}, {"b", {}}, {"c", {}}, {"d", d}, {"e", e}});
  b.table_at(config).name = "config";
  model::IdMap<TableIndex, model::StringMap<core::ExternalLocation>> locations;
  // The location of `b` must vanish along with the field, since a copy that kept it would hold a
  // location for a field it lacks.
  locations[config] = {{"a", analysis::testing::location("A/a.lua")}, {"b", analysis::testing::location("B/b.lua")}};
  b.fields().field_locations = FieldLocations::from_map(locations);
  // `all` adds `config.b` and `config.d.q` to what `mine` has. A field that is in `all` but not in
  // `mine` belongs to another root and is left out; one that is in neither, such as `c`, is kept.
  const MemberPathSet mine = subtable_paths({{"config", "a"}, {"config", "d", "p"}});
  const MemberPathSet all = subtable_paths({{"config", "a"}, {"config", "d", "p"}, {"config", "b"}, {"config", "d", "q"}});

  TableSubstitution substitution;
  TableIndex copy;
  StorePair pair = run_on_both(b, [&](PreResolvedGlobals& store) {
    // Set inside the lambda because the lambda runs on more than one store; otherwise pairs from
    // an earlier run would still be there in the next. The unrelated pair 900 to 901 shows that
    // the call adds to the map without clearing it.
    substitution = {{TableIndex::global(900), TableIndex::global(901)}};
    copy = copy_namespace_subtable(store, config, SubtablePath{"config"}, "A", mine, all, 0, substitution);
  });
  const PreResolvedGlobals& store = pair.layer;
  // New tables are appended and the originals are only read, so the layer has no reason to copy
  // any table of its base.
  EXPECT_EQ(pair.layer.tables.copy_count(), 0u);
  EXPECT_EQ(subtable_field_names(store, copy), (std::vector<std::string>{"a", "c", "d", "e"}));
  EXPECT_EQ(store.tables.get(copy.position()).name, "config");
  EXPECT_EQ(subtable_field_names(store, config).size(), 5u);

  const std::optional<TableIndex> d_copy = subtable_held(store, copy, "d");
  ASSERT_TRUE(d_copy);
  EXPECT_NE(*d_copy, d);
  // The nested copy has the lower index, so it is pushed before the table that holds it, and the
  // outer copy can be stored with its final field values.
  EXPECT_LT(*d_copy, copy);
  EXPECT_EQ(subtable_field_names(store, *d_copy), SubtablePath{"p"});
  // No declared path leads into `e`, so there is nothing to filter and the copy goes on sharing
  // the original table.
  EXPECT_EQ(subtable_held(store, copy, "e"), e);
  // `e` has no pair here, so a table that stays shared is not recorded as replaced by anything.
  EXPECT_EQ(substitution, (TableSubstitution{{TableIndex::global(900), TableIndex::global(901)}, {config, copy}, {d, *d_copy}}));

  const auto* copied_locations = store.field_locations.get(copy);
  ASSERT_NE(copied_locations, nullptr);
  EXPECT_EQ(copied_locations->size(), 1u);
  EXPECT_TRUE(copied_locations->contains("a"));
  // The original `d` had no locations, and its copy gets no entry at all in that case, not an
  // empty one.
  EXPECT_EQ(store.field_locations.get(*d_copy), nullptr);
}

TEST(NamespaceSubtables, RegisteredClassValuesAreNotCopied) {
  TestStoreBuilder b;
  const TableIndex cls = b.class_table("Settings", [&] {
    TableInfo t;
    t.fields.insert_or_assign("x", testing::constant_field(b, ValueType::number()));
    return t;
  }());
  const TableIndex anonymous = subtable_of(b, {{"x", {}}});
  const TableIndex config = subtable_of(b, {{"cls", cls}, {"anon", anonymous}});
  // Both fields get a writer record, so the two differ only in that `cls` is a registered class.
  // Without the records `cls` would not count as a registered class value and would be copied too.
  for (const char* field : {"cls", "anon"})
    b.fields().expr_writer_records.write()[b.table_at(config).fields.find(field)->value_expr] = {{"A/x.lua", 0}};
  // Both fields have a declared path below them, so both would be copied if the class were not
  // exempt. The set is passed as `mine` and as `all`, which means nothing is filtered out.
  const MemberPathSet mine = subtable_paths({{"config", "cls", "x"}, {"config", "anon", "x"}});

  TableSubstitution substitution;
  PreResolvedGlobals store = b.build_value();
  const TableIndex copy = copy_namespace_subtable(store, config, SubtablePath{"config"}, "A", mine, mine, 0, substitution);
  EXPECT_EQ(subtable_held(store, copy, "cls"), cls);
  EXPECT_NE(subtable_held(store, copy, "anon"), anonymous);
  EXPECT_FALSE(substitution.contains(cls));
  EXPECT_TRUE(substitution.contains(anonymous));
}

// t0.n = t1, ..., t9.n = t10, each level also holding `other`, which only another root declares.
TEST(NamespaceSubtables, CopiesStopAtDepthEightButStillFilter) {
  TestStoreBuilder b;
  std::vector<TableIndex> chain(11);
  // The chain is built from the deepest table upwards, because a table needs the index of the one
  // it holds.
  chain[10] = subtable_of(b, {{"leaf", {}}, {"other", {}}});
  for (int i = 9; i >= 0; --i) chain[i] = subtable_of(b, {{"n", chain[i + 1]}, {"other", {}}});
  SubtablePath deep{"config"};
  for (int i = 0; i < 10; ++i) deep.push_back("n");
  deep.push_back("leaf");
  MemberPathSet mine = subtable_paths({deep});
  MemberPathSet all = subtable_paths({deep});
  SubtablePath other{"config"};
  // Inserts eleven paths: `config, other`, then `config, n, other`, and so on down to ten times
  // `n` before `other`. After each insert the last segment turns into `n`, ready for the next
  // level.
  for (int i = 0; i <= 10; ++i) {
    other.push_back("other");
    all.insert(other);
    other.back() = "n";
  }

  TableSubstitution substitution;
  PreResolvedGlobals store = b.build_value();
  const std::uint64_t tables_before = store.tables.len();
  TableIndex copy = copy_namespace_subtable(store, chain[0], SubtablePath{"config"}, "A", mine, all, 0, substitution);
  // Depths 0 to 8 are copied, which makes nine tables; `chain[9]` and `chain[10]` stay shared.
  EXPECT_EQ(store.tables.len(), tables_before + 9);
  EXPECT_EQ(substitution.size(), 9u);
  for (int depth = 0; depth <= 8; ++depth) {
    EXPECT_EQ(substitution.at(chain[depth]), copy) << depth;
    // `other` is gone at depth 8 as well, so the limit stops further copying but not the filtering
    // of the last table that is copied.
    EXPECT_EQ(subtable_field_names(store, copy), SubtablePath{"n"}) << depth;
    const std::optional<TableIndex> next = subtable_held(store, copy, "n");
    ASSERT_TRUE(next) << depth;
    if (depth < 8) {
      EXPECT_NE(*next, chain[depth + 1]) << depth;
      copy = *next;
    } else {
      // The copy at depth 8 points back at the original `chain[9]`, so from there on the fields of
      // other roots remain visible.
      EXPECT_EQ(*next, chain[9]);
    }
  }
}

}  // namespace
}  // namespace orvane::engine::pre_globals
