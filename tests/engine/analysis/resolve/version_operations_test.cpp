// Symbol-version operations: rebinding references in a scope, the narrowing test,
// the call behind a version, nil substitution, return counts and projections,
// untyped reads and the field value list.
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/version_operations.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using resolve::collect_field_value_exprs;
using resolve::function_return_count;
using resolve::nil_from_symbol_pair;
using resolve::rebind_scope_references;
using resolve::return_projection_call;
using resolve::version_call_target;
using resolve::version_is_narrowing;

// Each test sets up a few symbols, versions and expressions by hand and calls one of the version
// operations on them. The rebinding tests share LoopFixture and follow a fixed order: record reads
// of x, add versions, then call rebind_scope_references and look at the version each read now
// names. The narrowing test matters to them as well, because it helps decide which versions a read
// may skip. The remaining tests check lookups that start from a version, a call or a function, and
// the order in which field values are collected. This helper makes a definition node one offset
// long.
DefNode at(TextSize start) { return DefNode{start, start + 1, std::nullopt}; }

// The file [0, 100): a loop body [10, 50) and a sibling block [60, 80). `x` is
// declared at 0 in the root scope; the loop body assigns it at 30.
struct LoopFixture {
  // Has to stay the first member: the initializers of the members below call into it, and members
  // are initialized in declaration order.
  ContextBuilder b;
  ScopeIndex body = b.scope(b.root(), 10, 50, true);
  ScopeIndex sibling = b.scope(b.root(), 60, 80);
  // The initial constant gives x a version 0 with a source, which is the version the reads below
  // start from.
  SymbolIndex x = b.local("x", b.root(), b.constant(ValueType::number()), at(0));

  // The root scope already exists when the builder is made, so its range is set here and not
  // through `scope`.
  LoopFixture() { b.range(b.root(), 0, 100); }

  // A reference to `version` of x at `offset`, recorded as a read of x.
  ExprId read(std::uint64_t version, TextSize offset) {
    // The expression and its entry in symbol_references must both exist: the entry supplies the
    // offset that places the read in a scope, the expression holds the version that rebinding
    // changes.
    const ExprId ref = b.ref(x, version);
    b.ctx().symbol_references.add(x, SymbolReference{ref, offset});
    return ref;
  }
  // Returns the number of the version it creates, which the tests pass on as the version to rebind
  // to.
  std::uint64_t assign(ScopeIndex scope, TextSize offset, std::optional<ExprId> source) {
    return b.assign(x, scope, source, at(offset));
  }
  // Looks at the expression itself, so it sees a rebind that edits the reference in place. `ref`
  // must be a SymbolRef, since the result of `as` is dereferenced unchecked.
  std::uint64_t read_version(ExprId ref) const { return b.ctx().expr(ref).as<Expr::SymbolRef>()->version; }
};

TEST(RebindScopeReferences, ReadsInsideTheScopeTakeTheNewVersionAndOthersStay) {
  LoopFixture f;
  // In a loop, the assignment at 30 can reach this read at 20 on the next pass, which is why an
  // earlier position in the text does not protect it from the new version.
  const ExprId before_assignment = f.read(0, 20);  // in the body, before the assignment in the text
  const ExprId in_sibling = f.read(0, 65);
  const ExprId outside = f.read(0, 5);
  const std::uint64_t fresh = f.assign(f.body, 30, f.b.constant(ValueType::string()));

  EXPECT_TRUE(rebind_scope_references(f.b.ctx(), f.x, f.body, fresh));
  EXPECT_EQ(f.read_version(before_assignment), fresh);
  // The offsets 65 and 5 lie outside [10, 50), so these reads keep version 0.
  EXPECT_EQ(f.read_version(in_sibling), 0u);
  EXPECT_EQ(f.read_version(outside), 0u);
  // Moves are also recorded by the offset of the read: 20 has an entry with the new version, 65
  // has none.
  EXPECT_EQ(f.b.ctx().resolve.reference_rebinds.at(20), fresh);
  EXPECT_FALSE(f.b.ctx().resolve.reference_rebinds.contains(65));
  // Nothing older is left to move.
  EXPECT_FALSE(rebind_scope_references(f.b.ctx(), f.x, f.body, fresh));
}

