// What a writer file exports: display types, call results, returns, exported return types.
#include "engine/analysis/deferred/export_types.hpp"

#include <algorithm>
#include <utility>

#include "engine/analysis/deferred/thread_context.hpp"
#include "engine/analysis/ir/type_list_transforms.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/return_types.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::deferred {

using core::TypeKind;
using core::ValueType;

std::optional<ValueType> symbol_display_type(const AnalysisData& analysis, const model::FieldInfo& field) {
  return queries::field_display_type(analysis, field);
}

// Versions are looked at from the end first: when the last one is resolved, its type is the whole
// answer and earlier versions add nothing. Otherwise the versions that have a source expression
// are asked for its display type, and the types found are united. With no versions, or none that
// shows a type, the result is empty.
std::optional<ValueType> symbol_display_type(const AnalysisData& analysis, model::SymbolIndex symbol) {
  const model::Symbol& record = analysis.symbol(symbol);
  if (record.versions.empty()) return std::nullopt;
  if (record.versions.back().resolved) return record.versions.back().resolved;
  const queries::ResolvedTypeView resolved(analysis.expr_type_memo);
  std::vector<ValueType> shown;
  for (const model::SymbolVersion& version : record.versions) {
    if (!version.source) continue;
    if (auto t = queries::expr_display_type(analysis, resolved, *version.source)) shown.push_back(std::move(*t));
  }
  if (shown.empty()) return std::nullopt;
  return ValueType::union_of(std::move(shown));
}

std::vector<ValueType> expr_result_types(const AnalysisData& analysis, model::ExprId expr) {
  return platform::grow_stack([&]() -> std::vector<ValueType> {
    const queries::ResolvedTypeView resolved(analysis.expr_type_memo);
    // For a call, the callee decides the answer. A signature type lists its returns itself, while
    // a function known by index goes through function_returns_for_export, so values waiting for a
    // withheld signature are left out here too. Any other callee yields an empty list; there is no
    // fallback to the display type of the call expression.
    if (const auto* call = analysis.expr(expr).as<model::Expr::Call>()) {
      const std::optional<ValueType> callee = queries::expr_display_type(analysis, resolved, call->callee);
      if (!callee) return {};
      const ValueType& f = callee->unwrapped();
      if (f.is(TypeKind::FunctionSig)) return f.function_shape().returns;
      if (f.is(TypeKind::Function) && f.function_index())
        return function_returns_for_export(analysis, analysis.function(*f.function_index()));
      return {};
    }
    std::optional<ValueType> shown = queries::expr_display_type(analysis, resolved, expr);
    if (!shown) return {};
    return {std::move(*shown)};
  });
}

namespace {

// A return value whose type is missing only because it calls a shared function whose
// signature this analysis may not see yet (discovery, or the first round of a cyclic group).
bool waits_for_withheld_signature(const AnalysisData& analysis, const model::SymbolVersion& version) {
  // Each early exit means the value is not waiting: it already has a type, has no expression to
  // wait on, or there is no shared store to read a location from.
  if (version.resolved || !version.source || !analysis.shared) return false;
  const auto* call = analysis.expr(*version.source).as<model::Expr::Call>();
  if (!call) return false;
  const queries::ResolvedTypeView resolved(analysis.expr_type_memo);
  const std::optional<ValueType> callee = queries::expr_display_type(analysis, resolved, call->callee);
  if (!callee) return false;
  const ValueType& f = callee->unwrapped();
  // Only a function with a global index is looked up among the shared locations; one from this
  // analysis gives false here.
  if (!f.is(TypeKind::Function) || !f.function_index() || !f.function_index()->is_global()) return false;
  const core::ExternalLocation* location = analysis.shared->function_locations.get(*f.function_index());
  // The test is made per file: the function counts as withheld when this thread currently
  // withholds the answer for the file that defines it.
  return location && answer_withheld_on_thread(DeferredKey::file(location->path));
}

// The return slots without those waiting values, unless a position would lose every value.
std::vector<model::SymbolIndex> rets_without_withheld(const AnalysisData& analysis, const model::Function& function) {
  std::vector<model::SymbolIndex> kept;
  std::vector<std::uint64_t> dropped_positions;
  for (const model::SymbolIndex id : function.rets) {
    const model::Symbol& symbol = analysis.symbol(id);
    const auto* ret = symbol.name.function_ret();
    // Only the first version of a slot is tested. A symbol without a return name or without
    // versions is kept.
    if (ret && !symbol.versions.empty() && waits_for_withheld_signature(analysis, symbol.versions.front())) {
      dropped_positions.push_back(ret->index);
      continue;
    }
    kept.push_back(id);
  }
  // One position left without a slot cancels the whole narrowing. With slots at positions 0
  // (waiting), 0 (number) and 1 (waiting), only the number is kept; position 1 then has nothing,
  // so the full original list comes back, including the waiting slot at position 0.
  for (const std::uint64_t position : dropped_positions) {
    const bool remains = std::any_of(kept.begin(), kept.end(), [&](model::SymbolIndex id) {
      const auto* ret = analysis.symbol(id).name.function_ret();
      return ret && ret->index == position;
    });
    if (!remains) return function.rets;
  }
  return kept;
}

}  // namespace

