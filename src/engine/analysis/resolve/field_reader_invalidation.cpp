// Forgets what was computed from fields that changed after the iterations: the field
// reads of those fields and every view, merge or variable read that passes their
// value on, so later resolutions see the new fields.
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

bool is_dirty(const std::vector<bool>& dirty, ExprId id) { return !id.is_global() && id.value() < dirty.size() && dirty[id.value()]; }

// Whether the expression passes on the value of a dirty one.
bool spreads_from_dirty(const AnalysisContext& ctx, const Expr& e, const std::vector<bool>& dirty) {
  return std::visit(
      [&](const auto& v) -> bool {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Expr::SymbolRef>) {
          if (v.symbol.is_global()) return false;
          const Symbol& symbol = ctx.symbol(v.symbol);
          if (v.version >= symbol.versions.size()) return false;
          const std::optional<ExprId>& source = symbol.versions[v.version].source;
          return source && is_dirty(dirty, *source);
        } else if constexpr (std::is_same_v<T, Expr::SameAs> || std::is_same_v<T, Expr::NonNilView> ||
                             std::is_same_v<T, Expr::TruthyView> || std::is_same_v<T, Expr::FalsyView> ||
                             std::is_same_v<T, Expr::ClassNarrow> || std::is_same_v<T, Expr::WidenWith> ||
                             std::is_same_v<T, Expr::NarrowExcludeType> || std::is_same_v<T, Expr::NarrowByType>) {
          return is_dirty(dirty, v.inner);
        } else if constexpr (std::is_same_v<T, Expr::BranchMerge>) {
          for (ExprId m : v.sources)
            if (is_dirty(dirty, m)) return true;
          return false;
        } else {
          return false;
        }
      },
      e.variant());
}

}  // namespace

void invalidate_field_readers(AnalysisContext& ctx, const TableFieldSet& changed, const IdSet<ExprId>& keep) {
  const std::size_t count = ctx.exprs.size();
  std::vector<bool> dirty(count, false);
  for (std::size_t i = 0; i < count; ++i) {
    const auto* access = ctx.exprs[i].as<Expr::FieldAccess>();
    if (!access) continue;
    const ExprId receiver = access->receiver;
    const std::string name = access->name;
    const std::optional<ValueType> type = resolve_expr(ctx, receiver);
    if (type && reads_changed_field(*type, name, changed)) dirty[i] = true;
  }
  for (ExprId id : keep)
    if (!id.is_global() && id.value() < count) dirty[id.value()] = true;

  // Literal passes until one adds nothing: a view may stand before what it reads.
  for (bool grew = true; grew;) {
    grew = false;
    for (std::size_t i = 0; i < count; ++i) {
      if (dirty[i] || !spreads_from_dirty(ctx, ctx.exprs[i], dirty)) continue;
      dirty[i] = true;
      grew = true;
    }
  }

  for (std::size_t i = 0; i < count; ++i)
    if (dirty[i] && !keep.contains(ExprId(i))) forget(ctx, ExprId(i));
  for (Symbol& symbol : ctx.symbols) {
    for (SymbolVersion& version : symbol.versions)
      if (version.resolved && version.source && is_dirty(dirty, *version.source)) version.resolved.reset();
  }
}

}  // namespace orvane::engine::analysis::resolve
