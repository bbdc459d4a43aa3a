// Symbol-version operations of the fixpoint.
#include "engine/analysis/resolve/version_operations.hpp"

#include <algorithm>

#include "engine/analysis/names.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/scope_locator.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::resolve {

using core::TypeKind;
using core::ValueType;

namespace {

// Views, narrowings and overload returns (variant numbers 11, 12, 14, 15, 17, 18).
constexpr std::uint32_t NARROWING_VARIANTS = 0x6d800;

// Whether `scope` is `target` or lies inside it; the walk is bounded by the scope count.
bool scope_within(const AnalysisData& data, std::optional<ScopeIndex> scope, ScopeIndex target) {
  // An absent scope, or a parent cycle that uses up the steps, gives false.
  for (std::size_t steps = 0; scope && steps <= data.scopes.size(); ++steps) {
    if (*scope == target) return true;
    scope = data.scope(*scope).parent;
  }
  return false;
}

bool defined_by_call(const AnalysisData& data, const SymbolVersion& version) {
  return version.source && data.expr(*version.source).kind() == ExprKind::Call;
}

// Every version from `from` up to `to` (exclusive) lets a reference at `offset` through.
bool versions_transparent(const AnalysisContext& ctx, SymbolIndex symbol, std::uint64_t from, std::uint64_t to,
                          TextSize offset) {
  const bool call_narrowed = ctx.call_state.call_narrowed_symbols.contains(symbol);
  const TextSize from_start = ctx.version(symbol, from).def.start;
  for (std::uint64_t w = from; w < to; ++w) {
    const SymbolVersion& version = ctx.version(symbol, w);
    // Skips `from` itself, versions that start where it does, and versions defined after the
    // reference. With `from` at 10, versions at 40 and 120 and a reference at 100, only the one at
    // 40 is tested.
    if (version.def.start == from_start || version.def.start > offset) continue;
    // Must come before the next test: `version_is_narrowing` accepts a call for a call-narrowed
    // symbol, but a reference may not pass over such a version here.
    if (w != from && call_narrowed && defined_by_call(ctx, version)) return false;
    if (!version_is_narrowing(ctx, symbol, w)) return false;
  }
  return true;
}

// For a union or intersection the first member that has a function record decides, and later ones
// are not considered.
std::optional<FunctionIndex> function_of_callee(const ValueType& type) {
  const ValueType& t = type.unwrapped();
  if (t.is(TypeKind::Function)) return t.function_index();
  if (t.is(TypeKind::Union) || t.is(TypeKind::Intersection)) {
    for (const ValueType& m : t.members())
      if (m.is(TypeKind::Function) && m.function_index()) return m.function_index();
  }
  return std::nullopt;
}

}  // namespace

// Moves reads of older versions inside `scope` to `new_version` and reports whether any moved. A
// read stays put if its position has no scope, or if a version in between is more than a
// narrowing.
bool rebind_scope_references(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope, std::uint64_t new_version) {
  const std::vector<SymbolReference> references = ctx.symbol_references.references(symbol);
  bool changed = false;
  for (const SymbolReference& reference : references) {
    // The cheap test first: only a read of an older version of this symbol can move.
    const auto* ref = ctx.expr(reference.expr).as<Expr::SymbolRef>();
    if (!ref || ref->symbol != symbol || ref->version >= new_version) continue;
    const std::uint64_t read = ref->version;
    const std::optional<ScopeIndex> at = current_scope_locator(ctx).at(reference.offset);
    if (!at || !scope_within(ctx, at, scope)) continue;
    // A version made inside the scope (not directly in it) is the scope's own business.
    if (scope_within(ctx, ctx.scope(ctx.version(symbol, read).scope).parent, scope)) continue;
    if (!versions_transparent(ctx, symbol, read, new_version, reference.offset)) continue;
    // These three go together: the expression reads the new version, the rebind is recorded under
    // its offset, and the type held for the old read is dropped. A later call may move the same
    // offset again, so the record is overwritten.
    ctx.expr_mut(reference.expr) = Expr::SymbolRef{symbol, new_version};
    ctx.resolve.reference_rebinds.insert_or_assign(reference.offset, new_version);
    forget(ctx, reference.expr);
    changed = true;
  }
  return changed;
}

// A version without a source is not a narrowing. A source that reads the same symbol counts as
// one, since it only carries the value on; a call counts only for symbols listed as call-narrowed.
bool version_is_narrowing(const AnalysisContext& ctx, SymbolIndex symbol, std::uint64_t version) {
  const std::optional<ExprId> source = ctx.version(symbol, version).source;
  if (!source) return false;
  const Expr& expr = ctx.expr(*source);
  const auto kind = static_cast<std::uint32_t>(expr.kind());
  // The bound keeps the shift within 32 bits. Kind 12 shifts the mask to 0x6d, whose low bit is
  // set; kind 13 gives 0x36, whose low bit is not. The mask depends on the order of ExprKind and
  // has to change with it.
  if (kind < 32 && ((NARROWING_VARIANTS >> kind) & 1u) != 0) return true;
  if (const auto* ref = expr.as<Expr::SymbolRef>()) return ref->symbol == symbol;
  if (expr.kind() == ExprKind::Call) return ctx.call_state.call_narrowed_symbols.contains(symbol);
  return false;
}

