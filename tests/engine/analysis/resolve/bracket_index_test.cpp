// Bracket reads: receiver kinds, literal and typed keys on tables before and after
// the late phase, unions and intersections of receivers, and table shapes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/type_builders.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "fake_resolve_hooks.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using namespace core::test;
using core::ValueType;
using Type = std::optional<ValueType>;

// Tests what a bracket read `t[k]` gives for many receivers and keys. Most cases build a table or
// shape in a context with fake hooks, wrap receiver and key as typed or untyped expressions, and
// resolve the index expression. Others ask for a shape's index type directly. For tables that are
// written to, the answer also depends on resolver state such as recorded writes and the late-phase
// flag, which has to be set before the read. Results are compared as debug text, so a read without
// a type can be expected like any other.
std::string text(const Type& t) { return core::to_debug_string(t); }

// The constructor installs the same hooks object that the member points to, so a test can still
// change `hooks->args` afterwards and the resolver sees it.
struct Env {
  ContextBuilder b;
  std::shared_ptr<FakeResolveHooks> hooks = std::make_shared<FakeResolveHooks>();
  Env() { b.ctx().resolve_state.hooks = hooks; }

  // A field whose value is the given type (none: a value not typed yet).
  FieldInfo field(Type value, Type declared = std::nullopt) {
    FieldInfo f;
    // A value without a type is a reference to a local that is never assigned, so the field exists
    // and has a value expression, but resolving that expression gives nothing.
    f.value_expr = value ? b.constant(*value) : b.ref(b.local("pending", b.root()), 0);
    f.ty = std::move(declared);
    return f;
  }
  // An expression of the given type; none gives an untyped one.
  ExprId typed(Type type) { return type ? b.constant(*type) : b.ref(b.local("untyped", b.root()), 0); }
  // The key's type and its literal text are separate inputs. A key of type "a"|"c" is passed with
  // no literal, since no single name can be given for it.
  Type read(Type receiver, Type key, std::optional<std::string> literal = std::nullopt) {
    const ExprId index = b.expr(Expr::BracketIndex{typed(std::move(receiver)), typed(std::move(key)), std::move(literal)});
    return resolve::resolve_expr(b.ctx(), index);
  }
};

TEST(BracketIndex, ReceiverKinds) {
  Env e;
  TableInfo info;
  info.fields.insert_or_assign("a", e.field(Num()));
  const ValueType t = Tbl(e.b.table(std::move(info)).value());
  struct Case {
    const char* name;
    Type receiver;
    Type want;
  };
  // Wrappers are opened down to the table, even when nested as in an alias around a
  // case-insensitive table, and the result is the plain field type: the secret table gives number,
  // not a secret number. A table type without an id has no fields to look up and gives any, while
  // a number can't be indexed and gives nothing.
  const std::vector<Case> cases = {
      {"untyped", std::nullopt, std::nullopt},
      {"any", Any(), Any()},
      {"table without id", Tbl(), Any()},
      {"number", Num(), std::nullopt},
      {"secret table", Sec(t), Num()},
      {"alias of a case-insensitive table", Alias("X", CI(t)), Num()},
  };
  for (const Case& c : cases) EXPECT_EQ(text(e.read(c.receiver, Str(), "a")), text(c.want)) << c.name;
}

