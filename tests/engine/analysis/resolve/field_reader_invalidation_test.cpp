// The readers of changed fields and what passes them on: the reverse-index spread gives
// the dirty set of repeated literal passes over the file, on generated files of reads,
// references, views and merges in any order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "short_types.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::TypeKind;
using core::ValueType;
using namespace short_types;

// The reference: the dirty set by passes over every expression until one adds nothing.
bool reads_changed(const ValueType& receiver, const std::string& name, const TableFieldSet& changed) {
  // Both halves of the pair must match: a read of `f` on another table is no hit, and neither is a
  // table type that carries no index, since there is then nothing to look up.
  const auto hit = [&](const ValueType& t) {
    return t.is(TypeKind::Table) && t.table_index() && changed.contains({*t.table_index(), name});
  };
  if (receiver.is(TypeKind::Union) || receiver.is(TypeKind::Intersection)) {
    // One matching member is enough, as the read may land on that table. Members are tested
    // directly and not opened further, so a union nested inside a member is not searched.
    for (const ValueType& m : receiver.members())
      if (hit(m)) return true;
    return false;
  }
  return hit(receiver);
}

// Two seeds start the set: reads whose receiver type matches a changed field, and the kept ids.
// Passes then grow it. Flags only turn from false to true, so the loop must end, after at most one
// pass per expression and a last one that adds nothing.
std::vector<bool> dirty_by_passes(AnalysisContext& ctx, const TableFieldSet& changed, const IdSet<ExprId>& keep) {
  const std::size_t count = ctx.exprs.size();
  std::vector<bool> dirty(count, false);
  // Ids without a slot in the vector count as not dirty. Generated links may point past the end of
  // the file, so the bound is tested before the index is used.
  const auto is_dirty = [&](ExprId id) { return !id.is_global() && id.value() < count && dirty[id.value()]; };
  for (std::size_t i = 0; i < count; ++i) {
    const auto* access = ctx.exprs[i].as<Expr::FieldAccess>();
    if (!access) continue;
    // A receiver that resolves to no type seeds nothing. Its read can then be dirty only as a kept
    // id.
    const std::optional<ValueType> type = resolve::resolve_expr(ctx, access->receiver);
    if (type && reads_changed(*type, access->name, changed)) dirty[i] = true;
  }
  // Shared ids and ids past the end have no slot in `dirty` and are passed over.
  for (ExprId id : keep)
    if (!id.is_global() && id.value() < count) dirty[id.value()] = true;
  // One pass is not enough when a view stands before what it reads. With 0 reading 1, 1 reading 2,
  // and 2 dirty, the first pass marks only 1 (0 was tested too early), the second marks 0, and the
  // third adds nothing and ends the loop.
  for (bool grew = true; grew;) {
    grew = false;
    for (std::size_t i = 0; i < count; ++i) {
      if (dirty[i]) continue;
      const Expr& e = ctx.exprs[i];
      bool spreads = false;
      if (const auto* ref = e.as<Expr::SymbolRef>(); ref && !ref->symbol.is_global()) {
        const Symbol& symbol = ctx.symbol(ref->symbol);
        // The version is checked against the list first because the generator also makes
        // references one past the last version. Such a reference, or a version without a source,
        // passes nothing on.
        spreads = ref->version < symbol.versions.size() && symbol.versions[ref->version].source &&
                  is_dirty(*symbol.versions[ref->version].source);
      } else if (const auto* m = e.as<Expr::BranchMerge>()) {
        // A single dirty source makes the whole merge dirty; a merge without sources would stay
        // unmarked.
        for (ExprId s : m->sources) spreads = spreads || is_dirty(s);
      } else if (const auto* v = e.as<Expr::SameAs>()) {
        spreads = is_dirty(v->inner);
      } else if (const auto* v = e.as<Expr::NonNilView>()) {
        spreads = is_dirty(v->inner);
      } else if (const auto* v = e.as<Expr::TruthyView>()) {
        spreads = is_dirty(v->inner);
      } else if (const auto* v = e.as<Expr::FalsyView>()) {
        spreads = is_dirty(v->inner);
      } else if (const auto* v = e.as<Expr::ClassNarrow>()) {
        // Only `inner` is followed. The generator builds a ClassNarrow from two ids, and dirtiness
        // of the other one does not reach the view.
        spreads = is_dirty(v->inner);
      } else if (const auto* v = e.as<Expr::WidenWith>()) {
        spreads = is_dirty(v->inner);
      } else if (const auto* v = e.as<Expr::NarrowExcludeType>()) {
        spreads = is_dirty(v->inner);
      } else if (const auto* v = e.as<Expr::NarrowByType>()) {
        spreads = is_dirty(v->inner);
      }
      // Kinds not named above never spread. A call stays unmarked when the expression it is built
      // from is dirty, and a field read is not marked because its receiver is.
      if (spreads) {
        dirty[i] = true;
        grew = true;
      }
    }
  }
  return dirty;
}

