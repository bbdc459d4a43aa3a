// Field writes through paths applied after the iterations, and the forgetting of
// what was computed from fields that changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/resolve/closing_steps.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "short_types.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;

// Describes a write such as `a.b.x = value`: root "a", middle {"b"}, field "x". The last argument
// leaves the write unflagged; a test that needs bracket_target sets it afterwards.
PendingPathField path_write(std::string root, std::vector<std::string> middle, std::string field, ExprId value) {
  return PendingPathField{std::move(root), std::move(middle), std::move(field), value, ScopeIndex(0), false};
}

// `a` holds table `outer`, whose field `b` is declared as table `inner`.
struct PathTables {
  // Declared first because the constructor body builds every other member through it.
  ContextBuilder b;
  TableIndex inner;
  TableIndex outer;
  SymbolIndex a;
  // A table passed as b_table must come from the same store, since the index is looked up in a
  // context built on it. Without one, inner is a table local to the context.
  explicit PathTables(StoreRef store = TestStoreBuilder().build(), std::optional<TableIndex> b_table = std::nullopt)
      : b(std::move(store)) {
    // value_or evaluates its argument either way, so a local table is created even when b_table is
    // given; it is then simply not referred to.
    inner = b_table.value_or(b.table());
    TableInfo info;
    FieldInfo field;
    field.ty = ValueType::table(inner);
    // The field carries both a declared type and a value expression, so `a.b` leads to inner by
    // either route.
    field.value_expr = b.constant(ValueType::table(inner));
    info.fields.insert_or_assign("b", field);
    const auto made = b.table_expr(std::move(info));
    outer = made.first;
    a = b.local("a", b.root(), made.second);
    // No pass types versions in these tests, so the type of `a` is set by hand; the root of a path
    // needs it to lead to outer.
    b.resolve(a, 0, ValueType::table(outer));
  }
  void apply(model::ChunkedVec<PendingPathField> writes) {
    // Sizes the memo if expressions were added since the last sizing. When the sizes already agree
    // it is left alone, so that types a test has put there reach the step unchanged.
    if (b.ctx().resolve_state.memo.size() != b.ctx().exprs.size()) resolve::size_memo(b.ctx());
    // Replaces the whole queue, so each call applies just the writes it is given.
    b.ctx().ir_state.pending_path_fields = std::move(writes);
    resolve::apply_pending_table_fields(b.ctx());
  }
};

// Of three writes one finds its table. The second stops at a middle field that does not exist and
// the third at an unknown root; both are dropped without an error or a new table field.
TEST(PendingTableFields, WritesThroughPathsReachTheTableTheyDenote) {
  PathTables p;
  const ExprId value = p.b.constant(ValueType::number());
  p.apply({path_write("a", {"b"}, "x", value), path_write("a", {"missing"}, "y", value),
           path_write("nobody", {"b"}, "z", value)});
  const FieldInfo* x = p.b.ctx().table(p.inner).fields.find("x");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->value_expr, value);
  // The new field records where its value comes from but gets no type yet.
  EXPECT_FALSE(x->ty.has_value());
  // A single field shows that y and z did not end up on inner in place of their own targets.
  EXPECT_EQ(p.b.ctx().table(p.inner).fields.size(), 1u);
  // Dropped writes leave the queue as well, not just the applied one.
  EXPECT_TRUE(p.b.ctx().ir_state.pending_path_fields.empty());
}

// With self as root, a new field becomes protected when the option is on and the name starts with
// an underscore. The second case turns off the option and the third removes the underscore; both
// give a public field.
TEST(PendingTableFields, ProtectedPrefixThroughSelf) {
  struct Case {
    const char* root;
    const char* field;
    bool option;
    std::uint8_t visibility;
  };
  const Case cases[] = {{"self", "_x", true, VISIBILITY_PROTECTED},
                        {"self", "_x", false, VISIBILITY_PUBLIC},
                        {"self", "x", true, VISIBILITY_PUBLIC}};
  for (const Case& c : cases) {
    PathTables p;
    // self reads `a`, so `self.b` denotes the same inner table as `a.b`. The version still needs
    // its type set by hand.
    const SymbolIndex self = p.b.local("self", p.b.root(), p.b.ref(p.a, 0));
    p.b.resolve(self, 0, ValueType::table(p.outer));
    // Must be set before apply(), because the visibility is decided when the field is made.
    p.b.ctx().implicit_protected_prefix = c.option;
    p.apply({path_write(c.root, {"b"}, c.field, p.b.constant(ValueType::number()))});
    const FieldInfo* f = p.b.ctx().table(p.inner).fields.find(c.field);
    ASSERT_NE(f, nullptr) << c.field;
    EXPECT_EQ(f->visibility, c.visibility) << c.field << " option " << c.option;
  }
}

