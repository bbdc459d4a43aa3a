// Forgets what was computed from fields that changed after the iterations: the field
// reads of those fields and every view, merge or variable read that passes their
// value on, so later resolutions see the new fields. The spread follows a reverse
// index (expression to the expressions passing it on) built once per call, so it is
// linear in the file instead of one pass per link of the longest chain.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

using core::TypeKind;
using core::ValueType;

bool reads_changed_field(const ValueType& receiver, const std::string& name, const TableFieldSet& changed) {
  auto hit = [&](const ValueType& t) {
    const std::optional<TableIndex> id = t.is(TypeKind::Table) ? t.table_index() : std::nullopt;
    return id && changed.contains({*id, name});
  };
  if (receiver.is(TypeKind::Union) || receiver.is(TypeKind::Intersection)) {
    for (const ValueType& m : receiver.members())
      if (hit(m)) return true;
    return false;
  }
  return hit(receiver);
}

bool local_in(ExprId id, std::size_t count) { return !id.is_global() && id.value() < count; }

// The expressions an expression passes the value of on: the defining expression of the
// version a reference reads, a view's inner expression, a merge's members.
template <typename Visit>
void passed_on_from(const AnalysisContext& ctx, const Expr& e, Visit&& visit) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Expr::SymbolRef>) {
          if (v.symbol.is_global()) return;
          const Symbol& symbol = ctx.symbol(v.symbol);
          if (v.version >= symbol.versions.size()) return;
          if (const std::optional<ExprId>& source = symbol.versions[v.version].source) visit(*source);
        } else if constexpr (std::is_same_v<T, Expr::SameAs> || std::is_same_v<T, Expr::NonNilView> ||
                             std::is_same_v<T, Expr::TruthyView> || std::is_same_v<T, Expr::FalsyView> ||
                             std::is_same_v<T, Expr::ClassNarrow> || std::is_same_v<T, Expr::WidenWith> ||
                             std::is_same_v<T, Expr::NarrowExcludeType> || std::is_same_v<T, Expr::NarrowByType>) {
          visit(v.inner);
        } else if constexpr (std::is_same_v<T, Expr::BranchMerge>) {
          for (ExprId m : v.sources) visit(m);
        }
      },
      e.variant());
}

// Per expression, the expressions that pass its value on, as one flat list indexed by
// offsets (counting sort by the expression passed on).
struct PassedOnIndex {
  std::vector<std::uint32_t> offsets;
  std::vector<std::uint32_t> readers;
};

PassedOnIndex passed_on_index(const AnalysisContext& ctx, std::size_t count) {
  PassedOnIndex index;
  index.offsets.assign(count + 1, 0);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
  for (std::size_t i = 0; i < count; ++i) {
    passed_on_from(ctx, ctx.exprs[i], [&](ExprId from) {
      if (!local_in(from, count)) return;
      edges.emplace_back(static_cast<std::uint32_t>(from.value()), static_cast<std::uint32_t>(i));
      ++index.offsets[from.value() + 1];
    });
  }
  for (std::size_t i = 0; i < count; ++i) index.offsets[i + 1] += index.offsets[i];
  index.readers.resize(edges.size());
  std::vector<std::uint32_t> next(index.offsets.begin(), index.offsets.end() - 1);
  for (const auto& [from, reader] : edges) index.readers[next[from]++] = reader;
  return index;
}

}  // namespace

std::vector<bool> dirty_field_readers(AnalysisContext& ctx, const TableFieldSet& changed, const IdSet<ExprId>& keep) {
  const std::size_t count = ctx.exprs.size();
  std::vector<bool> dirty(count, false);
  std::vector<std::uint32_t> work;
  const auto mark = [&](std::size_t i) {
    if (dirty[i]) return;
    dirty[i] = true;
    work.push_back(static_cast<std::uint32_t>(i));
  };
  for (std::size_t i = 0; i < count; ++i) {
    const auto* access = ctx.exprs[i].as<Expr::FieldAccess>();
    if (!access) continue;
    const ExprId receiver = access->receiver;
    const std::string name = access->name;
    const std::optional<ValueType> type = resolve_expr(ctx, receiver);
    if (type && reads_changed_field(*type, name, changed)) mark(i);
  }
  for (ExprId id : keep)
    if (local_in(id, count)) mark(id.value());
  if (work.empty()) return dirty;

  // Everything that passes a dirty value on is dirty: follow the readers of each one.
  const PassedOnIndex index = passed_on_index(ctx, count);
  while (!work.empty()) {
    const std::uint32_t from = work.back();
    work.pop_back();
    for (std::uint32_t k = index.offsets[from]; k < index.offsets[from + 1]; ++k) mark(index.readers[k]);
  }
  return dirty;
}

void invalidate_field_readers(AnalysisContext& ctx, const TableFieldSet& changed, const IdSet<ExprId>& keep) {
  const std::vector<bool> dirty = dirty_field_readers(ctx, changed, keep);
  const auto is_dirty = [&](ExprId id) { return local_in(id, dirty.size()) && dirty[id.value()]; };
  for (std::size_t i = 0; i < dirty.size(); ++i)
    if (dirty[i] && !keep.contains(ExprId(i))) forget(ctx, ExprId(i));
  for (Symbol& symbol : ctx.symbols) {
    for (SymbolVersion& version : symbol.versions)
      if (version.resolved && version.source && is_dirty(*version.source)) version.resolved.reset();
  }
}

}  // namespace orvane::engine::analysis::resolve
