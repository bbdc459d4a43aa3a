// Parameter annotations: the annotation's type once per untyped parameter version, and
// the move of a parameter typed as a class copy onto the class map's table.
#include <gtest/gtest.h>

#include "engine/analysis/resolve/iteration_steps.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "resolve_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using resolve::apply_param_annotations;

// Returns a reference into the context, so it shows the current type only until the symbol's
// versions are changed. The name has to exist, since the lookup result is dereferenced unchecked.
const std::optional<ValueType>& first_type(const Resolved& r, std::string_view name) {
  return r.ctx.version(*r.symbol_named(name), 0).resolved;
}

TEST(ParamAnnotations, AnnotatedParameterTypedOnceOthersUntouched) {
  Resolved r = build_only("---@param b string\nlocal function f(a, b) end\n");
  AnalysisContext& ctx = r.ctx;
  // The return value tells whether the step changed something, which is how a repeated pass can
  // recognise that it has nothing left to do.
  EXPECT_TRUE(apply_param_annotations(ctx, ctx.functions.size()));
  EXPECT_EQ(first_type(r, "b"), ValueType::string());
  EXPECT_FALSE(first_type(r, "a").has_value());
  // Typed now: the annotation is not applied again.
  EXPECT_FALSE(apply_param_annotations(ctx, ctx.functions.size()));
}

TEST(ParamAnnotations, TypedParameterKeepsItsType) {
  Resolved r = build_only("---@param b string\nlocal function f(b) end\n");
  // The number contradicts the annotated string on purpose: if the annotation were applied after
  // all, the type would visibly change.
  r.ctx.symbol_mut(*r.symbol_named("b")).versions[0].resolved = ValueType::number();
  EXPECT_FALSE(apply_param_annotations(r.ctx, r.ctx.functions.size()));
  EXPECT_EQ(first_type(r, "b"), ValueType::number());
}

TEST(ParamAnnotations, FunctionsPastTheCountAreNotVisited) {
  Resolved r = build_only("---@param b string\nlocal function f(b) end\n");
  // The count is an upper bound on the functions visited, so 0 visits none even though the file
  // has an annotated one.
  EXPECT_FALSE(apply_param_annotations(r.ctx, 0));
  EXPECT_FALSE(first_type(r, "b").has_value());
}

TEST(ParamAnnotations, RepeatedNameTypesItsVersionsInOrder) {
  ContextBuilder b;
  const ScopeIndex body = b.scope(b.root());
  const SymbolIndex x = b.local("x", body);
  // Adds version 1 to the symbol. The first `x` in the argument list then takes version 0 with
  // number, and the second takes version 1 with string.
  b.assign(x, body);
  Function f;
  f.scope = body;
  f.args = {x, x};
  f.param_annotations = {annotations::AnnotationType::simple("number"), annotations::AnnotationType::simple("string")};
  b.function(std::move(f));
  AnalysisContext& ctx = b.ctx();
  EXPECT_TRUE(apply_param_annotations(ctx, 1));
  EXPECT_EQ(ctx.version(x, 0).resolved, ValueType::number());
  EXPECT_EQ(ctx.version(x, 1).resolved, ValueType::string());
}

// Keeps the builder together with the indices, which have meaning only in that builder's context.
struct ClassCopy {
  ContextBuilder b;
  TableIndex class_table;
  TableIndex copy;
  SymbolIndex param;
};

// A parameter typed as a file table named like a class whose map entry is another table.
ClassCopy class_copy_case(bool copy_has_metatable) {
  ClassCopy c;
  TableInfo cls;
  cls.name = "Foo";
  c.class_table = c.b.table(cls);
  // The class map points to `class_table`, while the parameter is typed as the other table named
  // Foo. That mismatch is what the move resolves.
  c.b.ctx().classes.insert("Foo", c.class_table);
  TableInfo copy;
  copy.name = "Foo";
  // The only difference between the two variants: a table that extends another keeps its own
  // identity.
  if (copy_has_metatable) copy.extends = c.class_table;
  c.copy = c.b.table(copy);
  const ScopeIndex body = c.b.scope(c.b.root());
  c.param = c.b.local("p", body);
  c.b.resolve(c.param, 0, ValueType::table(c.copy));
  Function f;
  f.scope = body;
  f.args = {c.param};
  f.param_annotations = {annotations::AnnotationType::simple("")};
  c.b.function(std::move(f));
  return c;
}

TEST(ParamAnnotations, ClassCopyMovesToTheClassTableOnce) {
  ClassCopy c = class_copy_case(false);
  AnalysisContext& ctx = c.b.ctx();
  EXPECT_TRUE(apply_param_annotations(ctx, 1));
  EXPECT_EQ(ctx.version(c.param, 0).resolved, ValueType::table(c.class_table));
  // The parameter now has the class map's own table, so a second pass finds nothing to move and
  // reports no change.
  EXPECT_FALSE(apply_param_annotations(ctx, 1));
}

TEST(ParamAnnotations, TableWithMetatableIsNeverMoved) {
  ClassCopy c = class_copy_case(true);
  EXPECT_FALSE(apply_param_annotations(c.b.ctx(), 1));
  EXPECT_EQ(c.b.ctx().version(c.param, 0).resolved, ValueType::table(c.copy));
}

// The parameter and its table come from the store, which the file's context may read but does not
// alter.
TEST(ParamAnnotations, SharedParameterIsReadButNotWritten) {
  TestStoreBuilder store;
  TableInfo copy;
  copy.name = "Foo";
  const TableIndex shared_copy = store.table(copy);
  const SymbolIndex shared_param = store.global("p", {ValueType::table(shared_copy)});
  ContextBuilder b(store.build());
  // The table itself has no name; the match runs from the copy's name Foo to the key in the class
  // map.
  const TableIndex class_table = b.table(TableInfo{});
  b.ctx().classes.insert("Foo", class_table);
  Function f;
  f.args = {shared_param};
  f.param_annotations = {annotations::AnnotationType::simple("")};
  b.function(std::move(f));
  // The step reports true here although the version keeps its type, so a true result alone does
  // not prove that a parameter was rewritten.
  EXPECT_TRUE(apply_param_annotations(b.ctx(), 1));
  EXPECT_EQ(b.ctx().version(shared_param, 0).resolved, ValueType::table(shared_copy));
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
