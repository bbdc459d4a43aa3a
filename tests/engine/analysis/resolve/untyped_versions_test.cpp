// Untyped version retyping: versions with a source and no type get one; nil takes a
// forward declaration's type; the pass limit.
#include <gtest/gtest.h>

#include "engine/analysis/resolve/closing_steps.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/version_operations.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;

// Runs the pass that gives a type to symbol versions that have a source but no type, and checks
// what it fills in and what it leaves alone. Each test builds its symbols first and then calls
// this helper, which sizes the memo before starting the pass.
void retype(ContextBuilder& b) {
  resolve::size_memo(b.ctx());
  resolve::retype_untyped_versions(b.ctx());
}

TEST(UntypedVersions, SourcesResolvedAndTypedVersionsKept) {
  ContextBuilder b;
  const SymbolIndex untyped = b.local("a", b.root(), b.constant(ValueType::number()));
  const SymbolIndex typed = b.local("b", b.root(), b.constant(ValueType::number()));
  // Set to string against a number source, so that a pass overwriting existing types would be
  // noticed.
  b.resolve(typed, 0, ValueType::string());
  const SymbolIndex declared = b.local("c", b.root());
  retype(b);
  EXPECT_EQ(b.ctx().symbol(untyped).versions[0].resolved, ValueType::number());
  EXPECT_EQ(b.ctx().symbol(typed).versions[0].resolved, ValueType::string());
  // Declared without a value, so there is no source to take a type from and the version stays
  // untyped.
  EXPECT_FALSE(b.ctx().symbol(declared).versions[0].resolved.has_value());
}

TEST(UntypedVersions, NilTakesTheForwardDeclaredSymbolsType) {
  ContextBuilder b;
  // local f; ... function f() end: the nil version reads f's last version.
  const SymbolIndex f = b.local("f", b.root(), b.constant(ValueType::nil()));
  // Adds version 1 next to the nil version 0; its type is set by hand on the next line, as that is
  // what version 0 should take over.
  b.assign(f, b.root(), b.constant(ValueType::function()));
  b.resolve(f, 1, ValueType::function());
  b.ctx().ir_state.stub_global_overrides.insert_or_assign({f, 0}, f);
  // Makes sure the override is in effect before the pass runs; otherwise the final check would
  // fail for an unrelated reason.
  ASSERT_NE(resolve::nil_from_symbol_pair(b.ctx(), f, 0, ValueType::nil()), ValueType::nil());
  retype(b);
  EXPECT_EQ(b.ctx().symbol(f).versions[0].resolved, ValueType::function());
}

TEST(UntypedVersions, WorkLimitStoresNothing) {
  ContextBuilder b;
  const SymbolIndex a = b.local("a", b.root(), b.constant(ValueType::number()));
  // The work counter starts at the limit, so the pass has nothing left to spend, and even a plain
  // number constant is not stored.
  b.ctx().resolve_state.resolve_expr_calls = resolve::RESOLVE_WORK_LIMIT;
  retype(b);
  EXPECT_FALSE(b.ctx().symbol(a).versions[0].resolved.has_value());
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
