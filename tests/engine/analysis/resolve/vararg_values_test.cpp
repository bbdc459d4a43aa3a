// Values of `...` at file level and in functions, and the never-nil test.
#include <gtest/gtest.h>

#include <vector>

#include "engine/analysis/resolve/rules.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"
#include "short_types.hpp"
#include "resolve_fixture.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

using core::ValueType;
using namespace testing::short_types;
using testing::ContextBuilder;
using testing::TestStoreBuilder;

// Hand-built VarargValue expressions are resolved by id, position and a file-level flag, and the
// answers are compared with expected types. File-level reads draw on the context's addon_name and
// addon_table and on the store's addon_table_idx; function reads go through vararg_scopes to
// scope_event_payloads. One test takes its expressions from the IR build instead, so that index
// and flag come from real source text. The closing tests put constants and merges through
// expr_never_nil.
TEST(VarargValues, FileLevelValuesAreTheAddonNameAndNamespace) {
  ContextBuilder b;
  const ExprId id = b.expr(Expr::VarargValue{0, true});
  // Position 0 is the plain string type until addon_name is set, then the literal. Position 2 lies
  // past the two file-level values and is nil, not untyped.
  EXPECT_EQ(resolve_vararg_value(b.ctx(), id, 0, true), S);
  EXPECT_EQ(resolve_vararg_value(b.ctx(), id, 2, true), NIL);
  b.ctx().addon_name = "MyAddon";
  EXPECT_EQ(resolve_vararg_value(b.ctx(), id, 0, true), ValueType::string_literal("MyAddon"));

  TestStoreBuilder store;
  const TableIndex shared_ns = store.table();
  store.fields().addon_table_idx = shared_ns;
  ContextBuilder with_store(store.build());
  // `id` was made by the first builder, so this answer rests on the position and the context's
  // fields, not on an expression added to with_store.
  EXPECT_EQ(resolve_vararg_value(with_store.ctx(), id, 1, true), ValueType::table(shared_ns));
  const TableIndex own_ns = with_store.table();
  with_store.ctx().addon_table = own_ns;
  // Both tables are set now, and the context's own addon_table wins over the store's.
  EXPECT_EQ(resolve_vararg_value(with_store.ctx(), id, 1, true), ValueType::table(own_ns));
}

TEST(VarargValues, WithoutANamespaceTableEveryReadAppendsOne) {
  ContextBuilder b;
  const ExprId id = b.expr(Expr::VarargValue{1, true});
  // A table's index is its place in `tables`, so the size before the reads predicts both results:
  // `before` for the first, `before + 1` for the second.
  const std::size_t before = b.ctx().tables.size();
  const std::optional<ValueType> first = resolve_vararg_value(b.ctx(), id, 1, true);
  const std::optional<ValueType> second = resolve_vararg_value(b.ctx(), id, 1, true);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->table_index(), TableIndex(before));
  EXPECT_EQ(second->table_index(), TableIndex(before + 1));
  EXPECT_EQ(b.ctx().tables.size(), before + 2);
  EXPECT_TRUE(b.ctx().tables[before].is_bare());
  // The context's namespace field is not set by a read.
  EXPECT_EQ(b.ctx().addon_table, std::nullopt);
}

