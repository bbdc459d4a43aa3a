// Class-table merging, a field's class table and the shared function ids a type names.
#include "engine/analysis/deferred/lookup_operations.hpp"

#include <gtest/gtest.h>

#include "engine/analysis/deferred/field_records.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::deferred {
namespace {

using testing_fields::valued;
using analysis::testing::ContextBuilder;
using analysis::testing::TestStoreBuilder;

// Merging works on the types and the table id alone, so no store is built. Nil stays outside the
// intersection, a bare table is replaced by the class table, and an existing intersection is
// extended instead of nested.
TEST(MergeWithClassTableTest, Cases) {
  const TableIndex c = TableIndex::global(4);
  const ValueType ct = ValueType::table(c);
  const ValueType other = ValueType::table(TableIndex::global(9));
  struct Case {
    std::string name;
    ValueType type;
    ValueType want;
  };
  // In the first case, other|nil merged with ct gives (other & ct)|nil: the table joins the
  // non-nil member, and the value may still be nil.
  const std::vector<Case> cases{
      {"class type or nil", ValueType::union_of({other, ValueType::nil()}),
       ValueType::union_of({ValueType::intersection({other, ct}), ValueType::nil()})},
      {"bare table", ValueType::table(), ct},
      {"bare table or nil", ValueType::union_of({ValueType::table(), ValueType::nil()}),
       ValueType::union_of({ct, ValueType::nil()})},
      {"intersection gains the table", ValueType::intersection({other, ValueType::string()}),
       ValueType::intersection({other, ValueType::string(), ct})},
      {"string", ValueType::string(), ValueType::intersection({ValueType::string(), ct})},
  };
  for (const Case& k : cases) EXPECT_EQ(merge_with_class_table(k.type, c), k.want) << k.name;
}

// A declared type is tried as well as a constant value, and the answer carries both the table and
// whether it is a class.
TEST(ClassTableOfFieldTest, DeclaredTypeThenConstantValue) {
  TestStoreBuilder builder;
  TableInfo cls;
  cls.is_class = true;
  const TableIndex class_id = builder.table(cls);
  const TableIndex plain_id = builder.table();
  // One constant lives in the store and the other in the file, so both places an expression id can
  // point to are covered.
  const ExprId store_constant = builder.expr(Expr::Constant{ValueType::table(plain_id)});
  ContextBuilder file(builder.build());
  const ExprId local_constant =
      file.constant(ValueType::union_of({ValueType::table(class_id), ValueType::nil()}));
  // A call is no constant, so fields valued with it can be answered only from their declared type.
  const ExprId call = file.expr(Expr::Call{});

  model::FieldInfo declared = valued(call);
  declared.ty = ValueType::table(class_id);
  auto found = class_table_of_field(file.ctx(), declared);
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->is_class);
  EXPECT_EQ(found->table, class_id);

  found = class_table_of_field(file.ctx(), valued(local_constant));
  ASSERT_TRUE(found);
  // The constant's type is the class or nil; the nil member does not hide the table.
  EXPECT_EQ(found->table, class_id);
  found = class_table_of_field(file.ctx(), valued(store_constant));
  ASSERT_TRUE(found);
  EXPECT_FALSE(found->is_class);
  EXPECT_EQ(found->table, plain_id);

  // No constant, a file table, or a bare table hold no store table.
  EXPECT_FALSE(class_table_of_field(file.ctx(), valued(call)));
  model::FieldInfo local_table = valued(call);
  // This table belongs to the file being analysed, and only store tables count, so a declared type
  // naming it gives no answer.
  local_table.ty = ValueType::table(file.table());
  EXPECT_FALSE(class_table_of_field(file.ctx(), local_table));
  model::FieldInfo bare = valued(call);
  bare.ty = ValueType::table();
  EXPECT_FALSE(class_table_of_field(file.ctx(), bare));
}

// The walk enters unions, intersections, and the parameters and returns of signatures. The nesting
// is deliberate: c is reached only through a union inside a return, inside a signature, inside an
// intersection.
TEST(CollectSharedFunctionIdsTest, ThroughMembersAndSignatures) {
  const FunctionIndex a = FunctionIndex::global(1);
  const FunctionIndex b = FunctionIndex::global(2);
  const FunctionIndex c = FunctionIndex::global(3);
  const FunctionIndex hidden = FunctionIndex::global(4);
  core::FunctionShape sig;
  sig.params.push_back({"cb", ValueType::function(b), false});
  sig.returns.push_back(ValueType::union_of({ValueType::function(c), ValueType::nil()}));
  const ValueType type = ValueType::union_of({
      ValueType::function(a),
      ValueType::function(FunctionIndex(5)),  // file-local
      ValueType::intersection({ValueType::function_sig(sig), ValueType::table()}),
      ValueType::secret(ValueType::function(hidden)),  // wrappers are not entered
  });
  model::IdSet<FunctionIndex> ids;
  collect_shared_function_ids(type, ids);
  // Found are a directly, b from the parameter and c from the return. Index 5 is file-local and so
  // not shared, and the function inside the secret wrapper is not reached.
  EXPECT_EQ(ids, (model::IdSet<FunctionIndex>{a, b, c}));
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred
