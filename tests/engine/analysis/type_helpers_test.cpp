// The small helpers over types and table records the queries share.
#include <gtest/gtest.h>

#include "engine/analysis/resolution_predicates.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/guarded.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/table_fixtures.hpp"
#include "engine/analysis/type_helpers.hpp"

namespace orvane::engine::analysis {
namespace {

using core::ValueType;
using testing::ContextBuilder;
using testing::field_of;
using testing::table_of;
using testing::TestStoreBuilder;

TEST(TypeHelpers, TablesBehindTypes) {
  ContextBuilder b;
  const TableIndex t = b.table();
  const TableIndex u = b.table();
  const ValueType table = ValueType::table(t);
  // The secret, alias and case-insensitive wrappers are peeled off one after another until the
  // table's index is left. A union gives nothing, even when nil is the sole other member.
  EXPECT_EQ(type_table_id(ValueType::secret(ValueType::opaque_alias("A", ValueType::case_insensitive(table)))), t);
  EXPECT_EQ(type_table_id(ValueType::union_of({table, ValueType::nil()})), std::nullopt);
  // This lookup works the other way round: it searches the members of a union in order, so t is
  // found before u, but it does not open a secret. A table type that carries no index has nothing
  // to return.
  EXPECT_EQ(first_table_id_of_type(ValueType::union_of({ValueType::nil(), table, ValueType::table(u)})), t);
  EXPECT_EQ(first_table_id_of_type(ValueType::secret(table)), std::nullopt);
  EXPECT_EQ(first_table_id_of_type(ValueType::table()), std::nullopt);

  EXPECT_TRUE(is_function_only_type(ValueType::function()));
  EXPECT_TRUE(is_function_only_type(ValueType::union_of({ValueType::function(FunctionIndex(1)),
                                                         ValueType::function_sig({})})));
  EXPECT_FALSE(is_function_only_type(ValueType::union_of({ValueType::function(), ValueType::nil()})));
  // With no members there is none that fails to be a function, so a plain test over all members
  // would accept the empty union; the helper must refuse it separately.
  EXPECT_FALSE(is_function_only_type(ValueType::empty_union()));

  // No members give nullopt instead of an empty union, a single member comes back as it is, and
  // string absorbs the literal "a" beside it.
  EXPECT_EQ(union_of_narrowed_members({}), std::nullopt);
  EXPECT_EQ(union_of_narrowed_members({ValueType::string_literal("a")}), ValueType::string_literal("a"));
  EXPECT_EQ(union_of_narrowed_members({ValueType::string(), ValueType::string_literal("a")}), ValueType::string());
}

TEST(TypeHelpers, UnconstrainedTypesAndBareTables) {
  ContextBuilder b;
  TableInfo marked;
  marked.marker_flag = true;
  TableInfo items;
  items.items = {b.constant(ValueType::number())};
  TableInfo called;
  called.call_signature = b.function();
  // The record is taken by value, so t(items) and t(marked) move from a copy and items is still
  // whole for the is_bare checks further down.
  auto t = [&](TableInfo info) { return ValueType::table(b.table(std::move(info))); };
  struct Case {
    const char* what;
    ValueType type;
    bool unconstrained;
  };
  // A union counts as unconstrained when its members all are, so nil with number fails. For an
  // intersection one such member is enough: the named table alone is false, yet joined with any it
  // is true.
  const std::vector<Case> cases = {
      {"any", ValueType::any(), true},
      {"nil", ValueType::nil(), true},
      {"plain table", ValueType::table(), true},
      {"empty table", t({}), true},
      {"table with items only", t(items), true},
      {"named table", t(table_of({"N"})), false},
      {"marked table", t(marked), false},
      {"union of unconstrained", ValueType::union_of({ValueType::nil(), ValueType::table()}), true},
      {"union with a number", ValueType::union_of({ValueType::nil(), ValueType::number()}), false},
      {"intersection with any", ValueType::intersection({t(table_of({"N"})), ValueType::any()}), true},
      {"string", ValueType::string(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(type_tables(b.ctx(), c.type), c.unconstrained) << c.what;
  EXPECT_TRUE(TableInfo{}.is_bare());
  EXPECT_TRUE(items.is_bare());
  EXPECT_FALSE(called.is_bare());
  TableInfo kind;
  kind.kind = TABLE_STRING_ENUM;
  EXPECT_TRUE(kind.is_bare());  // bareness does not look at the kind
}

TEST(TypeHelpers, DerivedTableTypesAndStaticTypes) {
  ContextBuilder b;
  const TableIndex base = b.table(table_of({"Base"}));
  const TableIndex anonymous = b.table();
  const TableIndex derived = b.table(table_of({"Derived", {}, {base}}));
  // This table does have a parent, but an unnamed one, so table_type_of finds no type to report,
  // just as for Base, which has no parent.
  const TableIndex under_anonymous = b.table(table_of({"Under", {}, {anonymous}}));
  EXPECT_EQ(table_type_of(b.ctx(), ValueType::table(derived)), ValueType::table(base));
  EXPECT_EQ(table_type_of(b.ctx(), ValueType::table(under_anonymous)), std::nullopt);
  EXPECT_EQ(table_type_of(b.ctx(), ValueType::table(base)), std::nullopt);

  const FunctionIndex f = b.function();
  const ExprId literal = b.expr(Expr::FunctionLiteral{f});
  const auto [t, ctor] = b.table_expr();
  const ExprId other = b.ref(b.local("x", b.root()), 0);
  // Slots are indexed by expression id, so the list must reach other.value(). The function literal
  // and the table constructor have no type stored here; their answers come from the expressions
  // themselves.
  std::vector<std::optional<ValueType>> resolved(other.value() + 1);
  resolved[other.value()] = ValueType::thread();
  EXPECT_EQ(expr_static_type(b.ctx(), resolved, literal), ValueType::function(f));
  EXPECT_EQ(expr_static_type(b.ctx(), resolved, ctor), ValueType::table(t));
  EXPECT_EQ(expr_static_type(b.ctx(), resolved, other), ValueType::thread());
  // An empty list of resolved types must read as "not known" and not be indexed past its end.
  EXPECT_EQ(expr_static_type(b.ctx(), {}, other), std::nullopt);
  // The declared string answers here, although nothing is resolved for the value expression.
  EXPECT_EQ(field_value_type(b.ctx(), field_of(other, ValueType::string()), {}), ValueType::string());
}

TEST(TypeHelpers, NarrowingReadsEnumKinds) {
  TestStoreBuilder sb;
  TableInfo shared_enum;
  shared_enum.kind = TABLE_NUMBER_ENUM;
  // The shared table must be added before sb.build(), while own is added to the context
  // afterwards. The enum lookup has to reach both through the same kind of index.
  const TableIndex shared = sb.table(shared_enum);
  ContextBuilder b(sb.build());
  TableInfo own_enum;
  own_enum.kind = TABLE_STRING_ENUM;
  const TableIndex own = b.table(own_enum);
  const AnalysisNarrowContext narrow(b.ctx());
  EXPECT_EQ(narrow.table_enum_kind(shared), TABLE_NUMBER_ENUM);
  EXPECT_EQ(narrow.table_enum_kind(own), TABLE_STRING_ENUM);
  // Index 99 belongs to neither table, so the lookup is expected to stop with a message instead of
  // returning a kind.
  EXPECT_TRUE(testing::stop_message([&] { return narrow.table_enum_kind(TableIndex(99)); }));
}

}  // namespace
}  // namespace orvane::engine::analysis
