// Table operations of the context: unchanged fields, open tables, classes of
// tables, fresh and call-result tables, the add-on namespace table, stub alias
// values, folding a constructor into a declared type, value sources.
#include <gtest/gtest.h>

#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/table_fixtures.hpp"
#include "engine/analysis/table_operations.hpp"

namespace orvane::engine::analysis {
namespace {

using core::ValueType;
using testing::ContextBuilder;
using testing::field_of;
using testing::table_of;
using testing::TestStoreBuilder;

// A field counts as inherited unchanged when the child holds the same value expression as its
// parent and adds nothing to it. Here f passes, g fails because of its entry in other_exprs, h
// fails because it carries a type, and missing is on neither table.
TEST(TableOperations, InheritedAndUnchangedFields) {
  TestStoreBuilder sb;
  const ExprId shared = sb.expr(Expr::Constant{ValueType::number()});
  ContextBuilder b(sb.build());
  const TableIndex parent = b.table(table_of({"P", {{"f", field_of(shared)}, {"g", field_of(shared)}}}));
  FieldInfo written = field_of(shared);
  written.other_exprs = {b.constant(ValueType::number())};
  const TableIndex child = b.table(table_of({"C", {{"f", field_of(shared)}, {"g", written},
                                                   {"h", field_of(shared, ValueType::number())}}, {parent}}));
  EXPECT_TRUE(field_inherited_unchanged(b.ctx(), child, "f"));
  EXPECT_FALSE(field_inherited_unchanged(b.ctx(), child, "g"));
  EXPECT_FALSE(field_inherited_unchanged(b.ctx(), child, "h"));
  EXPECT_FALSE(field_inherited_unchanged(b.ctx(), child, "missing"));

  TableInfo fresh = table_of({std::nullopt, {{"a", field_of(shared)}, {"b", field_of(shared)}}});
  // count_b has to agree with the number of fields: 2 against a and b passes, while 3 against the
  // same two fields fails further down.
  fresh.count_b = 2;
  const TableIndex literal = b.table(fresh);
  EXPECT_TRUE(table_fields_unchanged(b.ctx(), literal));
  // Being listed in written_tables is enough to turn the answer to false, although the fields and
  // count_b of this table stay as they were.
  b.ctx().written_tables.insert(literal);
  EXPECT_FALSE(table_fields_unchanged(b.ctx(), literal));
  fresh.count_b = 3;
  EXPECT_FALSE(table_fields_unchanged(b.ctx(), b.table(fresh)));
  fresh.count_b = 0;
  EXPECT_FALSE(table_fields_unchanged(b.ctx(), b.table(TableInfo{})));
}

TEST(TableOperations, OpenTables) {
  TestStoreBuilder sb;
  // Store tables have to be added before sb.build(), because the context is made from its result.
  // Tables made later through b.table() belong to the file, and the cases below depend on that
  // difference.
  const TableIndex empty = sb.table();
  const TableIndex named = sb.table(table_of({"N"}));
  TableInfo marked;
  marked.marker_flag = true;
  const TableIndex flagged = sb.table(marked);
  ContextBuilder b(sb.build());
  struct Case {
    const char* what;
    ValueType type;
    bool open;
  };
  // A table without a known shape is open, and so is an empty shape or an empty store table. One
  // field, a name or marker_flag closes it, and an empty table of the file itself is not open
  // either.
  const std::vector<Case> cases = {
      {"plain table", ValueType::table(), true},
      {"empty shape", ValueType::table_shape(core::TableShape::create({}, {})), true},
      {"shape with a field", ValueType::table_shape(core::TableShape::create({{"x", ValueType::number()}}, {})), false},
      {"empty store table", ValueType::table(empty), true},
      {"named store table", ValueType::table(named), false},
      {"marked store table", ValueType::table(flagged), false},
      {"own empty table", ValueType::table(b.table()), false},
      {"number", ValueType::number(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(type_is_open_table(b.ctx(), c.type), c.open) << c.what;
  // The file's additions to a store table are kept in field_overlay under the table's index. One
  // entry there closes a table that passed as open in the loop above.
  b.ctx().field_overlay[empty].insert_or_assign("x", field_of(b.constant(ValueType::number())));
  EXPECT_FALSE(type_is_open_table(b.ctx(), ValueType::table(empty)));
}

TEST(TableOperations, ClassOfTable) {
  ContextBuilder b;
  const TableIndex cls = b.table(table_of({"Cls"}));
  b.ctx().classes.insert("Cls", cls);
  const TableIndex t = b.table();
  const TableIndex recorded = b.table();
  b.ctx().table_classes.emplace(recorded, cls);
  // An entry in table_classes decides the result by itself, so a name that belongs to no class
  // does no harm here.
  EXPECT_EQ(class_of_table(b.ctx(), recorded, "anything"), cls);
  // Lookup by name needs two things: the name in class_name_set and a class registered in classes.
  // Cls has only the second at this point, so nothing is found until the insert below.
  EXPECT_EQ(class_of_table(b.ctx(), t, "Cls"), std::nullopt);
  b.ctx().class_name_set.insert("Cls");
  EXPECT_EQ(class_of_table(b.ctx(), t, "Cls"), cls);
  // This is the opposite half: the name is in the set but classes has no entry for it, so the
  // result stays empty.
  b.ctx().class_name_set.insert("Unknown");
  EXPECT_EQ(class_of_table(b.ctx(), t, "Unknown"), std::nullopt);
}

TEST(TableOperations, FreshTablesAndCallResults) {
  ContextBuilder b;
  const auto [receiver, receiver_ctor] = b.table_expr();
  const SymbolIndex x = b.local("x", b.root(), receiver_ctor);
  const auto [fresh, fresh_ctor] = b.table_expr();
  const ExprId x_f = b.field(b.ref(x, 0), "f");
  // This builds `x.f or {}`, where x holds the receiver's constructor. The right side counts as
  // the fresh value only if the left side reads the very field being asked about, so f gives the
  // table and g gives nothing.
  const ExprId default_or = b.expr(Expr::Binary{OperatorCode::Or, x_f, fresh_ctor});
  EXPECT_EQ(fresh_table_value(b.ctx(), default_or, receiver, "f"), fresh);
  EXPECT_EQ(fresh_table_value(b.ctx(), default_or, receiver, "g"), std::nullopt);
  // A bare constructor has no left side to compare, so the field name makes no difference.
  EXPECT_EQ(fresh_table_value(b.ctx(), fresh_ctor, receiver, "g"), fresh);
  // not_fresh overrides the form of the expression: the constructor accepted just before is now
  // refused.
  b.ctx().table_mut(fresh).not_fresh = true;
  EXPECT_EQ(fresh_table_value(b.ctx(), fresh_ctor, receiver, "f"), std::nullopt);

  const ExprId call = b.expr(Expr::Call{});
  const SymbolIndex r = b.local("r", b.root(), call);
  // The size is taken before the first request because call_result_table adds a table to the
  // context when the call has none yet.
  const std::size_t before = b.ctx().tables.size();
  const std::optional<TableIndex> first = call_result_table(b.ctx(), b.ref(r, 0));
  ASSERT_TRUE(first);
  // The first request came through a reference to r and this one names the call directly. Both
  // must give the same table, so two requests add one table, not two.
  EXPECT_EQ(call_result_table(b.ctx(), call), first);
  EXPECT_EQ(b.ctx().tables.size(), before + 1);
  // A table constructor is not a call, so it gets no result table, and the size checked above is
  // not affected by it.
  EXPECT_EQ(call_result_table(b.ctx(), fresh_ctor), std::nullopt);
}

TEST(TableOperations, AddonNamespaceTablesCopyTheNamespaceFields) {
  TestStoreBuilder sb;
  const ExprId v = sb.expr(Expr::Constant{ValueType::number()});
  // The index is set on the store before build(), so that the context can find the stub's
  // namespace table while the file has none of its own.
  sb.fields().addon_table_idx = sb.table(table_of({std::nullopt, {{"stub_field", field_of(v)}}}));
  ContextBuilder b(sb.build());
  const TableIndex from_store = new_addon_namespace_table(b.ctx());
  EXPECT_TRUE(b.ctx().table(from_store).fields.contains("stub_field"));
  EXPECT_TRUE(b.ctx().addon_namespace_tables.contains(from_store));
  // Once the context has its own addon_table, its fields are copied in place of the store's. The
  // two sets are not merged, which is why stub_field must be absent from the second table.
  b.ctx().addon_table = b.table(table_of({std::nullopt, {{"own_field", field_of(v)}}}));
  const TableIndex from_file = new_addon_namespace_table(b.ctx());
  EXPECT_TRUE(b.ctx().table(from_file).fields.contains("own_field"));
  EXPECT_FALSE(b.ctx().table(from_file).fields.contains("stub_field"));
  // Each of the two calls made a separate table, so fields written to one do not have to show up
  // in the other.
  EXPECT_NE(from_file, from_store);
}

TEST(TableOperations, StubAliasValues) {
  TestStoreBuilder sb;
  const FunctionIndex f = sb.function();
  const TableIndex anonymous = sb.table(table_of({std::nullopt, {{"x", field_of(ExprId::global(0))}}}));
  const ExprId anonymous_value = sb.expr(Expr::Constant{ValueType::table(anonymous)});
  const ExprId deferred = sb.expr(Expr::Constant{ValueType::function(f)});
  const ExprId deferred_plain = sb.expr(Expr::Constant{ValueType::function()});
  // Both function values are deferred, but only the first names a function by index. The anonymous
  // table's value is left out of the set on purpose, as the contrast for the checks below.
  sb.fields().deferred_value_exprs = {deferred, deferred_plain};
  ContextBuilder b(sb.build());
  const ExprId literal = b.expr(Expr::FunctionLiteral{b.function()});
  const ExprId number = b.constant(ValueType::number());
  // A deferred value that names a function is no alias when a function literal is assigned, but is
  // one when a number is. Without a function index, even the literal leaves it an alias.
  EXPECT_FALSE(field_value_is_stub_alias(b.ctx(), field_of(deferred), literal));
  EXPECT_TRUE(field_value_is_stub_alias(b.ctx(), field_of(deferred), number));
  EXPECT_TRUE(field_value_is_stub_alias(b.ctx(), field_of(deferred_plain), literal));
  // A type on the field itself rules out an alias, even when that type is any.
  EXPECT_FALSE(field_value_is_stub_alias(b.ctx(), field_of(deferred, ValueType::any()), number));
  EXPECT_FALSE(field_value_is_stub_alias(b.ctx(), field_of(anonymous_value), number));

  // Here the rule is turned round: the anonymous table value, which is no stub alias, accepts the
  // number as an extra expression, while the deferred value gives no widened field. A table
  // constructor as the new value gives none either.
  const std::optional<FieldInfo> widened = field_with_alias_value(b.ctx(), field_of(anonymous_value), number);
  ASSERT_TRUE(widened);
  EXPECT_EQ(widened->other_exprs, std::vector<ExprId>{number});
  EXPECT_EQ(field_with_alias_value(b.ctx(), field_of(anonymous_value), b.table_expr().second), std::nullopt);
  EXPECT_EQ(field_with_alias_value(b.ctx(), field_of(deferred), number), std::nullopt);
}

TEST(TableOperations, MixedValueUnions) {
  ContextBuilder b;
  TableInfo mixed;
  mixed.union_value_flag = true;
  mixed.value_type = ValueType::union_of({ValueType::table(), ValueType::number()});
  TableInfo tables_only = mixed;
  // Both members are tables, so the union is not mixed even though union_value_flag is still set
  // from the copy.
  tables_only.value_type = ValueType::union_of({ValueType::table(b.table()), ValueType::table(b.table())});
  TableInfo unflagged = mixed;
  // The value type is still the mixed union, so this case shows that the flag is required as well.
  unflagged.union_value_flag = false;
  EXPECT_TRUE(expr_table_mixed_value_union(b.ctx(), b.table_expr(mixed).second));
  EXPECT_FALSE(expr_table_mixed_value_union(b.ctx(), b.table_expr(tables_only).second));
  EXPECT_FALSE(expr_table_mixed_value_union(b.ctx(), b.table_expr(unflagged).second));
}

TEST(TableOperations, FoldingAConstructorIntoADeclaredType) {
  ContextBuilder b;
  const TableIndex base = b.table(table_of({"Base"}));
  const TableIndex foo = b.table(table_of({"Foo", {}, {base}}));
  const TableIndex extra = b.table();
  const ValueType foo_t = ValueType::table(foo);

  const TableIndex t1 = b.table();
  // The class member of the declared type is swapped for the constructor's table and the rest is
  // kept: Foo or nil becomes t1 or nil. The unnamed t1 also takes over the name Foo, gets Foo
  // followed by Foo's parent Base as parents, and has Foo as its base.
  const ValueType folded = fold_table_into_type(b.ctx(), t1, ValueType::union_of({foo_t, ValueType::nil()}));
  EXPECT_EQ(folded, ValueType::union_of({ValueType::table(t1), ValueType::nil()}));
  EXPECT_EQ(b.ctx().table(t1).name, "Foo");
  EXPECT_EQ(b.ctx().table(t1).parents, (std::vector<TableIndex>{foo, base}));
  EXPECT_EQ(b.ctx().table(t1).base, foo);

  // Already there: unchanged.
  const ValueType holding = ValueType::intersection({ValueType::table(extra), ValueType::table(t1)});
  EXPECT_EQ(fold_table_into_type(b.ctx(), t1, holding), holding);

  // An intersection: the class member is replaced; a named table keeps its name.
  const TableIndex t2 = b.table(table_of({"Mine"}));
  EXPECT_EQ(fold_table_into_type(b.ctx(), t2, ValueType::intersection({ValueType::table(extra), foo_t})),
            ValueType::intersection({ValueType::table(extra), ValueType::table(t2)}));
  EXPECT_EQ(b.ctx().table(t2).name, "Mine");
  // Unlike t1, a table that already has a name takes no parents from the class it replaces; only
  // the type changes.
  EXPECT_TRUE(b.ctx().table(t2).parents.empty());

  // No class member: the table joins the members; other types stay as declared.
  const TableIndex t3 = b.table();
  EXPECT_EQ(fold_table_into_type(b.ctx(), t3, ValueType::table(extra)),
            ValueType::intersection({ValueType::table(extra), ValueType::table(t3)}));
  EXPECT_EQ(fold_table_into_type(b.ctx(), t3, ValueType::number()), ValueType::number());
  EXPECT_EQ(fold_table_into_type(b.ctx(), t3, ValueType::nil()), ValueType::nil());
}

TEST(TableOperations, ValueSourcesPastTransparentExpressions) {
  ContextBuilder b;
  const ExprId a = b.constant(ValueType::number());
  const ExprId c = b.constant(ValueType::string());
  const ExprId wrapped = b.expr(Expr::SameAs{a});
  const ExprId either = b.expr(Expr::Binary{OperatorCode::Or, wrapped, c});
  std::vector<ExprId> out;
  expr_value_sources(b.ctx(), either, out);
  // With no transparent operand, the whole `or` expression is its own single source and its
  // operands are not listed.
  EXPECT_EQ(out, std::vector<ExprId>{either});
  // Marking the right operand transparent opens up the `or`: c is dropped, and the left side is
  // followed through SameAs to a.
  b.ctx().transparent_exprs.insert(c);
  // The vector is reused, so it is cleared to let the next comparison cover the second call alone.
  out.clear();
  expr_value_sources(b.ctx(), either, out);
  EXPECT_EQ(out, std::vector<ExprId>{a});
}

}  // namespace
}  // namespace orvane::engine::analysis