TEST(VarargValues, FunctionValuesComeFromTheNearestScopeWithPayloadTypes) {
  ContextBuilder b;
  // `inner` lies in `body`, while `other` hangs directly off the root. Payloads are recorded for
  // `body` alone, so a read in `inner` climbs one step to find them and a read in `other` reaches
  // the root without any.
  const ScopeIndex body = b.scope(b.root());
  const ScopeIndex inner = b.scope(body);
  const ScopeIndex other = b.scope(b.root());
  const ExprId in_inner = b.expr(Expr::VarargValue{0, false});
  const ExprId in_other = b.expr(Expr::VarargValue{0, false});
  const ExprId unmapped = b.expr(Expr::VarargValue{0, false});
  b.ctx().vararg_scopes[in_inner] = inner;
  b.ctx().vararg_scopes[in_other] = other;
  b.ctx().resolve.scope_event_payloads[body] = {S, N};

  struct Case {
    const char* what;
    ExprId id;
    std::uint64_t position;
    std::optional<ValueType> type;
  };
  const std::vector<Case> cases = {
      {"first", in_inner, 0, S},
      {"second", in_inner, 1, N},
      {"past the recorded values", in_inner, 2, std::nullopt},
      {"no scope on the way has values", in_other, 0, std::nullopt},
      {"no recorded scope", unmapped, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_vararg_value(b.ctx(), c.id, c.position, false), c.type) << c.what;
  }
  // The nearest scope's entry wins, even when it is shorter.
  b.ctx().resolve.scope_event_payloads[inner] = {ValueType::boolean()};
  // Position 0 now stops at `inner`. Position 1 has no type: the lookup does not climb on to
  // `body`, which still holds a number there.
  EXPECT_EQ(resolve_vararg_value(b.ctx(), in_inner, 0, false), ValueType::boolean());
  EXPECT_EQ(resolve_vararg_value(b.ctx(), in_inner, 1, false), std::nullopt);
}

TEST(VarargValues, TopOfAFileThroughTheIrBuild) {
  testing::ResolveSetup setup;
  setup.options.addon_name = "MyAddon";
  testing::Resolved r = testing::build_only("local name, ns, extra = ...\n", setup);
  std::vector<std::optional<ValueType>> types;
  for (std::size_t i = 0; i < r.ctx.exprs.size(); ++i) {
    if (const auto* v = r.ctx.exprs[i].as<Expr::VarargValue>()) {
      // Resolving can change the context, for example by appending a table, so the call works from
      // a copy of the node.
      const Expr::VarargValue value = *v;
      types.push_back(resolve_vararg_value(r.ctx, ExprId(i), value.index, value.file_level));
    }
  }
  // The walk gives `ns` the namespace table itself; `name` and `extra` stay values of `...`.
  EXPECT_EQ(types, (std::vector<std::optional<ValueType>>{ValueType::string_literal("MyAddon"), NIL}));
}

TEST(ExprNeverNil, NilMembersAndUntypedExpressionsMayBeNil) {
  ContextBuilder b;
  // A merge without members has none that may be nil, so the answer is true.
  EXPECT_TRUE(expr_never_nil(b.ctx(), b.expr(Expr::BranchMerge{})));
  const ExprId one = b.constant(ValueType::number_literal("1"));
  const ExprId nil = b.constant(NIL);
  struct Case {
    const char* what;
    ExprId id;
    bool never_nil;
  };
  // One member that may be nil spoils a whole merge. `any` counts as never nil, whereas an
  // expression without a type counts as possibly nil.
  const std::vector<Case> cases = {
      {"string or nil", b.constant(ValueType::union_pair(S, NIL)), false},
      {"any", b.constant(ValueType::any()), true},
      {"nil", nil, false},
      {"a string", b.constant(S), true},
      {"a merge of 1 and nil", b.expr(Expr::BranchMerge{{one, nil}}), false},
      {"a merge of typed members", b.expr(Expr::BranchMerge{{one, one}}), true},
      {"untyped", b.expr(Expr::Unknown{}), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expr_never_nil(b.ctx(), c.id), c.never_nil) << c.what;
  }
}

TEST(ExprNeverNil, DeeplyNestedMergesDoNotOverflow) {
  ContextBuilder b;
  ExprId inner = b.expr(Expr::BranchMerge{});
  // A walk that used one stack frame per merge would need 100,000 of them here. The expected
  // answer comes from the empty merge at the core.
  for (int i = 0; i < 100'000; ++i) inner = b.expr(Expr::BranchMerge{{inner}});
  EXPECT_TRUE(expr_never_nil(b.ctx(), inner));
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve
