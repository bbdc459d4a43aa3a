// Self type arguments: lists followed through views, versions and fields, the two field
// maps, the class-chain bindings and the lists a returning call records.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/resolve/short_types.hpp"

namespace orvane::engine::analysis::resolve_call {
namespace {

using annotations::AnnotationType;
using testing::ContextBuilder;
using Args = std::vector<ValueType>;

using testing::short_types::N;
using testing::short_types::S;

// Only the name and the parameter names are set. Parents and fields are added by the tests, and
// the position of each parameter name decides which argument it pairs with.
TableInfo generic_class(std::string name, std::vector<std::string> params) {
  TableInfo t;
  t.name = std::move(name);
  t.generic_params = std::move(params);
  return t;
}

// An annotation of nullopt makes an unannotated field, whose list then has to come from the
// recorded values: value first, then others in order.
FieldInfo field_with(std::optional<AnnotationType> annotation, ExprId value, std::vector<ExprId> others = {}) {
  FieldInfo f;
  f.annotation = std::move(annotation);
  f.value_expr = value;
  f.other_exprs = std::move(others);
  return f;
}

TEST(SelfTypeArgs, ViewsPassTheListOnAndEverythingElseKnowsNone) {
  struct Case {
    const char* name;
    // A builder function rather than a ready id, because each case has its own context and an id
    // from another context would point at something else.
    std::function<ExprId(ContextBuilder&, ExprId)> wrap;
    Args expected;
  };
  const std::vector<Case> cases = {
      {"the value itself", [](ContextBuilder&, ExprId x) { return x; }, {N}},
      {"same-as", [](ContextBuilder& b, ExprId x) { return b.expr(Expr::SameAs{x}); }, {N}},
      {"non-nil view", [](ContextBuilder& b, ExprId x) { return b.expr(Expr::NonNilView{x}); }, {N}},
      {"truthy view", [](ContextBuilder& b, ExprId x) { return b.expr(Expr::TruthyView{x}); }, {N}},
      {"class narrow", [](ContextBuilder& b, ExprId x) { return b.expr(Expr::ClassNarrow{x, x}); }, {N}},
      {"two views", [](ContextBuilder& b, ExprId x) { return b.expr(Expr::TruthyView{b.expr(Expr::SameAs{x})}); },
       {N}},
      {"falsy view", [](ContextBuilder& b, ExprId x) { return b.expr(Expr::FalsyView{x}); }, {}},
      {"a call of it", [](ContextBuilder& b, ExprId x) { return b.expr(Expr::Call{.callee = x}); }, {}},
      {"a constant", [](ContextBuilder& b, ExprId) { return b.constant(ValueType::table()); }, {}},
  };
  for (const Case& c : cases) {
    ContextBuilder b;
    const ExprId x = b.constant(ValueType::table());
    // The list is recorded on x and not on the probe, so a wrapped case can answer {N} only by
    // following the wrapper back to x.
    b.ctx().call_candidate_types[x] = {N};
    const ExprId probe = c.wrap(b, x);
    EXPECT_EQ(collect_self_type_args(b.ctx(), probe), c.expected) << c.name;
  }
}

TEST(SelfTypeArgs, SymbolReferencesFollowTheirVersions) {
  ContextBuilder b;
  // local l = List.new(): the constructor call's recorded list reaches every read of l.
  const ExprId constructor = b.expr(Expr::Call{.callee = b.constant(ValueType::function())});
  b.ctx().call_candidate_types[constructor] = {S};
  const SymbolIndex l = b.local("l", b.root(), constructor);
  EXPECT_EQ(collect_self_type_args(b.ctx(), b.ref(l, 0)), Args{S});

  // A later non-nil version of the same symbol goes back to the first.
  const std::uint64_t narrowed = b.assign(l, b.root(), b.expr(Expr::NonNilView{b.ref(l, 0)}));
  EXPECT_EQ(collect_self_type_args(b.ctx(), b.ref(l, narrowed)), Args{S});

  // A declared list on the version answers before its source.
  const SymbolIndex d = b.local("d", b.root(), constructor);
  // The source of this version is still the constructor with {S}, so getting {N, N} shows that the
  // version's own list is asked first.
  b.ctx().symbol_mut(d).versions[0].alt_types = {N, N};
  EXPECT_EQ(collect_self_type_args(b.ctx(), b.ref(d, 0)), (Args{N, N}));

  // Neither a source expression nor a declared list, which is an ordinary state and gives an empty
  // answer.
  const SymbolIndex bare = b.local("bare", b.root());
  EXPECT_TRUE(collect_self_type_args(b.ctx(), b.ref(bare, 0)).empty());
  // The symbol has only the versions made above, so an index of 7 must yield an empty list instead
  // of reading past the end.
  EXPECT_TRUE(collect_self_type_args(b.ctx(), b.ref(l, 7)).empty()) << "a version past the end";
}

// Class Box<T> with fields whose annotations name List instances; List<U> is a class.
struct BoxFixture {
  // Members are initialised in declaration order, and those below use b and then box, so b has to
  // stay first and receiver after box.
  ContextBuilder b;
  TableIndex list = b.table(generic_class("List", {"U"}));
  TableIndex box = b.table(generic_class("Box", {"T"}));
  ExprId receiver = b.constant(ValueType::table(box));
  // Only List is registered by name, because field annotations refer to it as text; Box is reached
  // through its table index.
  BoxFixture() { b.ctx().classes.insert("List", list); }
  void add(std::string name, FieldInfo f) { b.ctx().table_mut(box).fields.insert_or_assign(name, std::move(f)); }
  // Each call makes a separate expression, so lists can be recorded on one value without touching
  // the others.
  ExprId value() { return b.constant(ValueType::table(list)); }
};

TEST(SelfTypeArgs, AFieldAnnotatedWithConcreteArgumentsIsLoweredOncePerClassAndField) {
  BoxFixture f;
  f.add("numbers", field_with(AnnotationType::parameterized("List", {AnnotationType::simple("number")}), f.value()));
  const ExprId access = f.b.field(f.receiver, "numbers");
  EXPECT_EQ(collect_self_type_args(f.b.ctx(), access), Args{N});
  // The list names no class parameter, so it is the same for every receiver and can be stored
  // under the class and the field name.
  EXPECT_EQ(f.b.ctx().calls.field_self_type_args.at(f.box).at("numbers"), Args{N});
  // The cache answers from now on, even for another access of the same field.
  f.b.ctx().table_mut(f.box).fields.find("numbers")->annotation =
      AnnotationType::parameterized("List", {AnnotationType::simple("string")});
  // The annotation now says string and the access is a new expression, yet the answer is still
  // {N}. Changing a field's annotation after its first lookup has no effect on the list.
  EXPECT_EQ(collect_self_type_args(f.b.ctx(), f.b.field(f.receiver, "numbers")), Args{N});
  // Nothing had to be substituted for a receiver, so the per-access map stays untouched.
  EXPECT_TRUE(f.b.ctx().calls.bound_field_self_type_args.empty());
}

TEST(SelfTypeArgs, AFieldNamingTheClassParameterIsBoundPerReceiver) {
  BoxFixture f;
  f.add("items", field_with(AnnotationType::parameterized("List", {AnnotationType::simple("T")}), f.value()));
  auto& ctx = f.b.ctx();

  // Through a receiver whose list is [number]: substituted and kept for the access.
  const ExprId typed_receiver = f.b.constant(ValueType::table(f.box));
  ctx.call_candidate_types[typed_receiver] = {N};
  const ExprId bound_access = f.b.field(typed_receiver, "items");
  const Args bound = collect_self_type_args(ctx, bound_access);
  BindingMap t_is_number;
  t_is_number.emplace("T", N);
  // Box's T pairs with number from the receiver's list, and List<T> then yields that substituted T
  // as its only argument.
  const Args expected{substitute_type_vars_fresh(ctx, ValueType::type_variable("T"), t_is_number)};
  EXPECT_EQ(bound, expected);
  // The key is the access expression rather than class and field, since another receiver of the
  // same class may bind T differently.
  EXPECT_EQ(ctx.calls.bound_field_self_type_args.at(bound_access), expected);

  // Through a receiver without a list: the variable stays, and a stale entry goes.
  const ExprId plain_access = f.b.field(f.receiver, "items");
  // Seeded by hand to stand for a binding made while the receiver still had a list. The lookup has
  // to erase it, or readers of the map would go on seeing {S}.
  ctx.calls.bound_field_self_type_args[plain_access] = {S};
  EXPECT_EQ(collect_self_type_args(ctx, plain_access), Args{ValueType::type_variable("T")});
  EXPECT_FALSE(ctx.calls.bound_field_self_type_args.contains(plain_access));
  EXPECT_TRUE(ctx.calls.field_self_type_args.empty()) << "receiver-dependent lists are not cached by field";
}

TEST(SelfTypeArgs, UnannotatedFieldsTakeTheFirstRecordedValue) {
  BoxFixture f;
  auto& ctx = f.b.ctx();
  const ExprId first = f.value();
  const ExprId second = f.value();
  const ExprId third = f.value();
  ctx.call_candidate_types[second] = {S};
  ctx.call_candidate_types[third] = {N};
  f.add("later", field_with(std::nullopt, first, {second, third}));
  // The field's first value has no list, so the search moves on to second and finds {S}; third is
  // not reached and its {N} is not merged in.
  EXPECT_EQ(collect_self_type_args(ctx, f.b.field(f.receiver, "later")), Args{S});
  // Once the first value has a list it wins over {S}. A list recorded later can change the answer,
  // which is why this path must not be cached.
  ctx.call_candidate_types[first] = {N, S};
  EXPECT_EQ(collect_self_type_args(ctx, f.b.field(f.receiver, "later")), (Args{N, S})) << "nothing was cached";
  EXPECT_TRUE(ctx.calls.field_self_type_args.empty());
}

TEST(SelfTypeArgs, FieldAccessesThatReachNoOwnFieldKnowNothing) {
  BoxFixture f;
  auto& ctx = f.b.ctx();
  const TableIndex parent = f.b.table();
  const ExprId listed = f.value();
  ctx.call_candidate_types[listed] = {S};
  // The parent's field carries a recorded {S}, so a lookup that climbed to the parent would return
  // {S} and fail the check instead of passing by chance.
  ctx.table_mut(parent).fields.insert_or_assign("inherited", field_with(std::nullopt, listed));
  ctx.table_mut(f.box).parents.push_back(parent);

  const ExprId not_a_table = f.b.constant(N);
  // One member of the union does own the field, and still nothing is returned: the receiver has to
  // be a single table.
  const ExprId union_of_tables =
      f.b.constant(ValueType::union_of({ValueType::table(f.box), ValueType::table(parent)}));
  const ExprId no_type = f.b.expr(Expr::Unknown{});
  struct Case {
    const char* name;
    ExprId access;
  };
  const std::vector<Case> cases = {
      {"missing field", f.b.field(f.receiver, "missing")},
      {"inherited field", f.b.field(f.receiver, "inherited")},
      {"receiver not a table", f.b.field(not_a_table, "inherited")},
      {"receiver a union of tables", f.b.field(union_of_tables, "inherited")},
      {"receiver without a type", f.b.field(no_type, "inherited")},
  };
  for (const Case& c : cases) EXPECT_TRUE(collect_self_type_args(ctx, c.access).empty()) << c.name;
  // A miss leaves no cache entry either, so a field added or a receiver typed later can still be
  // found.
  EXPECT_TRUE(ctx.calls.field_self_type_args.empty());
}

TEST(SelfTypeArgs, ARecordedListAnswersBeforeTheFieldAnnotation) {
  BoxFixture f;
  f.add("numbers", field_with(AnnotationType::parameterized("List", {AnnotationType::simple("number")}), f.value()));
  const ExprId access = f.b.field(f.receiver, "numbers");
  // Recorded on the access expression itself and made to differ from the annotated List<number>,
  // so the two sources can be told apart.
  f.b.ctx().call_candidate_types[access] = {S};
  EXPECT_EQ(collect_self_type_args(f.b.ctx(), access), Args{S});
  // The annotation was never lowered on this path, otherwise {N} would now sit in the cache for
  // this field.
  EXPECT_TRUE(f.b.ctx().calls.field_self_type_args.empty());
}

// A<T> gives its parent B<U> the arguments `parent_args`.
struct ChainFixture {
  ContextBuilder b;
  TableIndex parent = b.table(generic_class("B", {"U"}));
  TableIndex child = b.table(generic_class("A", {"T"}));
  explicit ChainFixture(std::vector<ValueType> parent_args) {
    // The parent is entered in both lists. class_chain_bindings follows parent_type_args, which
    // pairs the parent with the arguments its child gives it; the cycle test further down fills
    // only that one.
    b.ctx().table_mut(child).parents.push_back(parent);
    b.ctx().table_mut(child).parent_type_args.push_back({parent, std::move(parent_args)});
  }
};

// Uses insert_or_assign, so a name given twice keeps its last type, the same rule the chain
// bindings follow.
BindingMap self_bindings_of(std::vector<std::pair<std::string, ValueType>> pairs) {
  BindingMap out;
  for (auto& [name, type] : pairs) out.insert_or_assign(name, type);
  return out;
}

TEST(ClassChainBindings, ParentsTakeTheArgumentsTheirChildGivesThem) {
  ChainFixture concrete({S});
  // A<T> with the parent B<string>, entered with {number}: A binds T to number, but B's U is
  // string, because the parent's argument does not mention T.
  const auto chain = class_chain_bindings(concrete.b.ctx(), concrete.child, Args{N});
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain[0], std::pair(concrete.child, self_bindings_of({{"T", N}})));
  EXPECT_EQ(chain[1], std::pair(concrete.parent, self_bindings_of({{"U", S}})));

