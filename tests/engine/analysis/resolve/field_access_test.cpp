// Field reads by name: generic instantiation with its override record, priming of
// generic arguments, the secret rule through narrowing's answer, and the record of
// the tables a lookup went through.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/type_builders.hpp"
#include "engine/analysis/resolve/field_access.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/rules.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "fake_resolve_hooks.hpp"
#include "resolve_fixture.hpp"
#include "type_text.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using namespace core::test;
using core::ValueType;
using Type = std::optional<ValueType>;

// Call resolution's field bindings and narrowing's secret answer, fixed per test;
// records the expressions whose generic arguments were asked for.
class FieldHooks final : public FakeResolveHooks {
 public:
  // Each ask is kept as name@table, such as "value@" followed by the table's number, so a test can
  // check both how often and for which table the bindings were wanted.
  BindingMap field_generic_bindings(AnalysisContext&, ExprId, TableIndex table, std::string_view name) const override {
    binding_asks.push_back(std::string(name) + "@" + std::to_string(table.value()));
    return bindings;
  }
  // The answer ignores the receiver and the field type. Which reads reach this question at all is
  // the rule under test, and the recorded positions show it.
  bool receiver_secret_cleared(AnalysisContext&, const ValueType&, ExprId, TextSize position) const override {
    secret_positions.push_back(position);
    return clears;
  }
  // Replaces the base's fixed arguments with an empty list. Only the fact that an expression was
  // asked about matters here.
  std::vector<ValueType> collect_self_type_args(AnalysisContext&, ExprId expr) const override {
    primed.push_back(expr);
    return {};
  }

  BindingMap bindings;
  bool clears = false;
  mutable std::vector<std::string> binding_asks;
  mutable std::vector<TextSize> secret_positions;
  mutable std::vector<ExprId> primed;
};

struct AccessFixture {
  ContextBuilder b;
  std::shared_ptr<FieldHooks> hooks = std::make_shared<FieldHooks>();
  AccessFixture() { b.ctx().resolve_state.hooks = hooks; }
  AnalysisContext& ctx() { return b.ctx(); }
  // Hands out the context's own map, so a check made after a read sees the entries as that read
  // left them.
  const auto& overrides() { return b.ctx().resolve.field_access_overrides; }
};

TableInfo class_named(std::string name) {
  TableInfo info;
  info.name = std::move(name);
  return info;
}

// An override holds the instantiated type for an access expression. It has to be dropped when a
// later read of the same expression does not instantiate, or readers would see a type from an
// earlier round. The order of the steps matters for that reason: the second step starts with the
// string override that the first one left.
TEST(FieldAccess, GenericInstantiationKeepsTheOverrideInStep) {
  AccessFixture f;
  const TableIndex box = f.b.table(class_named("Box"));
  const TableIndex other = f.b.table();
  const TableIndex named = f.b.table(class_named("Item"));
  const ExprId receiver = f.b.constant(Tbl(box.value()));
  const ExprId access = f.b.field(receiver, "value");
  const std::vector<TableIndex> one{box};
  const std::vector<TableIndex> two{box, other};
  // A union of T and nil, so the substitution has to reach into the members. With T bound to
  // number the result is number or nil.
  const ValueType fn_of_t = ValueType::union_of({TV("T"), Nil()});

  struct Step {
    const char* name;
    BindingMap bindings;
    std::vector<TableIndex> tables;
    ValueType field;
    std::string want;
    std::optional<std::string> override_left;
  };
  // One expression resolved again and again: each step sees what the last left.
  const std::vector<Step> steps = {
      {"bound variable instantiates", {{"T", Str()}}, one, TV("T"), D(Str()), D(Str())},
      {"no bindings: the declared type, override dropped", {}, one, TV("T"), D(TV("T")), std::nullopt},
      {"nested in a union", {{"T", Num()}}, one, fn_of_t, D(Join({Num(), Nil()})), D(Join({Num(), Nil()}))},
      {"a class table is never instantiated", {{"T", Str()}}, one, Tbl(named.value()), D(Tbl(named.value())),
       std::nullopt},
      {"again bound", {{"T", Str()}}, one, TV("T"), D(Str()), D(Str())},
      {"two receiver tables: no instantiation", {{"T", Str()}}, two, TV("T"), D(TV("T")), std::nullopt},
      {"no type variable", {{"T", Str()}}, one, Num(), D(Num()), std::nullopt},
      {"bindings for another variable change nothing", {{"U", Str()}}, one, TV("T"), D(TV("T")), std::nullopt},
  };
  for (const Step& s : steps) {
    // The hook returns these bindings for whichever table it is asked about, so a step without
    // instantiation is decided by the tables and the field type, or by the bindings lacking the
    // variable.
    f.hooks->bindings = s.bindings;
    const ValueType got = resolve::instantiate_field_read(f.ctx(), access, receiver, s.tables, "value", s.field);
    EXPECT_EQ(D(got), s.want) << s.name;
    const auto it = f.overrides().find(access);
    // A missing entry and a stored type are told apart. Where nothing was instantiated the entry
    // must be gone, and a leftover declared type would fail the check.
    const std::optional<std::string> left =
        it == f.overrides().end() ? std::nullopt : std::optional<std::string>(D(it->second));
    EXPECT_EQ(left, s.override_left) << s.name;
  }
  // Bindings are asked of the receiver's single table only.
  EXPECT_EQ(f.hooks->binding_asks.size(), 6u);
  // The first step passes only Box, so its question names that table.
  EXPECT_EQ(f.hooks->binding_asks.front(), "value@" + std::to_string(box.value()));
}

