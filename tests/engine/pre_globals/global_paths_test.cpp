// Global path resolution during a build.
#include "engine/pre_globals/global_paths.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records.hpp"
#include "store_pair.hpp"

namespace orvane::engine::pre_globals {
namespace {

using core::ValueType;
using model::Expr;
using model::PreResolvedGlobals;
using testing::TestStoreBuilder;
using testing::valued;

// Resolves global paths against a small hand-built store and checks the type or the function that
// each one leads to. world() fills the store builder and the named tables and keeps the ids the
// expected values are made of; the test then builds the store and puts it behind one
// GlobalPathContext. Paths enter through a global symbol, a named table or a field of the table
// under "__addon_ns__".
struct World {
  TestStoreBuilder b;
  NamedTables global_tables;
  FunctionIndex run;
  FunctionIndex global_fn;
  TableIndex mixin;
};

World world() {
  World w;
  TestStoreBuilder& b = w.b;
  w.run = b.function();
  w.global_fn = b.function();
  b.global("go", {ValueType::function(w.global_fn)});
  model::TableInfo enums;
  enums.kind = model::TABLE_NUMBER_ENUM;
  const TableIndex numbers = b.table(enums);
  // The same TableInfo is reused with only its kind changed, so the two enum tables differ in
  // nothing else.
  enums.kind = model::TABLE_STRING_ENUM;
  const TableIndex texts = b.table(enums);
  model::TableInfo mixin;
  mixin.fields.insert_or_assign("c", valued(b, Expr::Constant{ValueType::boolean()}));
  // Table A gets no field B, so {"A", "B", "c"} can only be answered through the class name "A.B".
  w.mixin = b.class_table("A.B", mixin);
  model::TableInfo util;
  util.fields.insert_or_assign("Run", valued(b, Expr::FunctionLiteral{w.run}));
  // A call result without a declared type has no known type; the next field has the same value but
  // declares string, and that answers.
  util.fields.insert_or_assign("later", valued(b, Expr::Call{}));
  util.fields.insert_or_assign("declared", valued(b, Expr::Call{}, ValueType::string()));
  const TableIndex util_id = b.table(util);
  model::TableInfo a;
  a.fields.insert_or_assign("numbers", valued(b, Expr::Constant{ValueType::table(numbers)}));
  a.fields.insert_or_assign("texts", valued(b, Expr::Constant{ValueType::table(texts)}));
  a.fields.insert_or_assign("util", valued(b, Expr::Constant{ValueType::table(util_id)}));
  w.global_tables.emplace("A", b.table(a));
  model::TableInfo ns;
  ns.fields.insert_or_assign("Util", valued(b, Expr::Constant{ValueType::table(util_id)}));
  w.global_tables.emplace("__addon_ns__", b.table(ns));
  return w;
}

TEST(GlobalPaths, TypesAndFunctionsOfPaths) {
  World w = world();
  const PreResolvedGlobals store = w.b.build_value();
  const GlobalPathContext context{store.tables,   store.exprs,          store.functions, w.global_tables,
                                  store.classes,  store.scope0_symbols, store.symbols};
  struct Case {
    std::vector<std::string> path;
    std::optional<ValueType> type;
  };
  // The number enum has no fields, yet any key below it gives number, even with a further key
  // after it.
  const std::vector<Case> cases = {
      {{"go"}, ValueType::function(w.global_fn)},
      {{"nothing"}, std::nullopt},
      {{}, std::nullopt},
      {{"A", "numbers", "X", "Y"}, ValueType::number()},
      {{"A", "texts", "X"}, ValueType::string()},
      {{"A", "B", "c"}, ValueType::boolean()},
      {{"A", "B"}, ValueType::table(w.mixin)},
      {{"A", "util", "Run"}, ValueType::function(w.run)},
      {{"A", "util", "later"}, std::nullopt},
      {{"A", "util", "declared"}, ValueType::string()},
      {{"Nobody", "x"}, std::nullopt},
  };
  // back() on an empty vector is undefined, so the message guards the empty path.
  for (const Case& c : cases)
    EXPECT_EQ(resolve_global_path_type(c.path, context), c.type) << (c.path.empty() ? "" : c.path.back());
  EXPECT_EQ(resolve_global_path_function(std::vector<std::string>{"go"}, context), w.global_fn);
  EXPECT_EQ(resolve_global_path_function(std::vector<std::string>{"A", "util", "Run"}, context), w.run);
  // Util is neither a global nor a named table; it is found as a field of the namespace table.
  EXPECT_EQ(resolve_global_path_function(std::vector<std::string>{"Util", "Run"}, context), w.run);
  EXPECT_FALSE(resolve_global_path_function(std::vector<std::string>{"Util", "later"}, context));
  EXPECT_FALSE(resolve_global_path_function(std::vector<std::string>{"Nobody", "Run"}, context));
}

}  // namespace
}  // namespace orvane::engine::pre_globals
