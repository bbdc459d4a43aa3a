// Type-variable substitution: plain types, intersections, and the instantiated
// function and table records it appends.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/resolve/short_types.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis::resolve_call {
namespace {

using testing::ContextBuilder;
using V = ValueType;

using testing::short_types::tv;

// Checks that binding type variables rewrites a type, and that functions and tables which mention
// a variable are copied into new context records. The tests build records in a ContextBuilder,
// substitute, and read the copy back through the index inside the returned type. From a function
// the work goes on to its parameter symbols, their versions, its return slots and the tables it
// reaches. The context's instantiated_records counter tells how many functions and tables were
// copied, and return_projection_pending tells that a projected return had no type yet. Plain types
// are rewritten in place of a copy and must leave the counter at zero.
BindingMap bind(std::vector<std::pair<std::string, V>> entries) {
  BindingMap out;
  for (auto& [name, type] : entries) out.insert_or_assign(name, std::move(type));
  return out;
}

// A parameter symbol in `scope` whose first version has `type`.
SymbolIndex param(ContextBuilder& b, const char* name, ScopeIndex scope, std::optional<V> type) {
  const SymbolIndex s = b.local(name, scope);
  // Without a type the symbol's first version stays unresolved.
  if (type) b.resolve(s, 0, *type);
  return s;
}

// `fun(x: <param>): <returns...>` declared in its own scope.
FunctionIndex function_of(ContextBuilder& b, std::optional<V> param_type, std::vector<V> returns) {
  Function f;
  // The scope has to exist before the parameter, which is declared in it. The remaining fields are
  // filled so that a copy can show what it keeps (annotations, optional flags) and what it drops
  // (generics, doc).
  f.scope = b.scope(b.root());
  f.args.push_back(param(b, "x", f.scope, std::move(param_type)));
  f.param_annotations.push_back(AnnotationType::simple("T"));
  f.param_optional.push_back(true);
  f.return_annotations = std::move(returns);
  f.generics.push_back({"T", std::nullopt});
  f.doc = "documented";
  return b.function(std::move(f));
}

struct PlainCase {
  const char* name;
  V input;
  BindingMap bindings;
  V expected;
};

TEST(TypeSubstitution, PlainTypesByVariant) {
  core::FunctionShape shape;
  shape.params.push_back({"a", tv("T"), true});
  shape.returns.push_back(V::union_of({tv("T"), V::nil()}));
  // The same shape after T is bound to number: the parameter and the union inside the return are
  // both rewritten, and the optional flag stays.
  core::FunctionShape shape_done;
  shape_done.params.push_back({"a", V::number(), true});
  shape_done.returns.push_back(V::union_of({V::number(), V::nil()}));

  // Substitution is a single pass: with T bound to U and U to number, T gives U and not number.
  // Unions are simplified again after binding, so T or "a" with T as string collapses to string.
  // An intersection loses its unbound variables: T and U with only T bound to number gives number,
  // and with neither bound an untyped table.
  const std::vector<PlainCase> cases = {
      {"unbound with no bindings", tv("T"), {}, tv("T")},
      {"unbound with other bindings", tv("T"), bind({{"U", V::number()}}), tv("T")},
      {"bound", tv("T"), bind({{"T", V::string()}}), V::string()},
      {"the bound type is not substituted again", tv("T"), bind({{"T", tv("U")}, {"U", V::number()}}), tv("U")},
      {"union with nil", V::union_of({tv("T"), V::nil()}), bind({{"T", V::number()}}),
       V::union_of({V::number(), V::nil()})},
      {"union members absorb once bound", V::union_of({tv("T"), V::string_literal("a")}),
       bind({{"T", V::string()}}), V::string()},
      {"secret", V::secret(tv("T")), bind({{"T", V::string()}}), V::string().make_secret()},
      {"alias keeps its name", V::opaque_alias("Id", tv("T")), bind({{"T", V::number()}}),
       V::opaque_alias("Id", V::number())},
      {"function shape", V::function_sig(shape), bind({{"T", V::number()}}), V::function_sig(shape_done)},
      {"case-insensitive left alone", V::case_insensitive(tv("T")), bind({{"T", V::number()}}),
       V::case_insensitive(tv("T"))},
      {"unbound intersection is an untyped table", V::intersection({tv("T"), tv("U")}), {}, V::table()},
      {"intersection drops unbound variables", V::intersection({tv("T"), tv("U")}), bind({{"T", V::number()}}),
       V::number()},
  };
  for (const PlainCase& c : cases) {
    // A fresh context for each row starts the counter at zero, so the second expectation proves
    // that this row appended nothing. That holds for the function shape too, which lives inside
    // the type and not in a record.
    ContextBuilder b;
    EXPECT_EQ(substitute_type_vars_fresh(b.ctx(), c.input, c.bindings), c.expected) << c.name;
    EXPECT_EQ(b.ctx().calls.instantiated_records, 0u) << c.name;
  }
}

TEST(TypeSubstitution, SecretTableLosesTheWrapperAsMakeSecretDoes) {
  ContextBuilder b;
  const TableIndex t = b.table();
  const V got = substitute_type_vars_fresh(b.ctx(), V::secret(tv("T")), bind({{"T", V::table(t)}}));
  // Taken together, the two expectations say that make_secret leaves a table as it is, so the
  // wrapper around T is gone once T turns out to be a table.
  EXPECT_EQ(got, V::table(t).make_secret());
  EXPECT_EQ(got, V::table(t));
}

TEST(TypeSubstitution, IntersectionsDropNilsFlattenAndKeepOneTablePerName) {
  ContextBuilder b;
  TableInfo named;
  named.name = "Frame";
  // Two separate records share the name "Frame", so the duplicate can only be recognised by name
  // and not by index.
  const TableIndex frame = b.table(named);
  const TableIndex frame_again = b.table(named);
  const TableIndex plain_a = b.table();
  const TableIndex plain_b = b.table();
  TableInfo fielded;
  // One field is enough to keep an unnamed table from counting as plain.
  fielded.fields.try_emplace("x", FieldInfo{});
  const TableIndex unnamed_with_field = b.table(fielded);

  struct Case {
    const char* name;
    V input;
    BindingMap bindings;
    V expected;
  };
  // Nils are dropped as long as something else remains; when all members are nil, both stay. Of
  // several plain tables the first is kept, so plain_b gives way to plain_a. Two rows have empty
  // bindings and no variables, which shows that the tidying does not depend on a variable being
  // replaced. Flattening keeps the order: number and boolean take the place of T, ahead of string.
  const std::vector<Case> cases = {
      {"a named class twice and nil", V::intersection({V::table(frame), tv("T"), V::nil()}),
       bind({{"T", V::table(frame_again)}}), V::table(frame)},
      {"only nils stay", V::intersection({V::nil(), tv("T")}), bind({{"T", V::nil()}}),
       V::intersection({V::nil(), V::nil()})},
      {"one plain table survives", V::intersection({V::table(plain_a), V::table(plain_b), V::number()}), {},
       V::intersection({V::table(plain_a), V::number()})},
      {"an unnamed table with fields is not plain",
       V::intersection({V::table(plain_a), V::table(unnamed_with_field), V::table(plain_b)}), {},
       V::intersection({V::table(plain_a), V::table(unnamed_with_field)})},
      {"nested intersections are flattened one level", V::intersection({tv("T"), V::string()}),
       bind({{"T", V::intersection({V::number(), V::boolean()})}}),
       V::intersection({V::number(), V::boolean(), V::string()})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(substitute_type_vars_fresh(b.ctx(), c.input, c.bindings), c.expected) << c.name;
  }
}

TEST(TypeSubstitution, FunctionWithoutTypeVariablesIsKeptAndAppendsNothing) {
  ContextBuilder b;
  // The function still lists T among its generics and in a parameter annotation, but its parameter
  // and return types hold no variable. Only those types decide whether a copy is made.
  const FunctionIndex f = function_of(b, V::number(), {V::string()});
  // The sizes are read once the function is built, so any growth seen below would come from the
  // substitution.
  const std::size_t functions = b.ctx().functions.size();
  const std::size_t symbols = b.ctx().symbols.size();
  const std::size_t scopes = b.ctx().scopes.size();
  EXPECT_EQ(substitute_type_vars_fresh(b.ctx(), V::function(f), bind({{"T", V::number()}})), V::function(f));
  EXPECT_EQ(b.ctx().functions.size(), functions);
  EXPECT_EQ(b.ctx().symbols.size(), symbols);
  EXPECT_EQ(b.ctx().scopes.size(), scopes);
}

TEST(TypeSubstitution, GenericFunctionBecomesAnInstantiatedCopy) {
  ContextBuilder b;
  const FunctionIndex f = function_of(b, tv("T"), {tv("T")});
  // Read after the original was built, so the difference checked at the end belongs to the copy
  // alone.
  const std::uint32_t order_before = b.ctx().next_version_order;
  const V got = substitute_type_vars_fresh(b.ctx(), V::function(f), bind({{"T", V::string()}}));
  ASSERT_TRUE(got.function_index());
  const FunctionIndex copy = *got.function_index();
  EXPECT_NE(copy, f);
  const Function& g = b.ctx().function(copy);
  ASSERT_EQ(g.args.size(), 1u);
  const Symbol& x = b.ctx().symbol(g.args[0]);
  EXPECT_EQ(x.name, SymbolName::name("x"));
  EXPECT_EQ(x.scope, g.scope);
  ASSERT_EQ(x.versions.size(), 1u);
  EXPECT_EQ(x.versions[0].resolved, V::string());
  EXPECT_EQ(x.versions[0].scope, g.scope);
  EXPECT_EQ(g.return_annotations, std::vector<V>{V::string()});
  ASSERT_EQ(g.rets.size(), 1u);
  const Symbol& ret = b.ctx().symbol(g.rets[0]);
  // A return slot's symbol is named after its function, so the copy needs slots under its own
  // index and cannot share those of the original.
  EXPECT_EQ(ret.name, SymbolName::function_ret(copy, 0));
  EXPECT_EQ(ret.versions[0].resolved, V::string());
  EXPECT_TRUE(g.generics.empty());
  EXPECT_FALSE(g.doc);
  // Annotations are carried over as written: this one still spells T although the parameter's type
  // is now string.
  EXPECT_EQ(g.param_annotations, std::vector<AnnotationType>{AnnotationType::simple("T")});
  EXPECT_EQ(g.param_optional, std::vector<bool>{true});
  // The new scope has no parent and is reached only through the function.
  EXPECT_FALSE(b.ctx().scope(g.scope).parent);
  EXPECT_TRUE(b.ctx().scope(g.scope).symbols.empty());
  // A scope and three versions (parameter, return slot) took sequence numbers.
  EXPECT_EQ(b.ctx().next_version_order, order_before + 3);
  EXPECT_EQ(b.ctx().calls.instantiated_records, 1u);
}

TEST(TypeSubstitution, EveryInstantiationAppendsANewRecord) {
  ContextBuilder b;
  const FunctionIndex f = function_of(b, tv("T"), {tv("T")});
  // Both calls have the same input and the same empty bindings and still give different indices.
  // Instantiations are not shared, so two results that mean the same cannot be compared by index.
  const V first = substitute_type_vars_fresh(b.ctx(), V::function(f), {});
  const V second = substitute_type_vars_fresh(b.ctx(), V::function(f), {});
  ASSERT_TRUE(first.function_index() && second.function_index());
  EXPECT_NE(*first.function_index(), *second.function_index());
  // Empty bindings still copy: the variables stay, the generics go.
  EXPECT_EQ(b.ctx().function(*first.function_index()).return_annotations, std::vector<V>{tv("T")});
  EXPECT_TRUE(b.ctx().function(*first.function_index()).generics.empty());
  EXPECT_EQ(b.ctx().calls.instantiated_records, 2u);
}

TEST(TypeSubstitution, RepeatedParameterSymbolReadsItsNextVersion) {
  ContextBuilder b;
  Function f;
  f.scope = b.scope(b.root());
  const SymbolIndex s = param(b, "a", f.scope, tv("T"));
  // This gives the symbol a second version, typed number on the next line, after version 0, which
  // has the type T.
  b.assign(s, f.scope);
  b.resolve(s, 1, V::number());
  // Listing one symbol twice makes each occurrence read its own version: the first takes version
  // 0, where T becomes string, and the second takes version 1, which is number. The copy then has
  // two separate symbols.
  f.args = {s, s};
  const FunctionIndex id = b.function(std::move(f));
  const V got = substitute_type_vars_fresh(b.ctx(), V::function(id), bind({{"T", V::string()}}));
  const Function& g = b.ctx().function(*got.function_index());
  ASSERT_EQ(g.args.size(), 2u);
  EXPECT_EQ(b.ctx().symbol(g.args[0]).versions[0].resolved, V::string());
  EXPECT_EQ(b.ctx().symbol(g.args[1]).versions[0].resolved, V::number());
  // The original left param_optional empty; the copy fills it with one false for each parameter.
  EXPECT_EQ(g.param_optional, (std::vector<bool>{false, false}));
}

TEST(TypeSubstitution, RecursiveRecordsTerminateLeavingTheInnerReference) {
  ContextBuilder b;
  // fun(x: Node): T where Node = { next: <this function>, value: T }
  const TableIndex node = b.table();
  // The cycle has to be tied in steps: the table comes first because the function's parameter
  // needs it, and its fields are added later through table_mut because one of them needs the
  // function.
  const FunctionIndex f = function_of(b, V::table(node), {tv("T")});
  FieldInfo next;
  next.ty = V::function(f);
  FieldInfo value;
  value.ty = tv("T");
  b.ctx().table_mut(node).fields.try_emplace("next", next);
  b.ctx().table_mut(node).fields.try_emplace("value", value);

  // The test passes its own list instead of calling the fresh variant, so that it can check that
  // every entry is taken off again on the way out.
  std::vector<std::uint64_t> in_progress;
  const V got = substitute_type_vars(b.ctx(), V::function(f), bind({{"T", V::number()}}), in_progress);
  EXPECT_TRUE(in_progress.empty());
  const Function& g = b.ctx().function(*got.function_index());
  const std::optional<V>& param_type = b.ctx().symbol(g.args[0]).versions[0].resolved;
  ASSERT_TRUE(param_type && param_type->table_index());
  const TableInfo& node_copy = b.ctx().table(*param_type->table_index());
  // On reaching the function a second time, by way of Node, the substitution finds it still in
  // progress and answers with the original. The copied table's "next" therefore names f and not
  // the copy, while its "value" becomes number.
  EXPECT_EQ(node_copy.fields.find("next")->ty, V::function(f));
  EXPECT_EQ(node_copy.fields.find("value")->ty, V::number());
  // One function and one table were copied; the inner reference added no third record.
  EXPECT_EQ(b.ctx().calls.instantiated_records, 2u);
}

TEST(TypeSubstitution, TableCopyClearsWeakAndKeepsItsShape) {
  ContextBuilder b;
  const TableIndex parent = b.table();
  TableInfo box;
  box.name = "Box";
  box.generic_params = {"T"};
  box.parents = {parent};
  // The kind and the class flag are set away from their defaults, so that the copy falling back to
  // those of a new table can be seen below.
  box.kind = model::TABLE_STRING_ENUM;
  box.is_class = true;
  box.value_type = tv("T");
  box.field_visibility.insert_or_assign("item", model::VISIBILITY_PRIVATE);
  FieldInfo item;
  item.ty = V::union_of({tv("T"), V::nil()});
  item.weak = true;
  item.optional = true;
  item.flag_c = 3;
  box.fields.try_emplace("item", item);
  // A field without a type has nothing to substitute, yet its weak flag has to be cleared in the
  // copy as well.
  FieldInfo untyped;
  untyped.weak = true;
  box.fields.try_emplace("note", untyped);
  const TableIndex t = b.table(box);

  const V got = substitute_type_vars_fresh(b.ctx(), V::table(t), bind({{"T", V::string()}}));
  ASSERT_TRUE(got.table_index());
  // The copy must be a new record, or the checks below would read the original table.
  ASSERT_NE(*got.table_index(), t);
  const TableInfo& copy = b.ctx().table(*got.table_index());
  EXPECT_EQ(copy.name, "Box");
  EXPECT_EQ(copy.parents, std::vector<TableIndex>{parent});
  EXPECT_EQ(copy.generic_params, std::vector<std::string>{"T"});
  EXPECT_EQ(copy.value_type, V::string());
  EXPECT_EQ(copy.field_visibility, box.field_visibility);
  // What the copy does not carry over starts as in a new table.
  EXPECT_EQ(copy.kind, model::TABLE_NOT_ENUM);
  EXPECT_FALSE(copy.is_class);
  const FieldInfo* f = copy.fields.find("item");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->ty, V::union_of({V::string(), V::nil()}));
  EXPECT_FALSE(f->weak);
  EXPECT_TRUE(f->optional);
  EXPECT_EQ(f->flag_c, 3);
  ASSERT_NE(copy.fields.find("note"), nullptr);
  EXPECT_FALSE(copy.fields.find("note")->weak);
  EXPECT_EQ(b.ctx().calls.instantiated_records, 1u);

  // A table without type variables is answered unchanged.
  EXPECT_EQ(substitute_type_vars_fresh(b.ctx(), V::table(parent), bind({{"T", V::string()}})), V::table(parent));
  // Still 1 from the copy of Box: handing back the parent unchanged did not count.
  EXPECT_EQ(b.ctx().calls.instantiated_records, 1u);
}

TEST(TypeSubstitution, ParamsProjectionAppendsTheBoundFunctionsParameters) {
  ContextBuilder b;
  Function target;
  target.scope = b.scope(b.root());
  // The second parameter has the type U, and U is bound to string in the call below. It still
  // arrives as U, which shows that projected parameters are taken over without a substitution of
  // their own.
  target.args = {param(b, "a", target.scope, V::number()), param(b, "b", target.scope, tv("U"))};
  target.param_optional = {false, true};
  const FunctionIndex g = b.function(std::move(target));

  Function f;
  f.scope = b.scope(b.root());
  f.args = {param(b, "fn", f.scope, tv("F"))};
  f.is_vararg = true;
  // The projection names F, the type of the function's own parameter, so binding F to a function
  // tells which parameters replace the vararg.
  f.vararg_projection = annotations::UtilityParams{"F"};
  const FunctionIndex id = b.function(std::move(f));

  const V got = substitute_type_vars_fresh(b.ctx(), V::function(id), bind({{"F", V::function(g)}, {"U", V::string()}}));
  const Function& copy = b.ctx().function(*got.function_index());
  ASSERT_EQ(copy.args.size(), 3u);
  EXPECT_EQ(b.ctx().symbol(copy.args[1]).name, SymbolName::name("a"));
  EXPECT_EQ(b.ctx().symbol(copy.args[2]).versions[0].resolved, tv("U")) << "projected types are copied, not substituted";
  // The first false belongs to fn, whose function set no flags; the other two are the target's own
  // flags for a and b.
  EXPECT_EQ(copy.param_optional, (std::vector<bool>{false, false, true}));
  // The vararg was replaced by concrete parameters, so the flag goes. With F unbound there is
  // nothing to put in its place, and the flag stays.
  EXPECT_FALSE(copy.is_vararg);

  // Unbound: nothing appended, the vararg flag kept.
  const V unbound = substitute_type_vars_fresh(b.ctx(), V::function(id), {});
  EXPECT_EQ(b.ctx().function(*unbound.function_index()).args.size(), 1u);
  EXPECT_TRUE(b.ctx().function(*unbound.function_index()).is_vararg);
}

TEST(TypeSubstitution, ReturnsProjection) {
  ContextBuilder b;
  // h: no declared returns; its first return slot exists but has no type yet.
  Function pending;
  pending.scope = b.scope(b.root());
  const FunctionIndex h = b.function(std::move(pending));
  // The slot's name contains the function's index, so it can be declared only once the function
  // has been added.
  declare_symbol(b.ctx(), SymbolName::function_ret(h, 0), b.ctx().function(h).scope, {});
  // k: declared returns, kept as written.
  Function declared;
  declared.scope = b.scope(b.root());
  declared.return_annotations = {V::number(), tv("X")};
  const FunctionIndex k = b.function(std::move(declared));
  // m: an inferred, typed first return slot.
  Function inferred;
  inferred.scope = b.scope(b.root());
  const FunctionIndex m = b.function(std::move(inferred));
  const auto slot = declare_symbol(b.ctx(), SymbolName::function_ret(m, 0), b.ctx().function(m).scope, {});
  // Giving version 0 a type is the whole difference from h, whose slot is declared but untyped.
  b.resolve(slot.first, 0, V::boolean());
  // n: no return slot at all.
  Function bare;
  bare.scope = b.scope(b.root());
  const FunctionIndex n = b.function(std::move(bare));

  Function f;
  f.scope = b.scope(b.root());
  f.return_annotations = {V::any(), V::string()};
  // Only return 0 is projected. Its declared type any remains the answer when the projection
  // yields nothing, and the string after it stays last in every row.
  f.return_projections.emplace(0, annotations::UtilityReturns{"F", std::nullopt});
  const FunctionIndex id = b.function(std::move(f));

  struct Case {
    const char* name;
    BindingMap bindings;
    std::vector<V> returns;
    bool pending;
  };
  // A projection can widen the list: the two declared returns of k replace the single any, so two
  // returns become three. Only a slot that exists without a type raises the pending flag. A
  // function with no slot, or a binding that is no function, falls back to any without raising it.
  const std::vector<Case> cases = {
      {"slot not typed yet", bind({{"F", V::function(h)}}), {V::any(), V::string()}, true},
      {"declared returns copied", bind({{"F", V::function(k)}}), {V::number(), tv("X"), V::string()}, false},
      {"typed first slot", bind({{"F", V::function(m)}}), {V::boolean(), V::string()}, false},
      {"no slot", bind({{"F", V::function(n)}}), {V::any(), V::string()}, false},
      {"binding not a function", bind({{"F", V::number()}}), {V::any(), V::string()}, false},
  };
  for (const Case& c : cases) {
    // The flag lives in the context shared by the rows, so it is cleared first to let each row see
    // only what its own substitution did.
    b.ctx().call_state.return_projection_pending = false;
    const V got = substitute_type_vars_fresh(b.ctx(), V::function(id), c.bindings);
    const Function& copy = b.ctx().function(*got.function_index());
    EXPECT_EQ(copy.return_annotations, c.returns) << c.name;
    // The copy has one return slot for each return after the projection, not for each one declared
    // on the original.
    EXPECT_EQ(copy.rets.size(), c.returns.size()) << c.name;
    EXPECT_EQ(b.ctx().call_state.return_projection_pending, c.pending) << c.name;
  }
}

TEST(TypeSubstitution, CallSignaturesListTheFunctionsAppended) {
  ContextBuilder b;
  const FunctionIndex f = function_of(b, tv("T"), {tv("T")});
  const std::vector<GenericBinding> bindings = {{"T", V::number(), std::nullopt, {}}};
  std::vector<FunctionIndex> signatures;
  const std::optional<V> got =
      collect_call_signatures(b.ctx(), V::union_of({V::function(f), V::nil()}), CallInputs{ExprId(0), bindings},
                              signatures);
  ASSERT_TRUE(got);
  // The union has two members but only one is a function; nil adds no signature.
  ASSERT_EQ(signatures.size(), 1u);
  // The returned type has to name the copy listed in signatures and not f, so that the type and
  // the list speak of the same record.
  EXPECT_EQ(*got, V::union_of({V::function(signatures[0]), V::nil()}));
  EXPECT_EQ(b.ctx().function(signatures[0]).return_annotations, std::vector<V>{V::number()});
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve_call