  // A<T>: B<T>: the parent's argument is the child's variable, substituted.
  ChainFixture passed({ValueType::type_variable("T")});
  auto& ctx = passed.b.ctx();
  const auto through = class_chain_bindings(ctx, passed.child, Args{N});
  ASSERT_EQ(through.size(), 2u);
  // Computed by substitution instead of written as N, so the check holds even if a substituted
  // type is not equal to a plain number.
  const ValueType u = substitute_type_vars_fresh(ctx, ValueType::type_variable("T"), self_bindings_of({{"T", N}}));
  EXPECT_EQ(through[1], std::pair(passed.parent, self_bindings_of({{"U", u}})));
}

TEST(ClassChainBindings, PairsUpToTheShorterListAndALaterRepeatedNameWins) {
  struct Case {
    const char* name;
    std::vector<std::string> params;
    Args args;
    BindingMap expected;
  };
  // Pairing goes by position and stops at the shorter list. {K, V} with {S} binds K and leaves V
  // out of the map, {K} with {S, N} ignores N, and {K, K} with {S, N} first binds K to S and then
  // overwrites it with N.
  const std::vector<Case> cases = {
      {"fewer arguments", {"K", "V"}, {S}, self_bindings_of({{"K", S}})},
      {"more arguments", {"K"}, {S, N}, self_bindings_of({{"K", S}})},
      {"no arguments", {"K"}, {}, {}},
      {"repeated name", {"K", "K"}, {S, N}, self_bindings_of({{"K", N}})},
  };
  for (const Case& c : cases) {
    ContextBuilder b;
    const TableIndex t = b.table(generic_class("C", c.params));
    const auto chain = class_chain_bindings(b.ctx(), t, c.args);
    // The class has no parents, so the chain holds the class alone and the one map is the result
    // of the pairing.
    ASSERT_EQ(chain.size(), 1u) << c.name;
    EXPECT_EQ(chain[0].second, c.expected) << c.name;
  }
}

TEST(ClassChainBindings, SharedAncestorsAreListedPerPathButExpandedOnceAndCyclesEnd) {
  ContextBuilder b;
  auto& ctx = b.ctx();
  const TableIndex a = b.table(), l = b.table(), r = b.table(), d = b.table(), top = b.table();
  // The argument lists are empty, so the maps do not matter and only the order of the tables is
  // under test.
  auto give = [&](TableIndex child, TableIndex parent) { ctx.table_mut(child).parent_type_args.push_back({parent, {}}); };
  give(a, l);
  give(a, r);
  give(l, d);
  give(r, d);
  give(d, top);
  give(top, a);  // back to the start
  std::vector<TableIndex> order;
  for (const auto& [table, bindings] : class_chain_bindings(ctx, a, {})) order.push_back(table);
  // Depth first through the stack: the parent pushed last is expanded first.
  EXPECT_EQ(order, (std::vector<TableIndex>{a, l, r, d, top, a, d}));
}

TEST(FieldGenericBindings, TheFirstDefinitionFoundUpTheChainDecides) {
  const AnnotationType annotated = AnnotationType::simple("U");
  struct Case {
    const char* name;
    bool child_has, child_annotated, same_definition;
    BindingMap expected;
  };
  // Traced with T as number and U as string. Without a field on the child the parent decides,
  // giving U. An unannotated child field still ends the search, with an empty map. An annotated
  // one gives the child's own T.
  const std::vector<Case> cases = {
      {"only the parent declares it", false, false, false, self_bindings_of({{"U", S}})},
      {"the child declares it unannotated", true, false, false, {}},
      {"the child declares it annotated", true, true, false, self_bindings_of({{"T", N}})},
      {"both hold the same definition", true, true, true, self_bindings_of({{"U", S}})},
  };
  for (const Case& c : cases) {
    // The parent gets string and the child's receiver gets number, so the expected maps differ in
    // both name and type and cannot be mixed up.
    ChainFixture f({S});
    auto& ctx = f.b.ctx();
    const ExprId parent_value = f.b.constant(N);
    ctx.table_mut(f.parent).fields.insert_or_assign("get", field_with(annotated, parent_value));
    if (c.child_has) {
      // Two fields count as the same definition when they share the value expression. The child
      // then merely repeats the parent's field, and the parent's binding applies even though the
      // child's entry is annotated.
      const ExprId value = c.same_definition ? parent_value : f.b.constant(N);
      ctx.table_mut(f.child).fields.insert_or_assign(
          "get", field_with(c.child_annotated ? std::optional(annotated) : std::nullopt, value));
    }
    const ExprId receiver = f.b.constant(ValueType::table(f.child));
    ctx.call_candidate_types[receiver] = {N};
    EXPECT_EQ(field_generic_bindings(ctx, receiver, f.child, "get"), c.expected) << c.name;
  }
}

TEST(FieldGenericBindings, AClassWithoutParametersOrParentArgumentsBindsNothing) {
  ContextBuilder b;
  const TableIndex plain = b.table();
  b.ctx().table_mut(plain).fields.insert_or_assign("get", field_with(AnnotationType::simple("T"), b.constant(N)));
  const ExprId receiver = b.constant(ValueType::table(plain));
  // The receiver does have a list, but the class has no parameter name to pair it with, so the T
  // in the field's annotation stays unbound.
  b.ctx().call_candidate_types[receiver] = {N};
  EXPECT_TRUE(field_generic_bindings(b.ctx(), receiver, plain, "get").empty());
}

TEST(RecordReturnedSelfTypeArgs, DeclaredPositionsComeFirstThenTheReceiversList) {
  ContextBuilder b;
  auto& ctx = b.ctx();
  Function method;
  method.generic_constraints_raw = {{"T", std::nullopt}};
  const FunctionIndex f = b.function(std::move(method));
  const ExprId receiver = b.constant(ValueType::table());
  ctx.call_candidate_types[receiver] = {N};
  // The receiver also serves as callee only because a call needs one; the function is given the
  // receiver separately.
  const ExprId call = b.expr(Expr::Call{.callee = receiver});

  const std::vector<AnnotationType> declared = {AnnotationType::simple("T")};
  // The declared T fills position 0 and the receiver's {N} is appended after it, so the recorded
  // list has two entries with N at index 1.
  record_returned_self_type_args(ctx, declared, f, self_bindings_of({{"T", S}}), receiver, call);
  const Args& recorded = ctx.call_candidate_types.at(call);
  ASSERT_EQ(recorded.size(), 2u) << "a declared position is kept even when it lowers to nothing";
  EXPECT_EQ(recorded[1], N);

  // Nothing declared and a receiver without a list: the earlier entry stays.
  const ExprId bare_receiver = b.constant(ValueType::table());
  // An empty result must not be written, or resolving the call again with less information would
  // wipe the two entries recorded above. The next line repeats this for a call without any
  // receiver.
  record_returned_self_type_args(ctx, {}, f, {}, bare_receiver, call);
  record_returned_self_type_args(ctx, {}, f, {}, std::nullopt, call);
  EXPECT_EQ(ctx.call_candidate_types.at(call).size(), 2u);

  // Only the receiver's list: copied as it is.
  const ExprId other_call = b.expr(Expr::Call{.callee = receiver});
  // With nothing declared, the receiver's list starts at index 0 instead of following declared
  // positions.
  record_returned_self_type_args(ctx, {}, f, {}, receiver, other_call);
  EXPECT_EQ(ctx.call_candidate_types.at(other_call), Args{N});
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve_call