TEST(RebindScopeReferences, VersionsInBetweenMustOnlyNarrowUnlessTheyFollowTheRead) {
  struct Case {
    const char* name;
    TextSize between_at;
    bool narrowing;
    bool rebound;
  };
  // The read at 20 holds version 0 and the new version comes at 30. A plain version made at 15
  // lies between them and before the read, so the read may not skip it. The same version at 25
  // comes after the read and does not stand in the way. A narrowing at 15 may be skipped.
  const Case cases[] = {
      {"plain assignment before the read blocks", 15, false, false},
      {"narrowing before the read passes", 15, true, true},
      {"plain assignment after the read passes", 25, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopFixture f;
    const ExprId reference = f.read(0, 20);
    // A non-nil view of x itself is a source that version_is_narrowing accepts; a constant is one
    // it refuses.
    const ExprId between_source = c.narrowing ? f.b.expr(Expr::NonNilView{f.b.ref(f.x, 0)})
                                              : f.b.constant(ValueType::boolean());
    // Added before `fresh`, so that its version number falls between the one the read holds and
    // the new one.
    f.assign(f.body, c.between_at, between_source);
    const std::uint64_t fresh = f.assign(f.body, 30, f.b.constant(ValueType::string()));
    EXPECT_EQ(rebind_scope_references(f.b.ctx(), f.x, f.body, fresh), c.rebound);
    EXPECT_EQ(f.read_version(reference), c.rebound ? fresh : 0u);
  }
}

TEST(RebindScopeReferences, AVersionMadeInsideANestedScopeIsLeftAlone) {
  LoopFixture f;
  // [12, 40) lies within the loop body, so the read at 20 is inside both scopes and its offset
  // alone would allow the rebind.
  const ScopeIndex inner = f.b.scope(f.body, 12, 40);
  const std::uint64_t nested = f.assign(inner, 14, f.b.constant(ValueType::boolean()));
  // The read already holds the version that the nested scope made at 14. Taking the body's later
  // version would lose that more local assignment.
  const ExprId reference = f.read(nested, 20);
  const std::uint64_t fresh = f.assign(f.body, 30, f.b.constant(ValueType::string()));
  EXPECT_FALSE(rebind_scope_references(f.b.ctx(), f.x, f.body, fresh));
  EXPECT_EQ(f.read_version(reference), nested);
}

TEST(RebindScopeReferences, ACallVersionInBetweenBlocksEvenWhenListedAsNarrowing) {
  LoopFixture f;
  const ExprId reference = f.read(0, 20);
  const ExprId call = f.b.expr(Expr::Call{f.b.constant(ValueType::function()), {}, 0, {}, false, false});
  f.assign(f.body, 15, call);
  const std::uint64_t fresh = f.assign(f.body, 30, f.b.constant(ValueType::string()));
  // Listing the symbol makes version_is_narrowing accept its call versions, as the test for that
  // function shows. Rebinding is stricter and still refuses to pass over a call, so the read keeps
  // version 0.
  f.b.ctx().call_state.call_narrowed_symbols.insert(f.x);
  EXPECT_FALSE(rebind_scope_references(f.b.ctx(), f.x, f.body, fresh));
  EXPECT_EQ(f.read_version(reference), 0u);
}

TEST(VersionIsNarrowing, ByTheVariantOfTheSource) {
  ContextBuilder b;
  const SymbolIndex other = b.local("other", b.root(), b.constant(ValueType::number()));
  const SymbolIndex s = b.local("s", b.root(), b.constant(ValueType::number()));
  const ExprId self_ref = b.ref(s, 0);
  const ExprId call = b.expr(Expr::Call{b.constant(ValueType::function()), {}, 0, {}, false, false});
  struct Case {
    const char* name;
    std::optional<ExprId> source;
    bool narrowing;
  };
  // The variant of the source decides, not the types involved. Falsy views, widenings and merges
  // do not count as narrowing, and a reference counts only when it names the same symbol.
  const Case cases[] = {
      {"no source", std::nullopt, false},
      {"constant", b.constant(ValueType::number()), false},
      {"non-nil view", b.expr(Expr::NonNilView{self_ref}), true},
      {"truthy view", b.expr(Expr::TruthyView{self_ref}), true},
      {"falsy view", b.expr(Expr::FalsyView{self_ref}), false},
      {"class narrow", b.expr(Expr::ClassNarrow{self_ref, self_ref}), true},
      {"overload return", b.expr(Expr::OverloadReturn{self_ref, self_ref, 0, {}}), true},
      {"widen with", b.expr(Expr::WidenWith{self_ref, ValueType::nil()}), false},
      {"exclude type", b.expr(Expr::NarrowExcludeType{self_ref, ValueType::nil()}), true},
      {"narrow by type", b.expr(Expr::NarrowByType{self_ref, ValueType::string()}), true},
      {"branch merge", b.expr(Expr::BranchMerge{{self_ref}}), false},
      {"reference to itself", self_ref, true},
      {"reference to another symbol", b.ref(other, 0), false},
      {"call, symbol not listed", call, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row adds one more version to the same symbol and asks about exactly that version, so
    // earlier rows do not affect the answer.
    const std::uint64_t v = b.assign(s, b.root(), c.source);
    EXPECT_EQ(version_is_narrowing(b.ctx(), s, v), c.narrowing);
  }
  // The same call expression was refused in the table. Only the entry in call_narrowed_symbols
  // changes the answer, so it is inserted after the loop, where it cannot alter that row.
  const std::uint64_t by_call = b.assign(s, b.root(), call);
  b.ctx().call_state.call_narrowed_symbols.insert(s);
  EXPECT_TRUE(version_is_narrowing(b.ctx(), s, by_call));
}

TEST(VersionCallTarget, OnlyForAnEnabledReferenceToACallVersion) {
  ContextBuilder b;
  const ExprId callee = b.constant(ValueType::function(FunctionIndex(3)));
  const ExprId call = b.expr(Expr::Call{callee, {}, 0, TextRange{4, 9}, false, false});
  const SymbolIndex x = b.local("x", b.root(), call);
  const SymbolIndex y = b.local("y", b.root(), b.constant(ValueType::number()));
  const ExprId ref_x = b.ref(x, 0);
  resolve::size_memo(b.ctx());
  // This reference does lead to a call, so the disabled flag alone is what withholds the target.
  EXPECT_FALSE(version_call_target(b.ctx(), false, ref_x));
  EXPECT_FALSE(version_call_target(b.ctx(), true, b.ref(y, 0)));
  // A missing version gives no target here, whereas resolve_expr stops the work on such a
  // reference.
  EXPECT_FALSE(version_call_target(b.ctx(), true, b.ref(x, 7)));  // no such version
  // Passing the call itself gives nothing: the lookup starts from a reference to a symbol version.
  EXPECT_FALSE(version_call_target(b.ctx(), true, call));
}

TEST(VersionCallTarget, TheCalleesFunctionThroughWrappersAndUnions) {
  ContextBuilder b;
  const ValueType fn = ValueType::function(FunctionIndex(3));
  // The secret wrapper is looked through. In the union, nil and the function without an id are
  // passed over, and the first function with an id, 3, is taken ahead of 4.
  const ValueType callees[] = {
      fn,
      ValueType::secret(fn),
      ValueType::union_of({ValueType::nil(), ValueType::function(), fn, ValueType::function(FunctionIndex(4))}),
  };
  for (const ValueType& callee_type : callees) {
    const ExprId call = b.expr(Expr::Call{b.constant(callee_type), {}, 0, TextRange{4, 9}, false, false});
    const SymbolIndex x = b.local("x", b.root(), call);
    const ExprId ref = b.ref(x, 0);
    // Repeated in each round, because each round adds expressions and a symbol before it queries
    // them.
    resolve::size_memo(b.ctx());
    const auto target = version_call_target(b.ctx(), true, ref);
    ASSERT_TRUE(target);
    // The first half of the result is the call's own range, the second the function behind its
    // callee.
    EXPECT_EQ(target->first, (TextRange{4, 9}));
    EXPECT_EQ(target->second, FunctionIndex(3));
  }
}

TEST(NilFromSymbolPair, NilTakesTheRelatedSymbolsLastTypeOnceItHasOne) {
  ContextBuilder b;
  const SymbolIndex global = b.local("G", b.root());
  const SymbolIndex x = b.local("x", b.root(), b.constant(ValueType::nil()));
  // The key holds the version as well as the symbol, so only version 0 of x is paired with G. The
  // query for version 1 below finds no pair and keeps nil.
  b.ctx().ir_state.stub_global_overrides.emplace(VersionKey{x, 0}, global);
  AnalysisContext& ctx = b.ctx();

  EXPECT_EQ(nil_from_symbol_pair(ctx, x, 0, ValueType::nil()), ValueType::nil());  // G untyped yet
  b.resolve(global, 0, ValueType::string());
  EXPECT_EQ(nil_from_symbol_pair(ctx, x, 0, ValueType::nil()), ValueType::string());
  // Only nil is ever replaced: a number passes through although G has a type by now.
  EXPECT_EQ(nil_from_symbol_pair(ctx, x, 0, ValueType::number()), ValueType::number());
  EXPECT_EQ(nil_from_symbol_pair(ctx, x, 1, ValueType::nil()), ValueType::nil());  // no entry
}

TEST(FunctionReturnCount, DeclaredReturnsElseOneMoreThanTheHighestSlot) {
  ContextBuilder b;
  Function declared;
  // Two annotations give a count of 2 although the function has no return symbols.
  declared.return_annotations = {ValueType::number(), ValueType::string()};
  EXPECT_EQ(function_return_count(b.ctx(), b.function(declared)), 2u);

  const FunctionIndex slotted = b.function();
  // The reference points into the context's function list. The loop adds only symbols, and the
  // next function is added after the last use of `f`.
  Function& f = b.ctx().functions[slotted.value()];
  // Slots 0 and 2 give 2 + 1 = 3. The gap at position 1 counts too, so the result is not the
  // number of slots.
  for (std::uint64_t position : {0u, 2u}) {
    // The index is taken before the push, so it is the one the new symbol will get.
    f.rets.push_back(SymbolIndex(b.ctx().symbols.size()));
    b.ctx().symbols.push_back(Symbol{SymbolName::function_ret(slotted, position), b.root(), {SymbolVersion{}}});
  }
  f.rets.push_back(b.local("named", b.root()));  // not a return slot: passed over
  EXPECT_EQ(function_return_count(b.ctx(), slotted), 3u);
  EXPECT_EQ(function_return_count(b.ctx(), b.function()), 0u);
}

TEST(ReturnProjectionCall, TheBoundFunctionOfTheLastProjectedReturn) {
  struct Case {
    const char* name;
    std::optional<std::string> index;
    std::size_t declared_returns;
    ValueType bound;
    bool found;
  };
  // The last projection sits at return position 1. One declared return does not reach past it, but
  // three do, and then the final return is no longer the projected one. A projection with an
  // index, or a binding to a function without an id, yields nothing either.
  const Case cases[] = {
      {"projected and bound", std::nullopt, 1, ValueType::function(FunctionIndex(7)), true},
      {"projection with an index", std::string("1"), 1, ValueType::function(FunctionIndex(7)), false},
      {"declared returns past the projection", std::nullopt, 3, ValueType::function(FunctionIndex(7)), false},
      {"bound to a function without id", std::nullopt, 1, ValueType::function(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContextBuilder b;
    Function f;
    f.return_projections.emplace(0, annotations::UtilityReturns{"G", std::nullopt});
    f.return_projections.emplace(1, annotations::UtilityReturns{"F", c.index});
    f.return_annotations.assign(c.declared_returns, ValueType::any());
    const FunctionIndex fid = b.function(f);
    const ExprId call = b.expr(Expr::Call{b.constant(ValueType::function(fid)), {}, 0, {}, false, false});
    // The binding is looked up in the record of this call, so the record must exist first. G is
    // bound to function 5 and F to 7, and the expected pair {1, 7} shows that the later projection
    // is used.
    b.ctx().calls.resolved_calls[call].bindings = {{"G", ValueType::function(FunctionIndex(5))}, {"F", c.bound}};
    const auto projected = return_projection_call(b.ctx(), call, fid);
    EXPECT_EQ(projected.has_value(), c.found);
    // Testing `projected` again avoids dereferencing an empty result when the expectation above
    // has already failed.
    if (projected && c.found) {
      EXPECT_EQ(*projected, (std::pair<std::uint64_t, FunctionIndex>{1, FunctionIndex(7)}));
    }
  }
}

TEST(NoteUnresolvedRead, OnlyAReadOfAnUntypedVersionWithASourceMovesTheGeneration) {
  ContextBuilder b;
  const SymbolIndex pending = b.local("pending", b.root(), b.constant(ValueType::number()));
  const SymbolIndex typed = b.local("typed", b.root(), b.constant(ValueType::number()));
  b.resolve(typed, 0, ValueType::number());
  const SymbolIndex parameter = b.local("parameter", b.root());
  struct Case {
    const char* name;
    ExprId expr;
    bool moves;
  };
  // A version moves the generation only if it lacks a type and has a source that could still give
  // it one. `parameter` is untyped as well, but without a source there is nothing to wait for.
  const Case cases[] = {
      {"untyped with a source", b.ref(pending, 0), true},
      {"typed", b.ref(typed, 0), false},
      {"no source", b.ref(parameter, 0), false},
      {"not a reference", b.constant(ValueType::number()), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t before = b.ctx().resolve_state.memo_generation;
    resolve::note_unresolved_read(b.ctx(), c.expr);
    // Only a change is checked, not by how much the generation moves.
    EXPECT_EQ(b.ctx().resolve_state.memo_generation != before, c.moves);
  }
}

TEST(CollectFieldValueExprs, OverlayFirstThenOwnTablesInOrderWithoutTheExcluded) {
  ContextBuilder b;
  // Builds a field with one main value and further ones. The collector lists the main value first,
  // then the others in their order.
  const auto field = [](ExprId value, std::vector<ExprId> further) {
    FieldInfo info;
    info.value_expr = value;
    info.other_exprs = std::move(further);
    return info;
  };
  const ExprId e0 = b.constant(ValueType::number());
  const ExprId e1 = b.constant(ValueType::number());
  const ExprId e2 = b.constant(ValueType::number());
  const ExprId e3 = b.constant(ValueType::number());
  TableInfo first;
  // "b" goes in before "a" on purpose for the order check: the fields of a table are listed as
  // inserted, not by name.
  first.fields.insert_or_assign("b", field(e0, {e1}));
  first.fields.insert_or_assign("a", field(e2, {}));
  b.table(first);
  TableInfo second;
  second.fields.insert_or_assign("c", field(e1, {e3}));
  b.table(second);
  const TableIndex later_shared(GLOBAL_ID_BASE + 9);
  const TableIndex earlier_shared(GLOBAL_ID_BASE + 2);
  // The table with the higher index enters the overlay first, yet the result starts with the lower
  // one, so overlay tables are taken by index and not by insertion.
  b.ctx().field_overlay[later_shared].insert_or_assign("z", field(ExprId(GLOBAL_ID_BASE + 40), {e3}));
  b.ctx().field_overlay[earlier_shared].insert_or_assign("y", field(ExprId(GLOBAL_ID_BASE + 41), {}));

  // Overlay table 2 gives 41, table 9 gives 40 and e3; then the first own table gives e0, e1, e2
  // and the second e1, e3. Values held by several fields are not merged: e1 and e3 each appear
  // twice.
  const std::vector<ExprId> all = collect_field_value_exprs(b.ctx(), {});
  EXPECT_EQ(all, (std::vector<ExprId>{ExprId(GLOBAL_ID_BASE + 41), ExprId(GLOBAL_ID_BASE + 40), e3, e0, e1, e2, e1,
                                      e3}));
  // Exclusion removes every occurrence, in the overlay as well as in own tables. Both e1s, both
  // e3s and 41 go, so three of the eight entries remain, in unchanged order.
  const std::vector<ExprId> kept = collect_field_value_exprs(b.ctx(), {e1, e3, ExprId(GLOBAL_ID_BASE + 41)});
  EXPECT_EQ(kept, (std::vector<ExprId>{ExprId(GLOBAL_ID_BASE + 40), e0, e2}));
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