std::vector<ValueType> function_returns_for_export(const AnalysisData& analysis, const model::Function& function) {
  // An untyped slot would make its position `any`, and a cyclic group would then never get
  // past `any`: while the answer is withheld, such a value counts as no value at all.
  if (!deferred_context_active()) return queries::function_return_types(analysis, function);
  std::vector<model::SymbolIndex> rets = rets_without_withheld(analysis, function);
  // The kept list is either a subsequence of the original or the original itself, so equal sizes
  // mean that nothing was dropped and no copy of the function is needed.
  if (rets.size() == function.rets.size()) return queries::function_return_types(analysis, function);
  // The analysis is read-only here, so the shorter slot list goes into a local copy of the
  // function.
  model::Function narrowed = function;
  narrowed.rets = std::move(rets);
  return queries::function_return_types(analysis, narrowed);
}

// The type travels as a list of one through the harvest for return slots, starting at its real
// position, and the single result is taken back from the front.
ValueType harvest_export_type(const ValueType& type, std::uint64_t position, const ExportContext& ctx) {
  std::vector<ValueType> one;
  one.push_back(type);
  auto harvest = [&](const ValueType& t) {
    HarvestContext hc(ctx.table_map, ctx.file_path, ctx.kept_type_params);
    return harvest_expr_type(t, ctx.analysis, ctx.index, 0, &ctx.analysis, hc);
  };
  // The position handed in by the transform is ignored in favour of the one this call was given.
  // Without a shape step the harvested type passes through unchanged.
  auto shape = [&](const ValueType& unharvested, ValueType harvested, std::uint64_t) {
    return ctx.shape_step ? ctx.shape_step(unharvested, std::move(harvested), position) : harvested;
  };
  return std::move(ir::harvest_return_slot_types(std::move(one), static_cast<std::uint32_t>(position), harvest, shape)
                       .front());
}

bool other_global_holds_table(std::string_view name, const AnalysisData& analysis, model::TableIndex table,
                              const model::SymbolName& entry_name, model::SymbolIndex entry_symbol) {
  // The entry that bears the asked name is the global itself, so it does not count as another
  // holder.
  const std::string* text = entry_name.text();
  if (text && *text == name) return false;
  // Root-scope locals share the map with the globals but are no global of the file.
  if (analysis.local_symbols.contains(entry_symbol)) return false;
  const ValueType reference = ValueType::table(table);
  // Every version is checked, not just the last, so a global that held the table once and was
  // reassigned later still counts. Unresolved versions are passed over.
  for (const model::SymbolVersion& version : analysis.symbol(entry_symbol).versions)
    if (version.resolved && version.resolved->eq(reference)) return true;
  return false;
}

}  // namespace orvane::engine::analysis::deferred
