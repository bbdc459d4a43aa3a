// Class queries: the variable holding a function, the global table, refining a type
// by a re-declared class, and the table ids a type names.
#include <gtest/gtest.h>

#include "engine/analysis/argument_shapes.hpp"
#include "engine/analysis/class_queries.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/table_fixtures.hpp"

namespace orvane::engine::analysis {
namespace {

using core::ValueType;
using testing::ContextBuilder;
using testing::table_of;
using testing::TestStoreBuilder;

TEST(ClassQueries, FunctionSymbolNameFileBeforeStore) {
  TestStoreBuilder sb;
  const FunctionIndex stub = sb.function();
  // The store already has a holder for stub. The file's SharedToo resolves to the same function
  // below, and the file's name is the one expected.
  sb.global("StubHolder", {ValueType::function(stub)});
  ContextBuilder b(sb.build());
  const FunctionIndex own = b.function();
  const SymbolIndex holder = b.local("holder", b.root());
  b.resolve(holder, 0, ValueType::function(own));
  const SymbolIndex global = b.global("SharedToo");
  b.resolve(global, 0, ValueType::function(stub));
  EXPECT_EQ(function_symbol_name(b.ctx(), own), "holder");
  EXPECT_EQ(function_symbol_name(b.ctx(), stub), "SharedToo");
  // No symbol holds id 77 and no such function was added. The lookup answers nullopt instead of
  // stopping on the unknown id.
  EXPECT_EQ(function_symbol_name(b.ctx(), FunctionIndex(77)), std::nullopt);
}

TEST(ClassQueries, GlobalTableByIdOrName) {
  ContextBuilder b;
  // An assertion rather than an expectation, because the next line dereferences the optional.
  ASSERT_TRUE(b.ctx().global_table);
  EXPECT_TRUE(is_global_table(b.ctx(), *b.ctx().global_table));
  // A second table, with another id, passes on its class name alone. The comparison is
  // case-sensitive, so "_g" fails.
  EXPECT_TRUE(is_global_table(b.ctx(), b.table(table_of({"_G"}))));
  EXPECT_FALSE(is_global_table(b.ctx(), b.table(table_of({"_g"}))));
}

TEST(ClassQueries, RefiningByAReDeclaredClass) {
  ContextBuilder b;
  const TableIndex stub = b.table(table_of({"Frame"}));
  // Re-declaring is modelled as a table with the same class name as its parent. Derived also has a
  // parent, but under another name, so same_name_parent_type gives nullopt for it.
  const TableIndex redeclared = b.table(table_of({"Frame", {}, {stub}}));
  const TableIndex base = b.table(table_of({"Base"}));
  const TableIndex derived = b.table(table_of({"Derived", {}, {base}}));
  const TableIndex extra = b.table(table_of({"Extra"}));
  auto t = [](TableIndex id) { return ValueType::table(id); };
  EXPECT_EQ(same_name_parent_type(b.ctx(), t(redeclared)), t(stub));
  EXPECT_EQ(same_name_parent_type(b.ctx(), t(derived)), std::nullopt);
  EXPECT_TRUE(parent_is_same_class(b.ctx(), stub, t(redeclared)));

  // A refined value of nullopt means the class adds nothing to the type, which differs from a
  // refinement that equals the input type.
  struct Case {
    const char* what;
    ValueType type;
    ValueType cls;
    std::optional<ValueType> refined;
  };
  // In an intersection, the stub is swapped for the re-declared class in place: {extra, stub}
  // becomes {extra, redeclared}. The plain stub is not swapped and gives nullopt. Likewise base
  // against itself gives nullopt, while an intersection that already names the class comes back
  // unchanged.
  const std::vector<Case> cases = {
      {"intersection naming the stub parent", ValueType::intersection({t(extra), t(stub)}), t(redeclared),
       ValueType::intersection({t(extra), t(redeclared)})},
      {"intersection naming the class", ValueType::intersection({t(redeclared), t(extra)}), t(redeclared),
       ValueType::intersection({t(redeclared), t(extra)})},
      {"plain type against a re-declared class", t(stub), t(redeclared), std::nullopt},
      {"subclass", t(derived), t(base), t(derived)},
      {"the class itself", t(base), t(base), std::nullopt},
      {"intersection with a subclass", ValueType::intersection({t(extra), t(derived)}), t(base),
       ValueType::intersection({t(extra), t(derived)})},
      {"not a class type", t(derived), ValueType::string(), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(refine_type_by_class(b.ctx(), c.type, c.cls), c.refined) << c.what;

  // Nil has no refinement of its own and does not break agreement: derived, nil, derived still
  // gives derived. With nil alone there is nothing to agree on, so the last check expects nullopt.
  const std::vector<ValueType> agree = {t(derived), ValueType::nil(), t(derived)};
  EXPECT_EQ(common_class_refinement(b.ctx(), agree, t(base)), t(derived));
  // Both members are subclasses of base and would refine it singly, but to different classes, so
  // no common answer exists.
  const std::vector<ValueType> differ = {t(derived), t(b.table(table_of({"Other", {}, {base}})))};
  EXPECT_EQ(common_class_refinement(b.ctx(), differ, t(base)), std::nullopt);
  EXPECT_EQ(common_class_refinement(b.ctx(), std::vector<ValueType>{ValueType::nil()}, t(base)), std::nullopt);
}

TEST(ClassQueries, TableIdsOfTypes) {
  ContextBuilder b;
  TableInfo map;
  map.is_map_type = true;
  const TableIndex a = b.table();
  const TableIndex m = b.table(map);
  auto t = [](TableIndex id) { return ValueType::table(id); };
  // Built unchecked so that the repeated member stays in the union. The ids come back as {a, a}:
  // nil is dropped and duplicates are kept, so a caller that needs distinct ids must remove them
  // itself.
  const ValueType repeated = ValueType::union_unchecked({t(a), ValueType::nil(), t(a)});
  EXPECT_EQ(table_ids_of_type(repeated), (std::vector<TableIndex>{a, a}));
  EXPECT_EQ(table_ids_of_type(t(m)), std::vector<TableIndex>{m});
  // A table type without an id gives an empty list.
  EXPECT_EQ(table_ids_of_type(ValueType::table()), std::vector<TableIndex>{});
  // Intersections: only the argument rule looks into them, preferring map tables.
  const ValueType meet = ValueType::intersection({t(a), t(m)});
  EXPECT_EQ(table_ids_of_type(meet), std::vector<TableIndex>{});
  // One map member is enough to leave the others out: {a, m} gives just m. The last check has no
  // map table, and there both ids come back in member order.
  EXPECT_EQ(arg_table_ids_of_type(b.ctx(), meet), std::vector<TableIndex>{m});
  const TableIndex c = b.table();
  EXPECT_EQ(arg_table_ids_of_type(b.ctx(), ValueType::intersection({t(a), t(c)})), (std::vector<TableIndex>{a, c}));
}

}  // namespace
}  // namespace orvane::engine::analysis
