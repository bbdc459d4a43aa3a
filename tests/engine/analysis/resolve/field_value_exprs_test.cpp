// The value expressions of an undeclared field: the plain list, cross-file and map-table
// substitutes, shared table constants and deferred shared values, and the expansion
// of `or` and same-as values.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/field_value_parts.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using resolve::FieldValueExprs;
using resolve::field_value_exprs;
using Ids = std::vector<ExprId>;

// Operands are passed as ids and must exist already, so nested operators are built from the inside
// out.
ExprId binary(ContextBuilder& b, OperatorCode op, ExprId lhs, ExprId rhs) {
  return b.expr(Expr::Binary{op, lhs, rhs});
}

// The list is compared with its order, as the place of a substitute before the file values is part
// of the answer. Failures are reported from inside this helper, so the looped tests name their
// case with a trace.
void expect_answer(const FieldValueExprs& got, const Ids& exprs, bool incomplete) {
  EXPECT_EQ(got.exprs, exprs);
  EXPECT_EQ(got.incomplete, incomplete);
}

TEST(FieldValueExprs, PlainListForALocalDefinitionWithoutSubstitute) {
  struct Case {
    const char* name;
    bool with_further;
    bool def_is_nil;
    bool exclude_rhs;
    // The cases cannot hold ids, which exist only after the builder has run, so they give an index
    // into the `expected` array built in the loop.
    int expected;  // 0: [def], 1: [def, f], 2: [f], 3: [lhs]
    bool incomplete;
  };
  const Case cases[] = {
      {"definition alone", false, false, false, 0, false},
      {"definition then further values", true, false, false, 1, false},
      {"nil definition gives way to further values", true, true, false, 2, true},
      {"nil definition without further values stays", false, true, false, 0, false},
      {"an excluded alternative leaves the other plain one", false, false, true, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContextBuilder b;
    const ExprId lhs = b.constant(ValueType::string());
    const ExprId rhs = b.constant(ValueType::table());
    // The definition is `string or table`. It is listed whole in the first row, and opened only
    // when one side is excluded, which leaves [lhs].
    const ExprId def = binary(b, OperatorCode::Or, lhs, rhs);
    const ExprId f = b.constant(ValueType::number());
    if (c.exclude_rhs) b.ctx().resolve_state.excluded_value_exprs.insert(rhs);
    Ids further;
    if (c.with_further) further.push_back(f);
    const Ids expected[] = {{def}, {def, f}, {f}, {lhs}};
    // The nil flag is passed on its own while the definition stays an `or` of two non-nil
    // constants, so the nil rows test the flag and not the type of the expression.
    expect_answer(field_value_exprs(b.ctx(), def, further, c.def_is_nil), expected[c.expected], c.incomplete);
  }
}

TEST(FieldValueExprs, CrossFileSubstitutes) {
  // A constant substitute leads, followed by the expanded file values; it has no
  // recorded type, so the list is open.
  {
    ContextBuilder b;
    const ExprId def = b.constant(ValueType::number());
    const ExprId substitute = b.constant(ValueType::string());
    b.ctx().resolve_state.field_value_substitutes[def] = substitute;
    expect_answer(field_value_exprs(b.ctx(), def, {}, false), {substitute, def}, true);
  }
  // No substitute and every value nil: the substitution path gives way to the plain list.
  {
    ContextBuilder b;
    const ExprId def = b.constant(ValueType::nil());
    const ExprId f = b.constant(ValueType::nil());
    // An entry without a value still puts the definition on the substitution path; it only says
    // that no substitute expression was found.
    b.ctx().resolve_state.field_value_substitutes[def] = std::nullopt;
    const Ids further{f};
    expect_answer(field_value_exprs(b.ctx(), def, further, false), {def, f}, false);
  }
  // A shared definition whose list holds only nil answers itself.
  {
    TestStoreBuilder store;
    const ExprId def = store.expr(Expr::Constant{ValueType::nil()});
    ContextBuilder b(store.build());
    // The definition comes from the store, so its id is a shared one, unlike the local definitions
    // in the blocks above.
    b.ctx().resolve_state.field_value_substitutes[def] = std::nullopt;
    expect_answer(field_value_exprs(b.ctx(), def, {}, false), {def}, false);
  }
}

TEST(FieldValueExprs, MapTableSubstituteStandsAloneForMixedOrEmptyValues) {
  struct Case {
    const char* name;
    bool already_mixed;
    ValueType def_type;
    bool alone;
  };
  const Case cases[] = {
      {"definition known to hold mixed elements", true, ValueType::number(), true},
      {"definition typed as an empty table", false, ValueType::table(), true},
      {"definition of a definite type", false, ValueType::number(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContextBuilder b;
    const ExprId def = b.constant(c.def_type);
    // Only the id of this expression is compared. It differs from `def`, so the result shows which
    // of the two was chosen.
    const ExprId table = b.constant(ValueType::string());
    auto& state = b.ctx().resolve_state;
    state.field_value_substitutes[def] = std::nullopt;
    state.field_value_table_substitutes[def] = table;
    if (c.already_mixed) state.mixed_element_fields.insert(def);
    const FieldValueExprs got = field_value_exprs(b.ctx(), def, {}, false);
    if (c.alone) {
      expect_answer(got, {table}, false);
    } else {
      // A number is neither mixed nor an empty table, so the map-table substitute is left out and
      // the definition is listed, with the list marked open.
      expect_answer(got, {def}, true);
    }
    // Only a mixed table check adds to the set; nothing here removes from it.
    EXPECT_EQ(state.mixed_element_fields.contains(def), c.already_mixed);
  }
}

TEST(FieldValueExprs, SharedTableConstantKeepsItselfUnlessAFileValueInforms) {
  struct Case {
    const char* name;
    // One informative type is enough to change the outcome: nil by itself would leave the shared
    // constant in place, but nil followed by a string does not.
    std::vector<ValueType> further_types;
    bool file_values;
  };
  const Case cases[] = {
      {"nil, any and an empty table say nothing", {ValueType::nil(), ValueType::any(), ValueType::table()}, false},
      {"a string value informs", {ValueType::nil(), ValueType::string()}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestStoreBuilder store;
    TableInfo info;
    // The key type makes the shared table say something about the field, so keeping it is better
    // than falling back on values that say nothing.
    info.key_type = ValueType::string();
    const TableIndex shared = store.table(info);
    const ExprId def = store.expr(Expr::Constant{ValueType::table(shared)});
    ContextBuilder b(store.build());
    Ids further;
    for (const ValueType& t : c.further_types) further.push_back(b.constant(t));
    if (c.file_values) {
      // The shared constant drops out once a file value informs. The file values are then all
      // listed, the nil among them, and the list is open.
      expect_answer(field_value_exprs(b.ctx(), def, further, false), further, true);
    } else {
      expect_answer(field_value_exprs(b.ctx(), def, further, false), {def}, false);
    }
  }
}

TEST(FieldValueExprs, DeferredSharedFunctionAnswersItsSubstituteWhenFileValuesAreFunctions) {
  struct Case {
    const char* name;
    bool recorded_substitute;
    bool further_is_function;
  };
  const Case cases[] = {
      {"function values, a recorded substitute", true, true},
      {"function values, no substitute", false, true},
      {"a string value is collected", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestStoreBuilder store;
    const FunctionIndex shared_fn = store.function();
    const ExprId def = store.expr(Expr::Constant{ValueType::function(shared_fn)});
    // The mark is set on the store before it is built, and it is keyed by the definition's
    // expression, not by the function it holds.
    store.fields().deferred_value_exprs.write().insert(def);
    ContextBuilder b(store.build());
    const FunctionIndex local_fn = b.function();
    const ExprId f = b.constant(c.further_is_function ? ValueType::function(local_fn) : ValueType::string());
    // The substitute holds the same shared function as the definition but is an expression of its
    // own, so the ids tell which one was answered.
    const ExprId substitute = b.constant(ValueType::function(shared_fn));
    if (c.recorded_substitute) b.ctx().resolve_state.shared_value_substitutes[def] = substitute;
    const Ids further{f};
    const FieldValueExprs got = field_value_exprs(b.ctx(), def, further, false);
    if (!c.further_is_function) {
      // A string among the file values means the function cannot stand for the field alone. The
      // substitute leads, the file value follows, and the list is open.
      expect_answer(got, {substitute, f}, true);
    } else {
      // Function values of the file are not listed beside the shared one. Without a recorded
      // substitute the definition answers for itself, and the list is closed either way.
      expect_answer(got, {c.recorded_substitute ? substitute : def}, false);
    }
  }
}

TEST(ExpandValueExpr, AndOrValuesExpandToTheirTypedParts) {
  struct Case {
    const char* name;
    std::optional<ValueType> whole_type;
    bool exclude_c;
    // The left operand `a` appears in none of the results: for `a and b or c` the listed parts are
    // b and c.
    int expected;  // 0: [b, c], 1: [whole], 2: [b]
  };
  const Case cases[] = {
      {"untyped whole", std::nullopt, false, 0},
      {"whole typed any", ValueType::any(), false, 0},
      {"definite whole stands for itself", ValueType::string(), false, 1},
      {"an excluded part opens the whole", ValueType::string(), true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContextBuilder b;
    const ExprId a = b.constant(ValueType::boolean());
    const ExprId bb = b.constant(ValueType::string());
    const ExprId cc = b.constant(ValueType::number());
    // `a and b or c`, the left side seen through a same-as link.
    const ExprId left = b.expr(Expr::SameAs{binary(b, OperatorCode::And, a, bb)});
    const ExprId whole = binary(b, OperatorCode::Or, left, cc);
    // The whole keeps its recorded string type in this case, yet the exclusion still opens it.
    // Returning it whole would bring the excluded part back in.
    if (c.exclude_c) b.ctx().resolve_state.excluded_value_exprs.insert(cc);
    resolve::ValuePairs pairs;
    pairs.add(whole, c.whole_type);
    // Both parts need a recorded type here, since an expression without one is not sure to be
    // listed, as the same-as loop test below shows.
    pairs.add(bb, ValueType::string());
    pairs.add(cc, ValueType::number());
    pairs.add(whole, ValueType::string());  // a later pair never changes the recorded type
    Ids out;
    resolve::expand_value_expr(b.ctx(), whole, pairs, out);
    const Ids expected[] = {{bb, cc}, {whole}, {bb}};
    EXPECT_EQ(out, expected[c.expected]);
  }
}

TEST(ValueAlternatives, SameAsLoopEnds) {
  ContextBuilder b;
  const ExprId x = b.constant(ValueType::string());
  // The id of the link is known only after it is made, so it first points at `x` and is then
  // rewritten to point at itself.
  const ExprId loop = b.expr(Expr::SameAs{x});
  // Rewritten in place to point at itself.
  b.ctx().expr_mut(loop) = Expr(Expr::SameAs{loop});
  Ids out;
  resolve::value_alternatives(b.ctx(), loop, out);
  // The two functions end the loop differently: this one answers the link itself as its only
  // alternative, while the expansion below lists nothing, having no recorded type for it.
  EXPECT_EQ(out, (Ids{loop}));
  resolve::ValuePairs pairs;
  Ids expanded;
  resolve::expand_value_expr(b.ctx(), loop, pairs, expanded);
  EXPECT_TRUE(expanded.empty());
}

TEST(MemberValueExprs, DropsOnlyValuesRecordedAsEmptyTables) {
  ContextBuilder b;
  const ExprId empty = b.constant(ValueType::table());
  const ExprId typed = b.constant(ValueType::string());
  const ExprId untyped = b.constant(ValueType::string());
  // This constant is an empty table just like `empty`, but no pair records it, so it is kept. The
  // filter goes by the recorded types and not by the expressions.
  const ExprId unrecorded = b.constant(ValueType::table());
  resolve::ValuePairs pairs;
  pairs.add(empty, ValueType::table());
  pairs.add(typed, ValueType::string());
  pairs.add(untyped, std::nullopt);
  const Ids candidates{empty, typed, untyped, unrecorded};
  EXPECT_EQ(resolve::member_value_exprs_without_empty_tables(b.ctx(), candidates, pairs),
            (Ids{typed, untyped, unrecorded}));
}

TEST(TypeIsUninformative, Table) {
  ContextBuilder b;
  // The table has an id but neither fields nor a key type, so the check must look it up in the
  // context to tell it from the keyed one.
  const TableIndex bare = b.table();
  TableInfo keyed;
  keyed.key_type = ValueType::string();
  const TableIndex typed = b.table(keyed);
  struct Case {
    const char* name;
    ValueType type;
    bool uninformative;
  };
  const Case cases[] = {
      {"any", ValueType::any(), true},
      {"nil", ValueType::nil(), true},
      {"table without id", ValueType::table(), true},
      {"bare table", ValueType::table(bare), true},
      {"keyed table", ValueType::table(typed), false},
      {"union of nil and a bare table", ValueType::union_pair(ValueType::nil(), ValueType::table(bare)), true},
      {"union with a string", ValueType::union_pair(ValueType::nil(), ValueType::string()), false},
      {"empty union", ValueType::union_of({}), true},
      {"string", ValueType::string(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A union is uninformative when none of its members informs. Nil with a string therefore
    // informs, and the empty union, having no member that could, does not.
    EXPECT_EQ(resolve::type_is_uninformative(b.ctx(), c.type), c.uninformative);
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