// Both fields exist before the writes. The one that is weak and Any counts as open and takes the
// new value; the one declared as string does not.
TEST(PendingTableFields, ExistingFieldTakesTheValueWhenStillOpen) {
  PathTables p;
  FieldInfo open;
  open.ty = ValueType::any();
  open.weak = true;
  open.value_expr = p.b.constant(ValueType::any());
  FieldInfo typed;
  typed.ty = ValueType::string();
  typed.value_expr = p.b.constant(ValueType::string());
  p.b.ctx().table_mut(p.inner).fields.insert_or_assign("open", open);
  p.b.ctx().table_mut(p.inner).fields.insert_or_assign("typed", typed);
  const ExprId value = p.b.constant(ValueType::number());
  p.apply({path_write("a", {"b"}, "open", value), path_write("a", {"b"}, "typed", value)});
  // The written value joins the other expressions of the field; it is not stored as a separate
  // field.
  EXPECT_EQ(p.b.ctx().table(p.inner).fields.find("open")->other_exprs, std::vector<ExprId>{value});
  // A declared field keeps its values, and no second field is made.
  EXPECT_TRUE(p.b.ctx().table(p.inner).fields.find("typed")->other_exprs.empty());
  EXPECT_EQ(p.b.ctx().table(p.inner).fields.size(), 2u);
}

// The target table lies in the store, which the context reads but must not change. The write
// therefore goes to the context's overlay, and lookups through the context find it there.
TEST(PendingTableFields, SharedTargetsGetOverlayFieldsOnly) {
  TestStoreBuilder s;
  const TableIndex shared = s.table();
  // The test keeps its own reference so that it can look at the store itself after the step.
  StoreRef store = s.build();
  PathTables p(store, shared);
  const ExprId value = p.b.constant(ValueType::number());
  p.apply({path_write("a", {"b"}, "x", value)});
  const FieldInfo* f = overlay_field(p.b.ctx(), shared, "x");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->value_expr, value);
  // Reads the store directly, past the overlay, to show that the shared table did not gain the
  // field.
  EXPECT_FALSE(store->tables.get(shared.position()).fields.contains("x"));
}

// With a value_type set, the table already says what its entries hold. A write flagged as
// bracket_target is then dropped instead of adding a named field.
TEST(PendingTableFields, RequiresOpenTargetDropsWritesOnKeyedTables) {
  PathTables p;
  p.b.ctx().table_mut(p.inner).value_type = ValueType::number();
  PendingPathField write = path_write("a", {"b"}, "x", p.b.constant(ValueType::number()));
  write.bracket_target = true;
  p.apply({write});
  EXPECT_FALSE(p.b.ctx().table(p.inner).fields.contains("x"));
}

// Adding x to inner does not change what `a.b` denotes, so remembered reads of `a.b` stay valid.
TEST(PendingTableFields, NoInvalidationWhenNoWriteGoesToCallResults) {
  PathTables p;
  const ExprId read = p.b.field(p.b.ref(p.a, 0), "b");
  const ExprId value = p.b.constant(ValueType::number());
  // Comes after the last expression is made, so that apply() finds equal sizes and does not size
  // the memo again over the entry set below.
  resolve::size_memo(p.b.ctx());
  // String is deliberately not the real type of `a.b`. Finding it afterwards proves the entry was
  // kept, not forgotten and computed again as a table.
  resolve::set_memo(p.b.ctx(), read, ValueType::string());
  p.apply({path_write("a", {"b"}, "x", value)});
  ASSERT_NE(resolve::memo_type(p.b.ctx(), read), nullptr);
  EXPECT_EQ(*resolve::memo_type(p.b.ctx(), read), ValueType::string());
}

// Calls answer with both store classes at once.
class TwoClassCalls : public resolve::ResolveHooks {
 public:
  // Filled in by the test before the step runs; every call then gets this same type.
  ValueType both;
  std::optional<ValueType> resolve_call(AnalysisContext&, ExprId, Expr::Call&) const override { return both; }
};

// Field b has no declared type, just two calls that each answer with both classes. No single table
// can take x, so the step makes one local table, ties it to both calls and writes x there.
TEST(PendingTableFields, WriteWithoutTargetGoesToTheTableOfTheCallResults) {
  TestStoreBuilder s;
  const TableIndex first = s.class_table("First");
  const TableIndex second = s.class_table("Second");
  ContextBuilder b(s.build());
  auto hooks = std::make_shared<TwoClassCalls>();
  hooks->both = ValueType::intersection({ValueType::table(first), ValueType::table(second)});
  b.ctx().resolve_state.hooks = hooks;
  const ExprId callee = b.constant(ValueType::function());
  // Two separate expressions, one as the field's first value and one among its others, so that the
  // step has to cover both.
  const ExprId made = b.expr(short_types::call_of(callee));
  const ExprId made_again = b.expr(short_types::call_of(callee));
  TableInfo info;
  FieldInfo field;
  field.value_expr = made;
  field.other_exprs = {made_again};
  info.fields.insert_or_assign("b", field);
  const auto [outer, outer_expr] = b.table_expr(std::move(info));
  const SymbolIndex a = b.local("a", b.root(), outer_expr);
  b.resolve(a, 0, ValueType::table(outer));
  const ExprId read = b.field(b.ref(a, 0), "b");
  const ExprId value = b.constant(ValueType::number());
  // Has to follow the last expression made, or the read of `a.b` could lie beyond the memo and the
  // entry set next would not be kept.
  resolve::size_memo(b.ctx());
  // Stands for a type worked out before the write; it has to be gone afterwards.
  resolve::set_memo(b.ctx(), read, ValueType::string());
  b.ctx().ir_state.pending_path_fields = {path_write("a", {"b"}, "x", value)};
  resolve::apply_pending_table_fields(b.ctx());

  AnalysisContext& ctx = b.ctx();
  ASSERT_TRUE(ctx.call_tables.contains(made));
  const TableIndex m = ctx.call_tables.at(made);
  // The table belongs to this context and not to the store, so writing to it does not touch shared
  // data.
  EXPECT_FALSE(m.is_global());
  // Both calls lead to the same table, so a write through one is seen through the other.
  EXPECT_EQ(ctx.call_tables.at(made_again), m);
  ASSERT_NE(ctx.table(m).fields.find("x"), nullptr);
  EXPECT_EQ(ctx.table(m).fields.find("x")->value_expr, value);
  // The store classes are untouched, the calls keep their re-targeted types, the read of `a.b` is forgotten.
  EXPECT_EQ(overlay_field(ctx, first, "x"), nullptr);
  EXPECT_EQ(overlay_field(ctx, second, "x"), nullptr);
  // No entry was set for this call beforehand, so a type found here was stored during the step.
  EXPECT_NE(resolve::memo_type(ctx, made), nullptr);
  EXPECT_EQ(resolve::memo_type(ctx, read), nullptr);
}