// The first two rows meet the conditions for unwrapping, and the rows after them each break one:
// the answer is no, the position is missing, the file has no secret range, the receiver has no
// type, or the field has nothing secret.
TEST(FieldAccess, SecretRule) {
  const ValueType secret_str = Sec(Str());
  struct Case {
    const char* name;
    std::optional<TextSize> position;
    bool has_contexts;
    bool clears;
    bool receiver_typed;
    ValueType field;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"cleared at the position", 40, true, true, true, secret_str, D(Str())},
      {"cleared, secret union member", 40, true, true, true, Join({secret_str, Nil()}), D(Join({Str(), Nil()}))},
      {"not cleared", 40, true, false, true, secret_str, D(secret_str)},
      {"no position keeps the wrappers", std::nullopt, true, true, true, secret_str, D(secret_str)},
      {"no secret contexts in the file", 40, false, true, true, secret_str, D(secret_str)},
      {"untyped receiver", 40, true, true, false, secret_str, D(secret_str)},
      {"nothing secret", 40, true, true, true, Str(), D(Str())},
  };
  for (const Case& c : cases) {
    AccessFixture f;
    f.hooks->clears = c.clears;
    // A single entry is enough to give the file a secret context, and position 40 lies between its
    // 0 and 100.
    if (c.has_contexts) f.ctx().narrowing.secret_ranges.push_back({{}, f.b.root(), 0, 100});
    const SymbolIndex x = f.b.local("x", f.b.root());
    // Left out, x has no resolved type, and the rule must return the field type with its wrapper.
    if (c.receiver_typed) f.b.resolve(x, 0, Tbl(f.b.table().value()));
    const ExprId receiver = f.b.ref(x, 0);
    EXPECT_EQ(D(resolve::field_read_secret_rule(f.ctx(), receiver, c.position, c.field)), c.want) << c.name;
    // Derived from the case instead of listed in it. The clears flag is left out on purpose of the
    // check: the "not cleared" row still puts the question and gets no as its answer, while the
    // rows that fail a condition must not ask.
    const bool asked = c.position && c.has_contexts && c.receiver_typed && c.field.contains_secret();
    // One position for one read, also for the union row, where the secret is only one of the
    // members.
    EXPECT_EQ(f.hooks->secret_positions, asked ? std::vector<TextSize>{40} : std::vector<TextSize>{}) << c.name;
  }
}

// Asking for the arguments is only useful when the field's class has type parameters, the field
// carries an annotation that can supply them, and the receiver's table is known. The last three
// rows each remove one of these.
TEST(FieldAccess, PrimingAsksForTheAccessArgumentsOfAnnotatedGenericFields) {
  struct Case {
    const char* name;
    bool generic_field_class;
    bool optional_field;
    bool annotated;
    bool receiver_typed;
    bool want;
  };
  const std::vector<Case> cases = {
      {"annotated generic field", true, false, true, true, true},
      {"optional annotated generic field", true, true, true, true, true},
      {"not annotated", true, false, false, true, false},
      {"field class not generic", false, false, true, true, false},
      {"receiver untyped", true, false, true, false, false},
  };
  for (const Case& c : cases) {
    AccessFixture f;
    TableInfo list = class_named("List");
    // Without parameters List is a plain class, and the annotation on the field has nothing to
    // bind.
    if (c.generic_field_class) list.generic_params = {"T"};
    const TableIndex list_id = f.b.table(std::move(list));
    // The optional form wraps the table in a union with nil, so the generic class has to be found
    // among the members.
    const ValueType field_type = c.optional_field ? Join({Tbl(list_id.value()), Nil()}) : Tbl(list_id.value());
    TableInfo owner = class_named("Owner");
    FieldInfo items;
    items.ty = field_type;
    if (c.annotated) items.annotation = annotations::AnnotationType{annotations::ty::Simple{"List<string>"}};
    // The field must be in place before the owner is moved into the builder below.
    owner.fields.insert_or_assign("items", items);
    const TableIndex owner_id = f.b.table(std::move(owner));
    const SymbolIndex self = f.b.local("self", f.b.root());
    if (c.receiver_typed) f.b.resolve(self, 0, Tbl(owner_id.value()));
    const ExprId receiver = f.b.ref(self, 0);
    const ExprId access = f.b.field(receiver, "items");
    // The field type is passed in even when the receiver is untyped, so that row can only fail to
    // prime because of the receiver.
    resolve::prime_field_generic_arguments(f.ctx(), access, receiver, "items", field_type);
    // The expression asked about is the access itself, not the receiver.
    EXPECT_EQ(f.hooks->primed, c.want ? std::vector<ExprId>{access} : std::vector<ExprId>{}) << c.name;
  }
}

