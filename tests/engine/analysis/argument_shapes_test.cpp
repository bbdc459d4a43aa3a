// Argument shapes: element types, call signatures, key/value pairs of shapes,
// distinct types and the pairwise union fold.
#include <gtest/gtest.h>

#include "engine/analysis/argument_shapes.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/fake_services.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/table_fixtures.hpp"
#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis {
namespace {

using core::TableShape;
using core::ValueType;
using testing::ContextBuilder;
using testing::FakeServices;
using testing::table_of;

// Member order matters here: b is declared before fake, so it is already constructed when the
// constructor passes b.ctx() to the service installer.
class ArgumentShapes : public ::testing::Test {
 protected:
  ArgumentShapes() : fake(testing::install_fake_services(b.ctx())) {}
  // Gives a test an expression whose resolved type is whatever it passes in, so no source text has
  // to be parsed.
  ExprId typed(ValueType type) { return testing::expr_of_type(b, fake->resolved, std::move(type)); }
  ContextBuilder b;
  std::shared_ptr<FakeServices> fake;
};

TEST_F(ArgumentShapes, FoldAndDistinctTypes) {
  // An empty input gives no type, and a single one comes back unchanged, so the literal x is not
  // widened to string. Repeated members collapse into one.
  EXPECT_EQ(fold_union({}), std::nullopt);
  EXPECT_EQ(fold_union({ValueType::string_literal("x")}), ValueType::string_literal("x"));
  EXPECT_EQ(fold_union({ValueType::number(), ValueType::string(), ValueType::number()}),
            ValueType::union_of({ValueType::number(), ValueType::string()}));
  // The second number and the nil constant are there to be dropped; the remaining types keep the
  // order of first appearance.
  const std::vector<ExprId> exprs = {typed(ValueType::number()), typed(ValueType::string()),
                                     typed(ValueType::number()), b.constant(ValueType::nil())};
  EXPECT_EQ(resolve_distinct_expr_types(b.ctx(), exprs), (std::vector<ValueType>{ValueType::number(), ValueType::string()}));
  // With every pair declared compatible, just the first type survives. Distinctness is therefore
  // decided by this service and not by plain equality.
  fake->structurally_compatible = [](const ValueType&, const ValueType&) { return true; };
  EXPECT_EQ(resolve_distinct_expr_types(b.ctx(), exprs), std::vector<ValueType>{ValueType::number()});
}

TEST_F(ArgumentShapes, ElementTypes) {
  TableInfo items;
  // Number appears twice so that the expected union of two members also proves that repeats are
  // removed.
  items.items = {typed(ValueType::number()), typed(ValueType::string()), typed(ValueType::number())};
  const auto [list, list_ctor] = b.table_expr(items);
  TableInfo same;
  same.items = {typed(ValueType::number()), typed(ValueType::number())};
  TableInfo array;
  array.value_type = ValueType::string();
  TableInfo map = array;
  map.is_map_type = true;
  // Two tables with equal content but separate indices, so their union keeps two members that must
  // both resolve to string before folding into one.
  const ValueType array_a = ValueType::table(b.table(array));
  const ValueType array_b = ValueType::table(b.table(array));
  const ValueType map_t = ValueType::table(b.table(map));
  const ValueType keyed_shape = ValueType::table_shape(TableShape::with_value_type({}, ValueType::string(), ValueType::boolean()));
  const ValueType list_shape = ValueType::table_shape(TableShape::with_value_type({}, std::nullopt, ValueType::number()));
  // This table has no items and no value type; its element type can come only from the field chain
  // entry set on the fake.
  const TableIndex chained = b.table();
  fake->field_chains[chained] = {ValueType::thread()};
  struct Case {
    const char* what;
    ExprId expr;
    std::optional<ValueType> element;
  };
  // The keyed shape appears twice on purpose. As a union member it is skipped, so only the list
  // shape's number remains, but as the whole type it yields its value type, boolean.
  const std::vector<Case> cases = {
      {"two distinct item types", list_ctor, ValueType::union_of({ValueType::number(), ValueType::string()})},
      {"one item type", b.table_expr(same).second, ValueType::number()},
      {"value type of the table", b.table_expr(array).second, ValueType::string()},
      {"union of two arrays", typed(ValueType::union_of({array_a, array_b})), ValueType::string()},
      {"map member contributes nothing", typed(ValueType::union_of({map_t, ValueType::nil()})), std::nullopt},
      {"keyed shape member contributes nothing", typed(ValueType::union_of({keyed_shape, list_shape})),
       ValueType::number()},
      {"keyed shape as the whole type", typed(keyed_shape), ValueType::boolean()},
      {"bracketed entries of the table", typed(ValueType::table(chained)), ValueType::thread()},
      {"no type", typed(ValueType::number()), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(element_type_of_expr(b.ctx(), c.expr), c.element) << c.what;
  // Values that functions store into the argument make its elements unknown here.
  const ExprId call = b.expr(Expr::Call{});
  // An iteration call on its own must not change the result, which the next check confirms. Only
  // when stored values are also registered for that call does the element type become unknown.
  fake->iteration_calls[list_ctor] = IterationCall{call, 0};
  EXPECT_EQ(element_type_of_expr(b.ctx(), list_ctor), ValueType::union_of({ValueType::number(), ValueType::string()}));
  fake->stored_values[call] = {list_ctor};
  EXPECT_EQ(element_type_of_expr(b.ctx(), list_ctor), std::nullopt);
}

TEST_F(ArgumentShapes, CallSignatures) {
  Function f;
  f.scope = b.scope(b.root());
  f.return_annotations = {ValueType::any()};
  // The first annotation is an empty placeholder that the fake cannot lower, so it is reported as
  // any. The second lowers to number, which gives the parameter list any, number.
  f.param_annotations = {annotations::AnnotationType{}, annotations::AnnotationType::simple("number")};
  const FunctionIndex id = b.function(f);
  // The return slot is declared without a type at first, so the first check sees the annotated any
  // unchanged.
  const auto [slot, version] = declare_symbol(b.ctx(), SymbolName::function_ret(id, 0), f.scope, {});
  fake->lower = [](const annotations::AnnotationType& a) -> std::optional<ValueType> {
    if (a.is_simple("number")) return ValueType::number();
    return std::nullopt;
  };
  const ExprId callee = typed(ValueType::function(id));
  // An any-typed first return takes the return slot's first type once it has one.
  EXPECT_EQ(callable_signature_of_expr(b.ctx(), callee),
            (CallSignature{std::vector<ValueType>{ValueType::any(), ValueType::number()}, ValueType::any()}));
  // Resolving this version to string switches the reported return from any to string, although the
  // annotation is untouched.
  b.resolve(slot, version, ValueType::string());
  EXPECT_EQ(callable_signature_of_expr(b.ctx(), callee).returns, ValueType::string());
  // A type-variable return is never reported as such.
  b.ctx().function_mut(id).return_annotations = {ValueType::type_variable("T")};
  EXPECT_EQ(callable_signature_of_expr(b.ctx(), callee).returns, ValueType::string());
  // A concrete annotation takes precedence: boolean is reported even though the slot still holds
  // string.
  b.ctx().function_mut(id).return_annotations = {ValueType::boolean()};
  EXPECT_EQ(callable_signature_of_expr(b.ctx(), callee).returns, ValueType::boolean());
  // Only placeholders: no parameter list.
  b.ctx().function_mut(id).param_annotations = {annotations::AnnotationType{}};
  EXPECT_EQ(callable_signature_of_expr(b.ctx(), callee).params, std::nullopt);

  // Calling this table is reported as returning the table itself, with no parameter list. The
  // default table after it, and a function type without an index, both give an empty signature.
  const ValueType cls = ValueType::table(b.table(table_of({"Cls"})));
  EXPECT_EQ(callable_signature_of_expr(b.ctx(), typed(cls)), (CallSignature{std::nullopt, cls}));
  EXPECT_EQ(callable_signature_of_expr(b.ctx(), typed(ValueType::table(b.table()))), CallSignature{});
  EXPECT_EQ(callable_signature_of_expr(b.ctx(), typed(ValueType::function())), CallSignature{});
  // Reads the slot directly, confirming where string came from in the checks above.
  EXPECT_EQ(symbol_first_version_type(b.ctx(), slot), ValueType::string());
}

TEST_F(ArgumentShapes, KeyValuePairsOfShapes) {
  const ValueType values_only = ValueType::table_shape(TableShape::with_value_type({}, std::nullopt, ValueType::string()));
  const ValueType keyed = ValueType::table_shape(TableShape::with_value_type({}, ValueType::string(), ValueType::number()));
  const ValueType named = ValueType::table_shape(TableShape::create({{"a", ValueType::number()}, {"b", ValueType::boolean()}}, {}));
  const ValueType mixed =
      ValueType::table_shape(TableShape::with_value_type({{"x", ValueType::thread()}}, std::nullopt, ValueType::string()));
  using P = std::vector<KeyValuePair>;
  // A shape with a value type but no key type counts as a list, so its key is number.
  EXPECT_EQ(shape_key_value_pairs(values_only), (P{{ValueType::number(), ValueType::string()}}));
  // Named fields share a single pair: the key is string, and the value is the union of the field
  // types.
  EXPECT_EQ(shape_key_value_pairs(named),
            (P{{ValueType::string(), ValueType::union_of({ValueType::number(), ValueType::boolean()})}}));
  // The result equals the keyed member's pair; the list member's number and string pair does not
  // show up.
  EXPECT_EQ(shape_key_value_pairs(ValueType::intersection({values_only, keyed})),
            (P{{ValueType::string(), ValueType::number()}}));
  // Both sources merge into one pair. The list part gives number to string and field x gives
  // string to thread, so keys become number or string and values string or thread.
  EXPECT_EQ(shape_key_value_pairs(mixed),
            (P{{ValueType::union_of({ValueType::number(), ValueType::string()}),
                ValueType::union_of({ValueType::string(), ValueType::thread()})}}));
  // The nil member adds no pair of its own, and a type that is not a shape gives an empty list.
  EXPECT_EQ(shape_key_value_pairs(ValueType::union_of({named, ValueType::nil()})).size(), 1u);
  EXPECT_EQ(shape_key_value_pairs(ValueType::number()), P{});
}

}  // namespace
}  // namespace orvane::engine::analysis
