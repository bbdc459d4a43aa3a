// Fields assigned from mixin-building calls, on hand-made records: the field becomes the
// intersection of its type with the argument tables, once each, and only while the call
// still calls the function recorded for it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "engine/analysis/resolve/mixin_records.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;

// Call resolution's answer for a call: a fixed type.
class FixedCallHooks : public resolve::ResolveHooks {
 public:
  explicit FixedCallHooks(ValueType type) : type_(std::move(type)) {}
  std::optional<ValueType> resolve_call(AnalysisContext&, ExprId, Expr::Call&) const override { return type_; }

 private:
  ValueType type_;
};

// One receiver "R" with a field "F" of type t0. t1 and t2 serve as arguments, and t3 is what the
// hook answers for a call, so a table found in F's type later tells where it came from.
struct MixinFixture {
  ContextBuilder b;
  TableIndex receiver_table, t0, t1, t2, t3;
  FunctionIndex mixin, other;
  ExprId call;
  std::vector<resolve::MixinFieldRecord> records;

  MixinFixture() {
    ExprId constructor;
    std::tie(receiver_table, constructor) = b.table_expr();
    t0 = b.table();
    t1 = b.table();
    t2 = b.table();
    t3 = b.table();
    // The record names its receiver by the string "R", so the name has to exist in the root scope
    // that the record carries.
    b.local("R", b.root(), constructor);
    mixin = b.function();
    other = b.function();
    FieldInfo field;
    field.value_expr = b.constant(ValueType::table(t0));
    field.ty = ValueType::table(t0);
    b.ctx().table_mut(receiver_table).fields.insert_or_assign("F", field);
    b.ctx().resolve_state.hooks = std::make_shared<FixedCallHooks>(ValueType::table(t3));
  }

  // A call of `callee` whose recorded function is `recorded`.
  void record(std::vector<ExprId> args, FunctionIndex callee, FunctionIndex recorded) {
    call = b.expr(Expr::Call{b.constant(ValueType::function(callee)), ArgumentBlock(args), 0, {}, false, false});
    b.ctx().resolve_state.field_lookup_deps[call].function = recorded;
    // args is moved only here, after the call above has built its argument block from it.
    records.push_back(resolve::MixinFieldRecord{"R", "F", std::move(args), b.root(), call});
  }

  ExprId of(ValueType type) { return b.constant(std::move(type)); }

  const std::optional<ValueType>& field_type() { return b.ctx().table(receiver_table).fields.find("F")->ty; }
};

// Take {1, 2}: F starts as t0 and ends as the intersection of t0, t1 and t2. With {0, 5} the
// call's own answer t3 is not used either, since that happens only for a call without arguments.
TEST(MixinFields, FieldTakesTheArgumentTables) {
  struct Case {
    const char* name;
    // Argument types by table number (0: a string, 5: a function); empty: no arguments.
    std::vector<int> args;
    bool recorded_elsewhere;
    // Here 0 stands for t0, the field's own table, while in args 0 is a string.
    std::vector<int> expected;  // empty: unchanged
  };
  const Case cases[] = {
      {"two tables after the field's own", {1, 2}, false, {0, 1, 2}},
      {"the same table twice is added once", {1, 1}, false, {0, 1}},
      {"strings and functions add nothing", {0, 5}, false, {}},
      {"no arguments: the call's own result", {}, false, {0, 3}},
      {"the call now calls another function", {1, 2}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MixinFixture f;
    // Valid for 0 to 3 only; the argument loop turns 0 and 5 into other types before it gets here.
    auto table_of = [&](int n) {
      const TableIndex tables[] = {f.t0, f.t1, f.t2, f.t3};
      return ValueType::table(tables[n]);
    };
    std::vector<ExprId> args;
    for (int n : c.args)
      args.push_back(n == 0 ? f.of(ValueType::string()) : n == 5 ? f.of(ValueType::function()) : f.of(table_of(n)));
    f.record(args, f.mixin, c.recorded_elsewhere ? f.other : f.mixin);
    // Sized after the last expression has been pushed, as memo entries are looked up by expression
    // id.
    resolve::size_memo(f.b.ctx());
    resolve::apply_mixin_records(f.b.ctx(), f.records);
    if (c.expected.empty()) {
      EXPECT_EQ(f.field_type(), ValueType::table(f.t0));
      // An untouched field must not be marked as typed by a mixin either.
      EXPECT_TRUE(f.b.ctx().resolve.mixin_typed_fields.empty());
      continue;
    }
    std::vector<ValueType> members;
    for (int n : c.expected) members.push_back(table_of(n));
    EXPECT_EQ(f.field_type(), ValueType::intersection(std::move(members)));
    EXPECT_TRUE(f.b.ctx().resolve.mixin_typed_fields.contains({f.receiver_table, "F"}));
  }
}

// Both records have a matching callee and a table argument that would extend F, so the broken name
// alone stops them: first the receiver, then the field.
TEST(MixinFields, RecordsWithoutReceiverOrFieldAreDropped) {
  MixinFixture f;
  f.record({f.of(ValueType::table(f.t1))}, f.mixin, f.mixin);
  f.records.back().receiver_name = "Unknown";
  f.record({f.of(ValueType::table(f.t1))}, f.mixin, f.mixin);
  f.records.back().field_name = "G";
  resolve::size_memo(f.b.ctx());
  resolve::apply_mixin_records(f.b.ctx(), f.records);
  EXPECT_EQ(f.field_type(), ValueType::table(f.t0));
  EXPECT_TRUE(f.b.ctx().resolve.mixin_typed_fields.empty());
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