// Follows a read of a non-global symbol to the call that produced that version, and gives the
// call's range with the function called. Any missing link on the way gives none.
std::optional<std::pair<TextRange, FunctionIndex>> version_call_target(AnalysisContext& ctx, bool enabled,
                                                                       ExprId expr) {
  if (!enabled) return std::nullopt;
  const auto* ref = ctx.expr(expr).as<Expr::SymbolRef>();
  if (!ref || ref->symbol.is_global()) return std::nullopt;
  const Symbol& symbol = ctx.symbol(ref->symbol);
  if (ref->version >= symbol.versions.size()) return std::nullopt;
  const std::optional<ExprId> source = symbol.versions[ref->version].source;
  if (!source) return std::nullopt;
  const auto* call = ctx.expr(*source).as<Expr::Call>();
  if (!call) return std::nullopt;
  // The range and callee are copied out first because resolving the callee may append records and
  // leave `call` dangling.
  const TextRange range = call->range;
  const ExprId callee = call->callee;
  const std::optional<ValueType> callee_type = resolve_expr(ctx, callee);
  if (!callee_type) return std::nullopt;
  const std::optional<FunctionIndex> function = function_of_callee(*callee_type);
  if (!function) return std::nullopt;
  return std::pair{range, *function};
}

// Only a type that is exactly nil is replaced, and only if this symbol and version map to another
// symbol whose last version has a type. Otherwise the given type comes back unchanged.
ValueType nil_from_symbol_pair(const AnalysisContext& ctx, SymbolIndex symbol, std::uint64_t version,
                               ValueType type) {
  if (!type.is(TypeKind::Nil)) return type;
  const auto& sources = ctx.ir_state.stub_global_overrides;
  if (sources.empty()) return type;
  auto it = sources.find({symbol, version});
  if (it == sources.end()) return type;
  const Symbol& mapped = ctx.symbol(it->second);
  if (mapped.versions.empty() || !mapped.versions.back().resolved) return type;
  return *mapped.versions.back().resolved;
}

std::uint64_t function_return_count(const AnalysisData& data, FunctionIndex function) {
  const Function& f = data.function(function);
  // Annotations decide the count when there are any. Otherwise it is the highest return index plus
  // one, not the number of slots: indexes 0 and 2 give 3.
  if (!f.return_annotations.empty()) return f.return_annotations.size();
  std::uint64_t count = 0;
  for (SymbolIndex slot : f.rets) {
    if (const auto* ret = data.symbol(slot).name.function_ret()) count = std::max(count, ret->index + 1);
  }
  return count;
}

std::optional<std::pair<std::uint64_t, FunctionIndex>> return_projection_call(const AnalysisData& data, ExprId call,
                                                                               FunctionIndex function) {
  const Function& f = data.function(function);
  if (f.return_projections.empty()) return std::nullopt;
  // Picks the projection with the highest position, whatever order the container has.
  auto last = f.return_projections.begin();
  for (auto it = f.return_projections.begin(); it != f.return_projections.end(); ++it)
    if (it->first > last->first) last = it;
  const std::uint64_t position = last->first;
  // The projection must not be followed by further annotated returns. Position 1 with three
  // annotations gives none (2 < 3); with two annotations the search goes on.
  if (position + 1 < f.return_annotations.size()) return std::nullopt;
  const auto* projected = std::get_if<annotations::UtilityReturns>(&last->second);
  if (!projected || projected->index) return std::nullopt;
  auto resolved = data.calls.resolved_calls.find(call);
  if (resolved == data.calls.resolved_calls.end()) return std::nullopt;
  for (const GenericBinding& binding : resolved->second.bindings) {
    // A binding with the right name but no function record does not end the search; a later one
    // may still fit.
    if (binding.name != projected->generic) continue;
    if (binding.type.is(TypeKind::Function) && binding.type.function_index())
      return std::pair{position, *binding.type.function_index()};
  }
  return std::nullopt;
}

void note_unresolved_read(AnalysisContext& ctx, ExprId expr) {
  const auto* ref = ctx.expr(expr).as<Expr::SymbolRef>();
  if (!ref || ref->symbol.is_global()) return;
  const SymbolVersion& version = ctx.version(ref->symbol, ref->version);
  // Only a version that has a source but no type yet is noted; one without a source has nothing
  // left to resolve.
  if (version.source && !version.resolved) note_unresolved_read(ctx);
}

std::vector<ExprId> collect_field_value_exprs(const AnalysisData& data, const IdSet<ExprId>& excluded) {
  std::vector<ExprId> out;
  const auto add_field = [&](const FieldInfo& field) {
    // Exclusion is tested for each expression by itself, so a field's further expressions are kept
    // even when its main one is excluded. Repeated ids are not removed.
    if (!excluded.contains(field.value_expr)) out.push_back(field.value_expr);
    for (ExprId further : field.other_exprs)
      if (!excluded.contains(further)) out.push_back(further);
  };
  // The overlay is a hash map: its tables go in id order so the list never follows hash order.
  std::vector<TableIndex> overlay_tables;
  overlay_tables.reserve(data.field_overlay.size());
  for (const auto& [table, fields] : data.field_overlay) overlay_tables.push_back(table);
  std::sort(overlay_tables.begin(), overlay_tables.end());
  for (TableIndex table : overlay_tables)
    for (const auto& [name, field] : data.field_overlay.at(table)) add_field(field);
  // The analysis's own tables follow the overlay in index order, so the whole list has a fixed
  // table order.
  for (std::size_t t = 0; t < data.tables.size(); ++t)
    for (const auto& [name, field] : data.tables[t].fields) add_field(field);
  return out;
}

}  // namespace orvane::engine::analysis::resolve