// Expressions are resolved repeatedly, so the searched tables of an older round must not pile up.
// The three reads start from the same stale tables and differ in what must survive: a record with
// a call's function, a record whose receiver has no type, and a record that holds nothing but
// tables.
TEST(FieldAccess, LookupRecordIsReplacedNotAppended) {
  AccessFixture f;
  const FunctionIndex fn = f.b.function();
  const SymbolIndex n = f.b.local("n", f.b.root());
  const SymbolIndex u = f.b.local("u", f.b.root());
  f.b.resolve(n, 0, Num());
  const ExprId on_number = f.b.field(f.b.ref(n, 0), "x");
  const ExprId on_untyped = f.b.field(f.b.ref(u, 0), "x");
  const ExprId alone = f.b.field(f.b.ref(n, 0), "y");
  auto& deps = f.ctx().resolve_state.field_lookup_deps;
  // Marker values that the reads below cannot produce themselves, so finding them afterwards means
  // the record was not touched.
  const std::vector<TableIndex> stale{TableIndex(5), TableIndex(6)};
  deps[on_number] = FieldLookupDeps{stale, fn};
  deps[on_untyped] = FieldLookupDeps{stale, std::nullopt};
  deps[alone] = FieldLookupDeps{stale, std::nullopt};

  // The returned types do not matter, only the records that resolving leaves behind.
  for (ExprId id : {on_number, on_untyped, alone}) (void)resolve::resolve_expr(f.ctx(), id);
  // A number searches no table: the stale tables go, a call's function stays.
  ASSERT_TRUE(deps.contains(on_number));
  // The tables are emptied while the function stays, because the entry still carries something
  // worth keeping.
  EXPECT_EQ(deps.at(on_number), (FieldLookupDeps{{}, fn}));
  // With the tables gone and no function, the record would be empty, so the entry itself is
  // removed.
  EXPECT_FALSE(deps.contains(alone));
  // No lookup happened while the receiver is untyped.
  EXPECT_EQ(deps.at(on_untyped).tables, stale);
}

// ---- End to end: these read member types and table ids through the member-type
// rule, a stand-in on this branch; enabled once it is merged.

struct FieldCase {
  // The source is appended to the class declarations shared by the cases, so it can use A and B
  // directly.
  const char* name;
  const char* source;
  const char* variable;
  ValueType want;
};

TEST(FieldAccessEndToEnd, ReadsThroughReceivers) {
  // Both classes declare x, but with different types. A read through A|B must therefore join them
  // to number or string, and picking just one member would show.
  const char* classes = "---@class A\n---@field x number\nlocal A = {}\n---@class B\n---@field x string\nlocal B = {}\n";
  const std::vector<FieldCase> cases = {
      {"self field in a method", "function A:get()\n  local v = self.x\n  return v\nend\n", "v", Num()},
      {"union receiver", "---@type A|B\nlocal t\nlocal r = t.x\n", "r", Join({Num(), Str()})},
      {"shape receiver", "---@type { x: number }\nlocal s\nlocal r = s.x\n", "r", Num()},
  };
  for (const FieldCase& c : cases) {
    const Resolved r = resolve_source(std::string(classes) + c.source);
    EXPECT_EQ(r.last_type_text(c.variable), D(c.want)) << c.name;
  }
}

TEST(FieldAccessEndToEnd, LookupRecordNamesTheSearchedTable) {
  // The source contains a single field read, C.x, and its receiver has one table.
  Resolved r = resolve_source("---@class C\n---@field x number\nlocal C = {}\nlocal v = C.x\n");
  std::size_t with_one_table = 0;
  // Each comparison adds 0 or 1, so the sum counts the records that name exactly one table.
  for (const auto& entry : r.ctx.resolve_state.field_lookup_deps) with_one_table += entry.second.tables.size() == 1;
  EXPECT_EQ(with_one_table, 1u);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
