// Small type operations: named tables, shape keys, table id substitution,
// element writes, and the string literals of key types.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/type_builders.hpp"
#include "engine/analysis/resolve/key_string_literals.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/small_type_operations.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "type_text.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

using namespace core::test;
using core::ValueType;
using testing::type_text;
using Strings = std::vector<std::string>;

TEST(KeyStringLiterals, ByKeyType) {
  struct Case {
    ValueType key;
    Strings expected;
  };
  // Literals are gathered through nested CI and U in member order, and a Num() member is passed
  // over. A plain Str() member empties the whole list, but CI(Str()) beside "a" still leaves "a".
  // Sec and Alias are not opened, so a literal inside them yields nothing.
  const std::vector<Case> cases = {
      {Lit("a"), {"a"}},
      {CI(CI(Lit("a"))), {"a"}},
      {U({Lit("a"), Lit("b")}), {"a", "b"}},
      {U({Lit("a"), CI(U({Lit("b"), Lit("c")})), Num()}), {"a", "b", "c"}},
      {U({Lit("a"), Str()}), {}},  // the key may be any string
      {U({CI(Str()), Lit("a")}), {"a"}},
      {Str(), {}},
      {Num(), {}},
      {Sec(Lit("a")), {}},
      {Alias("K", Lit("a")), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(key_string_literals(c.key), c.expected) << D(c.key);
}

TEST(SmallTypeOperations, NamedTableOfType) {
  testing::ContextBuilder b;
  TableInfo frame;
  frame.name = "Frame";
  const TableIndex frame_id = b.table(frame);
  const TableIndex unnamed = b.table();
  const ValueType f = Tbl(frame_id.value());

  // The unnamed table comes first in the union and must be passed over rather than end the search,
  // so the answer is the Frame table with its name.
  const auto named = named_table_of_type(b.ctx(), Join({Tbl(unnamed.value()), f, Nil()}));
  ASSERT_TRUE(named.has_value());
  EXPECT_EQ(named->first, frame_id);
  EXPECT_EQ(named->second, "Frame");
  EXPECT_EQ(named_table_of_type(b.ctx(), Tbl(unnamed.value())), std::nullopt);
  EXPECT_EQ(named_table_of_type(b.ctx(), Tbl()), std::nullopt);
  EXPECT_EQ(named_table_of_type(b.ctx(), Sec(f)), std::nullopt);
  EXPECT_EQ(named_table_of_type(b.ctx(), I({f})), std::nullopt);
}

TEST(SmallTypeOperations, SubstituteTableId) {
  const TableIndex from(3);
  const TableIndex to(7);
  EXPECT_EQ(D(substitute_table_id(Tbl(3), from, to)), D(Tbl(7)));
  EXPECT_EQ(D(substitute_table_id(Tbl(4), from, to)), D(Tbl(4)));
  EXPECT_EQ(D(substitute_table_id(U({Num(), Tbl(3), Nil()}), from, to)), D(U({Num(), Tbl(7), Nil()})));
  EXPECT_EQ(D(substitute_table_id(I({Tbl(3), Tbl(5)}), from, to)), D(I({Tbl(7), Tbl(5)})));
  EXPECT_EQ(D(substitute_table_id(Sec(Tbl(3)), from, to)), D(Sec(Tbl(3))));  // wrappers stay closed
  // The replaced id may already be a member: the union stays free of repeats.
  EXPECT_EQ(D(substitute_table_id(U({Tbl(3), Tbl(7)}), from, to)), D(Tbl(7)));
}

// Reports one stored value for a single chosen table and an empty list for any other. The test
// depends only on whether the list is empty, not on which expression it names.
class StoredValues final : public ResolveHooks {
 public:
  explicit StoredValues(TableIndex table) : table_(table) {}
  std::vector<ExprId> table_stored_values(AnalysisContext&, TableIndex table) const override {
    return table == table_ ? std::vector<ExprId>{ExprId(0)} : std::vector<ExprId>{};
  }

 private:
  TableIndex table_;
};

TEST(SmallTypeOperations, TableHasElementWrites) {
  testing::ContextBuilder b;
  const TableIndex appended = b.table();
  const TableIndex stored = b.table();
  const TableIndex neither = b.table();
  b.ctx().resolve_state.table_bracket_writes[appended].push_back({b.constant(Num()), b.constant(Str())});
  EXPECT_TRUE(table_has_element_writes(b.ctx(), appended));
  EXPECT_FALSE(table_has_element_writes(b.ctx(), stored));  // the default hooks know of no stored values
  // Swapping the hooks is the only change between the two checks of this table, so the answer
  // turning from false to true shows that hooks are asked as well as the recorded bracket writes.
  // The check of the third table comes after the swap to cover hooks that return an empty list.
  b.ctx().resolve_state.hooks = std::make_shared<StoredValues>(stored);
  EXPECT_TRUE(table_has_element_writes(b.ctx(), stored));
  EXPECT_FALSE(table_has_element_writes(b.ctx(), neither));
}

TEST(SmallTypeOperations, ShapeDynamicKeyType) {
  testing::ContextBuilder b;
  const core::TableShape shape = core::TableShape::create({{"a", Num()}, {"b", Str()}, {"t", TV("T")}}, {});
  const core::TableShape generic_only = core::TableShape::create({{"t", TV("T")}}, {});
  // The fallback when the key names no known field: the types of "a" and "b" plus nil, as the key
  // may miss. The type variable of "t" is left out, which is why a shape holding only "t" has no
  // answer at all.
  const ValueType all = Join({Num(), Str(), Nil()});
  struct Case {
    const core::TableShape* shape;
    std::optional<ValueType> key;
    std::optional<ValueType> expected;
  };
  // A key whose literals all name fields gets just those field types, without nil: "b" or "a"
  // gives string or number. The unknown name "zz" falls back to the full union, the same as a
  // plain string key.
  const std::vector<Case> cases = {
      {&shape, Lit("a"), Num()},
      {&shape, U({Lit("b"), Lit("a")}), Join({Str(), Num()})},
      {&shape, Lit("t"), TV("T")},  // a named field keeps its type variable
      {&shape, Str(), all},
      {&shape, Lit("zz"), all},
      {&shape, std::nullopt, all},  // an untyped key names no field
      {&generic_only, Str(), std::nullopt},
  };
  for (const Case& c : cases) {
    const ExprId key = c.key ? b.constant(*c.key) : b.expr(Expr::Unknown{});
    EXPECT_EQ(type_text(shape_dynamic_key_type(b.ctx(), *c.shape, key)), type_text(c.expected)) << type_text(c.key);
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve
