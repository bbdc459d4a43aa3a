// Table-constructor entries of declared globals, and the build context of declared members.
#include "engine/pre_globals/table_entries.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/build_context.hpp"
#include "records.hpp"
#include "store_pair.hpp"

namespace orvane::engine::pre_globals {
namespace {

using annotations::TableFieldKind;
using core::ValueType;
using model::PreResolvedGlobals;
using testing::run_on_both;
using testing::StorePair;
using testing::TestStoreBuilder;

// Collects the two outputs of a merge that live outside the store. The runs below use a fresh
// value for each store, so pending calls and declared pairs from one store never mix with those of
// another.
struct Targets {
  PendingCallFields pending;
  DeclaredFieldSet declared;
};

// A table with a number field `keep` and a field `nested` holding `inner`.
model::TableInfo keep_and_nested(TestStoreBuilder& b, TableIndex inner) {
  // The result is not registered yet: the caller passes it to `b.table`, and until then it has no
  // index. Its two expressions do go into the builder at once, so the ids stored in the fields are
  // valid in the stores built from `b`.
  model::TableInfo owner;
  model::FieldInfo keep;
  // `keep` already has a value, which is what lets the tests show that a constructor entry with
  // the same key does not replace it.
  keep.value_expr = b.expr(model::Expr::Constant{ValueType::number()});
  owner.fields.insert_or_assign("keep", keep);
  model::FieldInfo nested;
  // `inner` must already be registered, because the field refers to it by index. The caller keeps
  // that index to look inside the nested table after the merge.
  nested.value_expr = b.expr(model::Expr::Constant{ValueType::table(inner)});
  owner.fields.insert_or_assign("nested", nested);
  return owner;
}

// Gathers the parts of the store that a merge writes to. New pending calls come back in
// `t.pending` and new (table, field) pairs in `t.declared`, so a caller reads both from the same
// `Targets` it passed in.
void merge(PreResolvedGlobals& store, TableIndex table, const std::vector<TableFieldKind>& entries, Targets& t) {
  EntryTargets targets{store.tables, store.exprs, store.number_literals.write(), store.string_literals, t.pending};
  merge_declared_table_entries(table, entries, targets, t.declared);
}

// Starts from an empty table, so nothing competes with the entries and each outcome below comes
// from the kind of entry alone.
TEST(TableEntries, EntriesBecomeDeclaredFieldsWithLiteralsAndNestedTables) {
  TestStoreBuilder b;
  const TableIndex table = b.table();
  // One entry for each outcome: a string and a number with literal text, a table that needs an
  // index of its own, a bracketed key that names a type instead of a field, and a call whose type
  // is not known yet.
  const std::vector<TableFieldKind> entries = {
      {"a", testing::string_value("'x'")},
      {"b", testing::number_value("42")},
      {"c", testing::table_value({{"d", annotations::value_kind::Function{}}})},
      {"[string]", testing::number_value("1")},
      {"call", testing::call_value()},
  };
  Targets first;
  StorePair pair = run_on_both(b, [&](PreResolvedGlobals& store) {
    Targets t;
    merge(store, table, entries, t);
    // `t` ends with the lambda, so a copy is kept for the checks below. A later run overwrites an
    // earlier one, which works because table indices and expression ids are expected to agree
    // between the stores.
    first = t;
  });
  const PreResolvedGlobals& store = pair.sole;
  const model::TableInfo& info = store.tables.get(table.position());
  const ExprId a = info.fields.find("a")->value_expr;
  EXPECT_EQ(*constant_type(store.exprs, a), ValueType::string());
  // String literals are stored without their quotes: the entry text 'x' becomes x. The key is the
  // id of the field's expression, not the field name.
  EXPECT_EQ(store.string_literals.at(a), "x");
  // Number literals keep their source text, so the stored value is the string 42 and not a parsed
  // number.
  EXPECT_EQ(store.number_literals.at(info.fields.find("b")->value_expr), "42");
  // The nested constructor has become a table of its own, which the field reaches through a
  // constant expression. The assertion guards the dereferences of `nested` that follow.
  const std::optional<TableIndex> nested = constant_table(store.exprs, info.fields.find("c")->value_expr);
  ASSERT_TRUE(nested);
  EXPECT_EQ(*constant_type(store.exprs, store.tables.get(nested->position()).fields.find("d")->value_expr),
            ValueType::function());
  // The entry `[string] = 1` describes the table's index signature: the key text gives the key
  // type and the value gives the value type. No field is made under the bracketed text, which the
  // third check confirms.
  EXPECT_EQ(info.key_type, ValueType::string());
  EXPECT_EQ(info.value_type, ValueType::number());
  EXPECT_FALSE(info.fields.contains("[string]"));
  // Declared pairs use the table that directly holds the field, so `d` is listed under the nested
  // index and not under `table`. The bracketed entry leaves no pair, while the call field has one
  // although its type is still open.
  const DeclaredFieldSet expected = {{table, "a"}, {table, "b"}, {table, "c"}, {table, "call"}, {*nested, "d"}};
  EXPECT_EQ(first.declared, expected);
  ASSERT_EQ(first.pending.size(), 1u);
  // The pending record must lead back to the exact field and expression, since a later step has
  // nothing else to find them by.
  EXPECT_EQ(first.pending[0].field, "call");
  EXPECT_EQ(first.pending[0].table_index, table.position());
  EXPECT_EQ(first.pending[0].expr, info.fields.find("call")->value_expr);
  // Until the call is resolved its expression is a constant of type any, so the field can already
  // be read like the others.
  EXPECT_EQ(*constant_type(store.exprs, first.pending[0].expr), ValueType::any());
}

// Covers the three ways an entry can meet a field that exists: a plain value is kept, an anonymous
// table takes the new keys, and a class table is left alone.
TEST(TableEntries, ExistingFieldsWinAndAnonymousTablesMergeOneLevelDown) {
  TestStoreBuilder b;
  const TableIndex inner = b.table();
  const TableIndex cls = b.class_table("Cls");
  model::TableInfo owner = keep_and_nested(b, inner);
  // Taken before the merge, so that the later check compares expression ids. Comparing types alone
  // would miss a value replaced by another of the same type.
  const model::ExprId keep = owner.fields.find("keep")->value_expr;
  model::FieldInfo classed;
  // This field points at a named class. Merging into it would add `y` to the class itself, and so
  // to everything else that uses the class.
  classed.value_expr = b.expr(model::Expr::Constant{ValueType::table(cls)});
  owner.fields.insert_or_assign("classed", classed);
  const TableIndex table = b.table(owner);
  const std::vector<TableFieldKind> entries = {
      {"keep", testing::string_value("'new'")},
      {"nested", testing::table_value({{"x", testing::number_value("1")}})},
      {"classed", testing::table_value({{"y", testing::number_value("1")}})},
  };
  StorePair pair = run_on_both(b, [&](PreResolvedGlobals& store) {
    Targets t;
    merge(store, table, entries, t);
    EXPECT_TRUE(t.declared.contains({inner, "x"}));
    // A key that loses to an existing field is not reported as declared either, so the declared
    // set holds what the merge added and not what the constructor listed.
    EXPECT_FALSE(t.declared.contains({table, "keep"}));
  });
  const PreResolvedGlobals& store = pair.layer;
  EXPECT_EQ(store.tables.get(table.position()).fields.find("keep")->value_expr, keep);
  EXPECT_TRUE(store.tables.get(inner.position()).fields.contains("x"));
  EXPECT_FALSE(store.tables.get(cls.position()).fields.contains("y"));
  // Copying is counted per table. The outer table keeps its three fields unchanged and the class
  // is not touched, so `inner`, which gains `x`, accounts for the single copy.
  EXPECT_EQ(store.tables.copy_count(), 1u);
}

// A scanned global's constructor entries merge exactly as the same keys and kinds listed as
// plain entries: same fields, expressions, literals, nested tables, declared pairs and calls.
TEST(TableEntries, ScannedEntriesMergeAsPlainEntries) {
  TestStoreBuilder b;
  const TableIndex inner = b.table();
  const TableIndex table = b.table(keep_and_nested(b, inner));
  // Mixes entries that meet existing fields (`keep`, `nested`) with new ones, and nests `deep` two
  // tables down, so that the order in which tables and expressions are created matters to the
  // comparison.
  const std::vector<TableFieldKind> plain = {
      {"keep", testing::string_value("'new'")},
      {"nested", testing::table_value({{"x", testing::number_value("1")}, {"y", testing::table_value({})}})},
      {"s", testing::string_value("'x'")},
      {"deep", testing::table_value({{"t", testing::table_value({{"u", testing::number_value("2")}})}})},
      {"[any]", testing::number_value("3")},
      {"call", testing::call_value()},
  };
  // All scanned entries get the same text range. It is there to complete the record and must have
  // no influence on the merged store.
  std::vector<annotations::ScannedField> scanned;
  for (const TableFieldKind& entry : plain)
    scanned.push_back(annotations::ScannedField{entry.key, entry.kind, syntax::TextRange{7, 9}});

  // Two independent stores from one builder start with the same indices, so any difference after
  // the merges comes from the kind of entry list.
  PreResolvedGlobals by_plain = b.build_value();
  PreResolvedGlobals by_scanned = b.build_value();
  Targets plain_targets;
  Targets scanned_targets;
  merge(by_plain, table, plain, plain_targets);
  EntryTargets targets{by_scanned.tables, by_scanned.exprs, by_scanned.number_literals.write(), by_scanned.string_literals,
                       scanned_targets.pending};
  // The explicit span selects the form that takes scanned fields. Its targets are built by hand
  // because `merge` above accepts plain entries.
  merge_declared_table_entries(table, std::span<const annotations::ScannedField>(scanned), targets,
                               scanned_targets.declared);
  testing::expect_same_store(by_plain, by_scanned);
  // These sets contain raw table indices, so they are equal only if both forms create their nested
  // tables in the same order.
  EXPECT_EQ(plain_targets.declared, scanned_targets.declared);
  EXPECT_EQ(plain_targets.pending, scanned_targets.pending);
  // The fixture reaches every branch: a kept field, a merge one level down, new nested tables.
  EXPECT_GT(by_plain.tables.len(), b.build_value().tables.len());
  EXPECT_TRUE(plain_targets.declared.contains({inner, "x"}));
  EXPECT_FALSE(plain_targets.declared.contains({table, "keep"}));
  EXPECT_EQ(plain_targets.pending.size(), 1u);
}

TEST(BuildContext, MemberTreeAndTablePairs) {
  using annotations::ExternalGlobal;
  // A table value with a named type. It counts as a table value, but `Widget` already describes
  // its members, so it must stay out of the member pairs.
  ExternalGlobal annotated = testing::field_member("G", {}, "named", testing::table_value());
  annotated.edit_rare().types = {testing::type("Widget")};
  // The same value with a shape written out in place. Unlike a named type, this keeps the pair
  // among the member pairs.
  ExternalGlobal literal = testing::field_member("G", {}, "shaped", testing::table_value());
  literal.edit_rare().types = {testing::type("{x: number}")};
  ExternalGlobal class_table = testing::table_global("Obj");
  // The fields of `Obj` are credited to the class it is typed as, so the pairs and entries below
  // appear under `Cls` and not under `Obj`.
  class_table.type_from_class = true;
  class_table.edit_rare().types = {testing::type("Cls")};
  class_table.edit_working().table_fields = {{"pending", testing::table_value({{"k", testing::number_value("1")}}), {}},
                              {"declared", testing::table_value(), {}},
                              {"unused", testing::table_value(), {}}};
  // A write below `declared` with an unknown value, which does not make `Cls.declared` a member
  // pair.
  ExternalGlobal untyped_unit = testing::field_member("Cls", {"declared"}, "z", annotations::value_kind::Unknown{});
  const std::vector<ExternalGlobal> globals = {
      testing::method_member("G", {"a", "b"}, "c"),
      testing::field_member("G", {}, "t", testing::table_value()),
      annotated,
      literal,
      testing::field_member("G", {}, "made", testing::call_value()),
      testing::field_member("G", {}, "lone", testing::call_value()),
      testing::field_member("G", {"made"}, "x", testing::number_value("1")),
      class_table,
      untyped_unit,
      testing::method_member("Cls", {"pending"}, "run"),
      testing::method_member("Cls", {"pending"}, "again"),
  };
  const std::vector<annotations::ClassDeclaration> declarations = {
      testing::declare_class("Cls", {}, {{"declared", "table"}}),
      [] {
        annotations::ClassDeclaration d = testing::declare_class("Other", {}, {{"inferred", "table"}, {"t2", "Foo"}});
        // Marks `inferred` as found by inference and not written in the declaration. That mark
        // separates it from `Cls.declared`, which has the same type text but must not be among the
        // declared table fields.
        d.inferred_members = {"inferred"};
        return d;
      }(),
  };
  const BuildContext context = build_context(globals, declarations);
  const std::vector<std::string> root;
  const std::vector<std::string> a = {"a"};
  EXPECT_TRUE(context.has_child("G", root, "a"));
  // Children are stored per path: `b` was written as `G.a.b`, so it is a child of `a` and not of
  // the root. An unknown global such as `H` simply answers false.
  EXPECT_FALSE(context.has_child("G", root, "b"));
  EXPECT_TRUE(context.has_child("G", a, "b"));
  EXPECT_FALSE(context.has_child("H", root, "a"));
  EXPECT_TRUE(context.table_value_pairs.contains({"G", "t"}));
  EXPECT_TRUE(context.table_member_pairs.contains({"G", "t"}));
  EXPECT_TRUE(context.table_value_pairs.contains({"G", "named"}));
  EXPECT_FALSE(context.table_member_pairs.contains({"G", "named"}));
  EXPECT_TRUE(context.table_member_pairs.contains({"G", "shaped"}));
  // `made` and `lone` hold the same kind of call. The difference is the write to `G.made.x`: a
  // member below the field is what makes a call result count as a table.
  EXPECT_TRUE(context.table_member_pairs.contains({"G", "made"}));
  EXPECT_FALSE(context.table_member_pairs.contains({"G", "lone"}));
  EXPECT_TRUE(context.table_member_pairs.contains({"Cls", "pending"}));
  EXPECT_FALSE(context.table_member_pairs.contains({"Cls", "declared"}));
  // Two methods under `pending` still give one entry for the field. `unused` has a constructor
  // value but no member written below it, so it gives none.
  ASSERT_EQ(context.class_field_entries.size(), 1u);
  EXPECT_EQ(context.class_field_entries[0].owner, "Cls");
  EXPECT_EQ(context.class_field_entries[0].field, "pending");
  ASSERT_EQ(context.class_field_entries[0].entry_lists.size(), 1u);
  // The list holds the single entry `k` from the constructor of `Obj`.
  EXPECT_EQ(context.class_field_entries[0].entry_lists[0]->size(), 1u);
  EXPECT_EQ(context.declared_table_fields.size(), 1u);
  EXPECT_TRUE(context.declared_table_fields.contains({"Other", "inferred"}));
  // The context is built without any class field tables; `materialize_class_field_path` adds them
  // later, while the builds walk their paths.
  EXPECT_TRUE(context.class_field_tables.empty());

  // Empty input is valid and yields a context with nothing in it.
  const BuildContext empty = build_context({}, {});
  EXPECT_TRUE(empty.member_children.empty() && empty.table_member_pairs.size() == 0 && empty.table_value_pairs.size() == 0 &&
              empty.declared_table_fields.size() == 0 && empty.class_field_entries.empty());
}

}  // namespace
}  // namespace orvane::engine::pre_globals