// The sequence depends on the seed alone, so a failing row gives the same file on each run. The
// state is unsigned and wraps modulo 2^64, which the recurrence relies on.
struct Lcg {
  std::uint64_t state;
  std::uint32_t below(std::uint32_t n) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The low bits of a generator with a power-of-two modulus repeat after short periods, so the
    // upper 31 bits are used. The result lies in 0 to n - 1, and `n` must not be zero.
    return static_cast<std::uint32_t>((state >> 33) % n);
  }
};

// A generated file: reads of three names on two tables (through a table, a union and an
// intersection receiver), references to versions of a few locals, the eight views, merges
// and calls, each pointing at any expression of the file (before or after it, or past
// its end) so that chains run in both directions.
struct GeneratedFile {
  ContextBuilder b;
  TableIndex t0 = b.table();
  TableIndex t1 = b.table();
  std::uint32_t base = 0;

  GeneratedFile(std::uint64_t seed, std::uint32_t count) {
    Lcg rng{seed};
    // The receivers are made before `base` is read, so they lie outside the generated range. The
    // last one, typed `N`, has no table to match and gives reads that no change can seed.
    const std::vector<ExprId> receivers{
        b.constant(ValueType::table(t0)), b.constant(ValueType::table(t1)),
        b.constant(either(ValueType::table(t0), ValueType::table(t1))),
        b.constant(ValueType::intersection({ValueType::table(t1), N})), b.constant(N)};
    const char* names[] = {"f", "g", "h"};
    // Row offsets in `keep` are added to this value: offset 5 names the sixth generated
    // expression, however many receivers come before it.
    base = static_cast<std::uint32_t>(b.ctx().exprs.size());
    const std::uint32_t total = base + count;
    // Draws run from 0 to total + 2. The last three values lie past the planned end and exercise
    // the bounds checks of both computations.
    const auto any_expr = [&] { return ExprId(rng.below(total + 3)); };
    std::vector<std::pair<SymbolIndex, std::uint64_t>> symbols;
    for (int k = 0; k < 6; ++k) {
      // Sources are drawn before the expressions they name exist. That works because an id is only
      // a number here, and it lets a local point forward into the file.
      const SymbolIndex s = b.local("v" + std::to_string(k), b.root(), any_expr());
      // Zero to two extra assignments follow the initial one, so a local has one to three
      // versions; the pair stored below keeps that total for drawing references.
      const std::uint64_t more = rng.below(3);
      for (std::uint64_t v = 0; v < more; ++v) b.assign(s, b.root(), any_expr());
      symbols.emplace_back(s, more + 1);
    }
    while (b.ctx().exprs.size() < total) {
      switch (rng.below(12)) {
        case 0: case 1: case 2:
          b.field(receivers[rng.below(static_cast<std::uint32_t>(receivers.size()))], names[rng.below(3)]);
          break;
        case 3: case 4: {
          const auto& [s, versions] = symbols[rng.below(static_cast<std::uint32_t>(symbols.size()))];
          b.ref(s, rng.below(static_cast<std::uint32_t>(versions + 1)));  // one past the last version too
          break;
        }
        case 5: b.expr(Expr::SameAs{any_expr()}); break;
        case 6: b.expr(Expr::NonNilView{any_expr()}); break;
        // The two views are different types, so both arms are converted to `Expr` to give the
        // conditional one common type.
        case 7: b.expr(rng.below(2) ? Expr(Expr::TruthyView{any_expr()}) : Expr(Expr::FalsyView{any_expr()})); break;
        case 8: b.expr(Expr::ClassNarrow{any_expr(), any_expr()}); break;
        case 9:
          switch (rng.below(3)) {
            case 0: b.expr(Expr::WidenWith{any_expr(), N}); break;
            case 1: b.expr(Expr::NarrowExcludeType{any_expr(), NIL}); break;
            default: b.expr(Expr::NarrowByType{any_expr(), S}); break;
          }
          break;
        case 10: {
          std::vector<ExprId> members;
          // The counter starts at 0, 1 or 2 and stops at 3, giving three, two or one sources. A
          // generated merge is therefore never empty.
          for (std::uint32_t m = rng.below(3); m < 3; ++m) members.push_back(any_expr());
          b.expr(Expr::BranchMerge{std::move(members)});
          break;
        }
        default: b.expr(call_of(any_expr())); break;
      }
    }
    // Runs last, once the file holds all its expressions and before a receiver is resolved.
    resolve::size_memo(b.ctx());
  }
};