TEST(BracketIndex, TableKeys) {
  struct Case {
    const char* name;
    // A function rather than a ready table, because the field expressions have to be created in
    // the same Env that later resolves the read, and each case gets a new one.
    std::function<void(TableInfo&, Env&)> table;
    Type key;
    std::optional<std::string> literal;
    Type want;
    std::vector<ValueType> self_args{};
  };
  // The three fields cover the sources of a field type. Field `a` declares number over a boolean
  // value, so the result shows which one wins; `b` has neither a declared type nor a typed value;
  // `c` has only its value's type.
  const auto fields = [](TableInfo& t, Env& e) {
    t.fields.insert_or_assign("a", e.field(Bool(), Num()));
    t.fields.insert_or_assign("b", e.field(std::nullopt));
    t.fields.insert_or_assign("c", e.field(Str()));
  };
  const auto with_value = [fields](ValueType v) {
    // Both captures are copies. The returned function runs later, in the loop, when the parameter
    // `v` no longer exists, so a reference to it would dangle.
    return [fields, v](TableInfo& t, Env& e) {
      fields(t, e);
      t.value_type = v;
      t.generic_params = {"T"};
    };
  };
  // For a key that is any string, the fields give number from the declared type of `a`, nothing
  // from the untyped `b` and string from `c`; nil is added because the key may name no field, so
  // the result is number|string|nil. The key "a"|"c" names existing fields only and gives
  // number|string without nil. A value type of T becomes string when the receiver's arguments are
  // {string}, and stays T when there are none.
  const std::vector<Case> cases = {
      {"literal: declared type first", fields, Lit("a"), "a", Num()},
      {"literal: the value's type", fields, Lit("c"), "c", Str()},
      {"literal with untyped value falls through to the value type", with_value(Bool()), Lit("b"), "b", Bool()},
      {"absent literal: the value type", with_value(Bool()), Lit("zz"), "zz", Bool()},
      {"generic value type bound by the receiver", with_value(TV("T")), Num(), std::nullopt, Str(), {Str()}},
      {"generic value type without arguments", with_value(TV("T")), Num(), std::nullopt, TV("T")},
      {"key of two literals naming fields", fields, Join({Lit("a"), Lit("c")}), std::nullopt, Join({Num(), Str()})},
      {"any string key: the field union with nil", fields, Str(), std::nullopt, Join({Num(), Str(), Nil()})},
      {"class table with a non-literal key",
       [fields](TableInfo& t, Env& e) {
         fields(t, e);
         t.name = "C";
       },
       Str(), std::nullopt, Any()},
      {"declared key type: no field union",
       [fields](TableInfo& t, Env& e) {
         fields(t, e);
         t.key_type = Str();
       },
       Num(), std::nullopt, std::nullopt},
      {"fields with type variables are left out",
       [](TableInfo& t, Env& e) {
         t.fields.insert_or_assign("g", e.field(std::nullopt, TV("T")));
         t.fields.insert_or_assign("n", e.field(Num()));
       },
       Str(), std::nullopt, Join({Num(), Nil()})},
      {"no fields and no writes", [](TableInfo&, Env&) {}, Str(), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    Env e;
    // Set before the read, since these are the arguments that bind the table's generic parameter T
    // during resolution.
    e.hooks->args = c.self_args;
    TableInfo info;
    c.table(info, e);
    const ValueType t = Tbl(e.b.table(std::move(info)).value());
    EXPECT_EQ(text(e.read(t, c.key, c.literal)), text(c.want)) << c.name;
  }
}

// Tables filled by writes: what the read gives before and after the late phase.
TEST(BracketIndex, WrittenTablesAroundTheLatePhase) {
  // Each flag adds one ingredient to the table or the resolver state. `append_key_typed` has an
  // effect only together with `appended`.
  struct Case {
    const char* name;
    bool named_fields;
    bool appended;
    bool append_key_typed;
    bool positional;
    bool dynamic;
    bool late;
    Type want;
  };
  // The table's one named field is a number, and nil stands for a key that names no field.
  const Type field_union = Join({Num(), Nil()});
  // The flags work in combination. Before the late phase, an append with an untyped key or a
  // positional item holds the answer back. Once it is late, a dynamic-key write turns the result
  // into any, while appends alone leave the field union. Without named fields there is no union to
  // fall back on, so the late read of a table with appends only has no type.
  const std::vector<Case> cases = {
      {"append key untyped: not settled", true, true, false, false, false, false, std::nullopt},
      {"positional items: not settled", true, true, true, true, false, false, std::nullopt},
      {"late, keyed: any", true, true, true, false, true, true, Any()},
      {"late, appends only: the field union", true, true, true, false, false, true, field_union},
      {"keyed but early: the field union", true, false, true, false, true, false, field_union},
      {"no named fields, early: not settled", false, true, true, false, true, false, std::nullopt},
      {"no named fields, late and keyed: any", false, false, true, false, true, true, Any()},
      {"no named fields, late, not keyed", false, true, true, false, false, true, std::nullopt},
  };
  for (const Case& c : cases) {
    Env e;
    TableInfo info;
    if (c.named_fields) info.fields.insert_or_assign("n", e.field(Num()));
    if (c.positional) info.items.push_back(e.typed(Str()));
    // The table has to exist before the state below is filled, because both the writes and the
    // dynamic-key set are keyed by its index.
    const TableIndex table = e.b.table(std::move(info));
    auto& state = e.b.ctx().resolve_state;
    if (c.appended) {
      // The written value is a string in every case and no expected type contains string, so an
      // element type leaking into the result would show.
      const ExprId key = c.append_key_typed ? e.typed(Num()) : e.typed(std::nullopt);
      state.table_bracket_writes[table].push_back(BracketWrite{key, e.typed(Str())});
    }
    if (c.dynamic) state.dynamic_key_tables.insert(table);
    state.late_phase_flag = c.late;
    EXPECT_EQ(text(e.read(Tbl(table.value()), Num())), text(c.want)) << c.name;
  }
}

// Reads the element types of the table's writes, a stand-in on this branch; enabled
// once the element types are merged.
TEST(BracketIndex, AppendedTableWithFieldsGivesItsElementTypesEarly) {
  Env e;
  TableInfo info;
  info.fields.insert_or_assign("n", e.field(Num()));
  const TableIndex table = e.b.table(std::move(info));
  e.b.ctx().resolve_state.table_bracket_writes[table].push_back(BracketWrite{e.typed(Num()), e.typed(Lit("x"))});
  EXPECT_EQ(text(e.read(Tbl(table.value()), Num())), text(Str()));
}

TEST(BracketIndex, UnionAndIntersectionReceivers) {
  Env e;
  const auto table = [&](Type key, Type value, bool with_field = false) {
    TableInfo info;
    info.key_type = std::move(key);
    info.value_type = std::move(value);
    if (with_field) info.fields.insert_or_assign("f", e.field(Bool()));
    return Tbl(e.b.table(std::move(info)).value());
  };
  const ValueType num_values = table(std::nullopt, Num());
  const ValueType str_values = table(std::nullopt, Str());
  // A second table with its own index but the same value type, so the intersection case meets two
  // equal results from different tables and must reduce them to one number.
  const ValueType num_values_again = table(std::nullopt, Num());
  // The only table here with a declared key type. A string key does not fit it, so that union
  // member is skipped, while an untyped key can't rule it out and its boolean stays in the result.
  const ValueType number_keyed = table(Num(), Bool());
  const ValueType with_field = table(std::nullopt, Num(), true);
  const ValueType no_value = table(std::nullopt, std::nullopt);
  const ValueType shape = Shape({{"f", Lit("s")}});
  struct Case {
    const char* name;
    ValueType receiver;
    Type key;
    std::optional<std::string> literal;
    Type want;
  };
  // Every member is looked up on its own and the results are combined the way the receiver was: a
  // union joins them, an intersection keeps number and string side by side. A table without an id
  // makes the whole read any. Members that give nothing, such as a plain number or a table with no
  // value type, are left out, and if no member gives anything the read has no type.
  const std::vector<Case> cases = {
      {"a member without id", U({num_values, Tbl()}), Num(), std::nullopt, Any()},
      {"union of value types", U({num_values, str_values}), Num(), std::nullopt, Join({Num(), Str()})},
      {"intersection keeps both, not normalised", I({num_values, str_values}), Num(), std::nullopt,
       I({Num(), Str()})},
      {"intersection of equivalent entries", I({num_values, num_values_again}), Num(), std::nullopt, Num()},
      {"key not fitting the key type skips the member", U({number_keyed, str_values}), Str(), std::nullopt, Str()},
      {"untyped key does not skip", U({number_keyed, str_values}), std::nullopt, std::nullopt,
       Join({Bool(), Str()})},
      {"literal field first, then the value type", U({with_field, str_values}), Lit("f"), "f",
       Join({Bool(), Str()})},
      {"no value type, other kinds skipped", U({no_value, Num(), str_values}), Num(), std::nullopt, Str()},
      {"shape member by literal", U({shape, num_values}), Lit("f"), "f", Join({Lit("s"), Num()})},
      {"nothing found", U({no_value, Num()}), Num(), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(text(e.read(c.receiver, c.key, c.literal)), text(c.want)) << c.name;
}

TEST(BracketIndex, ShapeIndexType) {
  Env e;
  const core::TableShape string_keyed = core::TableShape::with_value_type({{"n", Num()}}, Str(), Bool());
  const core::TableShape unkeyed = core::TableShape::with_value_type({}, std::nullopt, Bool());
  const core::TableShape fields_only = core::TableShape::create({{"n", Num()}, {"s", Str()}}, {});
  struct Case {
    const char* name;
    const core::TableShape* shape;
    std::optional<std::string> literal;
    Type key;
    Type want;
  };
  // A named field answers before the key type is looked at: "n" gives number although the key
  // passed is a number and the shape's keys are strings. Without a declared key type the shape
  // behaves like a list, so number keys and a missing key give the value type and string keys give
  // nothing.
  const std::vector<Case> cases = {
      {"named field", &string_keyed, "n", Num(), Num()},
      {"string keys indexed by a number", &string_keyed, std::nullopt, Num(), std::nullopt},
      {"string keys indexed by a literal", &string_keyed, "x", Lit("x"), Bool()},
      {"no key type accepts numbers", &unkeyed, std::nullopt, Num(), Bool()},
      {"no key type rejects strings", &unkeyed, std::nullopt, Str(), std::nullopt},
      {"no key given", &unkeyed, std::nullopt, std::nullopt, Bool()},
      {"no value type", &fields_only, "x", Str(), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(resolve::shape_index_type(e.b.ctx(), *c.shape, c.literal, c.key)), text(c.want)) << c.name;
  }

  // A shape receiver: the literal, else a closed shape's dynamic-key rule.
  core::TableShape closed = fields_only;
  // The copy differs from `fields_only` in this flag alone, so the last two reads show its effect.
  // For an unknown string key the open shape gives nothing, while the closed one joins its field
  // types with nil.
  closed.closed = true;
  EXPECT_EQ(text(e.read(ValueType::table_shape(fields_only), Lit("s"), "s")), text(Str()));
  EXPECT_EQ(text(e.read(ValueType::table_shape(fields_only), Str())), text(std::nullopt));
  EXPECT_EQ(text(e.read(ValueType::table_shape(closed), Str())), text(Join({Num(), Str(), Nil()})));
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