// ---- forgetting the readers of changed fields

struct Readers {
  // The initializers below run in declaration order and each uses earlier members, so the order
  // must stay. Reads of f pass through view, merge and y to y_read; reads of g enter at merge;
  // call hangs off read_f alone.
  ContextBuilder b;
  TableIndex t = b.table();
  SymbolIndex x = b.local("x", b.root(), b.constant(ValueType::table(t)));
  ExprId read_f = b.field(b.ref(x, 0), "f");
  ExprId read_g = b.field(b.ref(x, 0), "g");
  ExprId view = b.expr(Expr::NonNilView{read_f});
  ExprId merge = b.expr(Expr::BranchMerge{{read_g, view}});
  SymbolIndex y = b.local("y", b.root(), merge);
  ExprId y_read = b.ref(y, 0);
  ExprId call = b.expr(short_types::call_of(read_f));

  Readers() {
    b.resolve(x, 0, ValueType::table(t));
    // The member initializers have made every expression by now, so each one gets a memo entry.
    resolve::size_memo(b.ctx());
    // Every expression starts out remembered, so a missing entry after a test can only have been
    // forgotten.
    for (ExprId e : {read_f, read_g, view, merge, y_read, call}) resolve::set_memo(b.ctx(), e, ValueType::string());
    b.resolve(y, 0, ValueType::string());
  }
  bool memoised(ExprId e) { return resolve::memo_type(b.ctx(), e) != nullptr; }
};

TEST(FieldReaderInvalidation, ChangedFieldForgetsItsReadersAndWhatPassesThemOn) {
  Readers r;
  // Names f on t as changed and keeps no expression. read_f is forgotten first, then view, merge,
  // the version of y and finally y_read.
  resolve::invalidate_field_readers(r.b.ctx(), {{r.t, "f"}}, {});
  EXPECT_FALSE(r.memoised(r.read_f));
  EXPECT_FALSE(r.memoised(r.view));
  EXPECT_FALSE(r.memoised(r.merge));
  EXPECT_FALSE(r.memoised(r.y_read));
  EXPECT_FALSE(r.b.ctx().last_version(r.y).resolved.has_value());
  // Calls do not pass dirtiness on; other fields stay.
  EXPECT_TRUE(r.memoised(r.call));
  EXPECT_TRUE(r.memoised(r.read_g));
}

TEST(FieldReaderInvalidation, KeptExpressionsStayButSpread) {
  Readers r;
  // No field changed; read_g is passed as an expression whose own entry stays while what is built
  // on it is still forgotten. merge and y depend on it and lose their types. read_f does not, so
  // it stays.
  resolve::invalidate_field_readers(r.b.ctx(), {}, {r.read_g});
  EXPECT_TRUE(r.memoised(r.read_g));
  EXPECT_TRUE(r.memoised(r.read_f));
  EXPECT_FALSE(r.memoised(r.merge));
  EXPECT_FALSE(r.b.ctx().last_version(r.y).resolved.has_value());
}

// The receiver may be t or u. A change to f on u alone is enough to make the read stale, although
// t did not change.
TEST(FieldReaderInvalidation, UnionReceiversMatchAnyMember) {
  ContextBuilder b;
  const TableIndex t = b.table();
  const TableIndex u = b.table();
  const ExprId receiver = b.constant(ValueType::union_pair(ValueType::table(t), ValueType::table(u)));
  const ExprId read = b.field(receiver, "f");
  resolve::size_memo(b.ctx());
  resolve::set_memo(b.ctx(), read, ValueType::number());
  resolve::invalidate_field_readers(b.ctx(), {{u, "f"}}, {});
  EXPECT_EQ(resolve::memo_type(b.ctx(), read), nullptr);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