TEST(FieldReaderInvalidation, ReverseIndexSpreadEqualsLiteralPasses) {
  struct Row {
    const char* what;
    std::uint64_t seed;
    std::uint32_t count;
    std::vector<std::pair<int, const char*>> changed;  // table 0 or 1, field name
    std::vector<std::uint32_t> keep;                   // offsets past the receivers
    bool global_keep = false;
    // Whether dirtiness reaches past the reads and kept ids (the fixture is worth its name).
    bool spreads = true;
  };
  const std::vector<Row> rows{
      {.what = "one changed field", .seed = 1, .count = 200, .changed = {{0, "f"}}},
      {.what = "several changed fields", .seed = 2, .count = 400, .changed = {{0, "f"}, {1, "g"}, {1, "h"}}},
      {.what = "kept ids only, a shared one among them", .seed = 3, .count = 300, .keep = {5, 17, 250},
       .global_keep = true},
      {.what = "changed fields and kept ids", .seed = 4, .count = 500, .changed = {{0, "g"}, {1, "f"}},
       .keep = {3, 40}},
      {.what = "a field no receiver reads", .seed = 5, .count = 150, .changed = {{0, "other"}}, .spreads = false},
      {.what = "nothing changed", .seed = 6, .count = 100, .spreads = false},
      {.what = "a larger file", .seed = 7, .count = 6000, .changed = {{0, "f"}, {1, "h"}}, .keep = {7}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    GeneratedFile file(row.seed, row.count);
    TableFieldSet changed;
    for (const auto& [t, name] : row.changed) changed.emplace(t == 0 ? file.t0 : file.t1, name);
    IdSet<ExprId> keep;
    for (std::uint32_t k : row.keep) keep.insert(ExprId(file.base + k));
    // This id lies in the shared range and has no slot in the file, so it must leave the result of
    // both computations unchanged.
    if (row.global_keep) keep.insert(ExprId(GLOBAL_ID_BASE + 1));

    // Both computations get the same context and sets. The comparison below covers the length of
    // the two vectors as well as their flags.
    const std::vector<bool> expected = dirty_by_passes(file.b.ctx(), changed, keep);
    const std::vector<bool> dirty = resolve::dirty_field_readers(file.b.ctx(), changed, keep);
    EXPECT_EQ(dirty, expected);
    std::size_t spread = 0;
    for (std::size_t i = 0; i < dirty.size(); ++i) {
      // Counts dirty expressions that are neither field reads nor kept, which can only have been
      // reached through a link. Without this count a row could pass with two sets that hold
      // nothing but seeds.
      if (dirty[i] && !file.b.ctx().exprs[i].as<Expr::FieldAccess>() && !keep.contains(ExprId(i))) ++spread;
    }
    EXPECT_EQ(spread > 0, row.spreads);
  }
}

// A chain written backwards (each view stands before what it reads) is followed to its
// end in one call, and only the chain is forgotten.
TEST(FieldReaderInvalidation, BackwardChainsAreFollowedToTheirEnd) {
  ContextBuilder b;
  const TableIndex t = b.table();
  const ExprId receiver = b.constant(ValueType::table(t));
  // The next expression added gets this id, so links can be written before their targets exist.
  // Nothing else may be added between here and `read`, or first + 1 to first + 3 would name the
  // wrong expressions.
  const std::uint32_t first = static_cast<std::uint32_t>(b.ctx().exprs.size());
  // first: NonNil(first+1), first+1: SameAs(first+2), first+2: TruthyView(first+3), first+3: t.f
  const ExprId outer = b.expr(Expr::NonNilView{ExprId(first + 1)});
  const ExprId middle = b.expr(Expr::SameAs{ExprId(first + 2)});
  const ExprId inner = b.expr(Expr::TruthyView{ExprId(first + 3)});
  const ExprId read = b.field(receiver, "f");
  // Version 0 of `x` has `outer` as its source, which makes the chain one step longer: the read
  // reaches `x_read` through three views and a symbol version.
  const SymbolIndex x = b.local("x", b.root(), outer);
  const ExprId x_read = b.ref(x, 0);
  const ExprId untouched = b.field(receiver, "g");
  resolve::size_memo(b.ctx());
  // Memos are set by hand to one type, so an empty memo after the call can only mean that it was
  // forgotten, not that it was never filled.
  for (ExprId e : {outer, middle, inner, read, x_read, untouched}) resolve::set_memo(b.ctx(), e, N);
  b.resolve(x, 0, N);

  resolve::invalidate_field_readers(b.ctx(), {{t, "f"}}, {});
  for (ExprId e : {outer, middle, inner, read, x_read}) EXPECT_EQ(resolve::memo_type(b.ctx(), e), nullptr);
  // This read has the same receiver as the changed one and differs only in its name, so it shows
  // that the match is by field and not by table.
  EXPECT_NE(resolve::memo_type(b.ctx(), untouched), nullptr);
  // The type stored on the symbol version must go too. If it stayed, a later reference could take
  // the old type from it although its own memo was cleared.
  EXPECT_FALSE(b.ctx().last_version(x).resolved.has_value());
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
