// Values that calls store into a table argument: per call and position (memoised once
// settled) and per table over the calls recorded for it.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/resolve_call/own_parameters.hpp"

namespace orvane::engine::analysis::resolve_call {
namespace {

// The parameter types a call pairs its arguments with, where they start, and whether
// the first one is a "self".
struct ParamView {
  // An empty entry is a parameter whose type is not known; stored_arguments passes over it.
  std::vector<std::optional<ValueType>> types;
  // Added to an argument's position, this gives its index in `types`.
  std::uint64_t offset = 0;
  bool self = false;
};

// A chosen overload supplies types, offset and self flag together, because its parameter list may
// differ from the function's own. Only when no overload is chosen do the declared parameters and
// the caller's offset apply.
ParamView call_param_view(AnalysisContext& ctx, const Function& f, FunctionIndex function, const Expr::Call& call,
                          std::uint64_t param_offset) {
  const OverloadChoice choice = choose_overload(ctx, f.overloads, call.args, 0, function, param_offset);
  ParamView view;
  if (choice.chosen) {
    for (const core::ResolvedOverloadParam& p : choice.chosen->params) view.types.push_back(p.typ);
    view.offset = choice.self_offset;
    view.self = !choice.chosen->params.empty() && choice.chosen->params.front().name == "self";
    return view;
  }
  for (std::uint64_t k = 0; k < f.args.size(); ++k) view.types.push_back(own_param_type(ctx, function, k));
  view.offset = param_offset;
  view.self = !f.args.empty() && symbol_is_self(ctx, f.args.front());
  return view;
}

// Finds the arguments whose values end up as elements of the table at `position`. For parameters
// (list: T[], v: T) and position 0 it gives argument 1.
std::vector<ExprId> stored_arguments(AnalysisContext& ctx, const Function& f, FunctionIndex function,
                                     const Expr::Call& call, std::uint64_t position, const ParamView& view) {
  const std::uint64_t target = position + view.offset;
  // `stores_into` counts parameters from one and leaves out self. With self in front and a value
  // of 1, only target 1 passes (1 + 1 == 1 + 1); without self, target 0 does.
  if (target + 1 != *f.stores_into + (view.self ? 1 : 0)) return {};
  if (target >= view.types.size() || !view.types[target]) return {};
  const std::optional<std::string> element = array_element_type_variable(ctx, function, *view.types[target]);
  if (!element) return {};
  std::vector<ExprId> out;
  for (std::uint64_t i = 0; i < call.args.size(); ++i) {
    const std::uint64_t k = i + view.offset;
    if (i == position || k >= view.types.size() || !view.types[k]) continue;
    const ValueType& t = *view.types[k];
    // The parameter type must be the bare variable: a union that merely contains it does not
    // count.
    if (t.is(core::TypeKind::TypeVariable) && t.text() == *element) out.push_back(call.args[i]);
  }
  return out;
}

// Once every argument has a type the overload choice can no longer change.
bool all_arguments_typed(AnalysisContext& ctx, const Expr::Call& call) {
  for (const ExprId arg : call.args) {
    if (!resolve::resolve_expr(ctx, arg)) return false;
  }
  return true;
}

}  // namespace

// An empty answer has two meanings: memoised, it is final; not memoised, the callee or an argument
// has no type yet and a later call tries again. table_stored_values relies on that difference.
std::vector<ExprId> stored_value_arguments(AnalysisContext& ctx, ExprId call_id, std::uint64_t position) {
  auto& memo = ctx.calls.stored_value_arguments_memo;
  if (auto it = memo.find({call_id, position}); it != memo.end()) return it->second;
  const Expr::Call* found = ctx.expr(call_id).as<Expr::Call>();
  if (found == nullptr) return {};
  // Copied: resolving may append expressions.
  const Expr::Call call = *found;
  const std::optional<ValueType> callee = resolve::resolve_expr(ctx, call.callee);
  if (!callee) return {};
  const std::optional<FunctionIndex> function = function_of_type(*callee);
  if (!function) return {};
  // Function records never move (chunked lists, node-based overlays, the read-only store).
  const Function& f = ctx.function(*function);
  // Neither condition depends on the arguments, so this empty answer can be memoised at once.
  if (!f.stores_into || f.generics.empty()) {
    memo[{call_id, position}] = {};
    return {};
  }
  // The receiver of a method call is not among the arguments, so they start at parameter 1, unless
  // the function has no parameters at all.
  const std::uint64_t param_offset = call.method_call && !f.args.empty() ? 1 : 0;
  const ParamView view = call_param_view(ctx, f, *function, call, param_offset);
  std::vector<ExprId> out = stored_arguments(ctx, f, *function, call, position, view);
  // Without overloads the argument types play no part in the pairing, so the answer is settled
  // straight away.
  if (f.overloads.empty() || all_arguments_typed(ctx, call)) memo[{call_id, position}] = out;
  return out;
}

std::vector<ExprId> table_stored_values(AnalysisContext& ctx, TableIndex table) {
  auto& calls = ctx.resolve_state.stores_into_calls;
  auto it = calls.find(table);
  if (it == calls.end()) return {};
  // Copied: the walk resolves expressions, which may come back here.
  const std::vector<CallArgPosition> pairs = it->second;
  std::vector<CallArgPosition> kept;
  std::vector<ExprId> out;
  for (const CallArgPosition& pair : pairs) {
    const std::vector<ExprId> values = stored_value_arguments(ctx, pair.call, pair.index);
    // An empty list alone is not enough to drop a pair: the memo entry shows that it will stay
    // empty. Pairs still waiting for types are kept for the next walk.
    const bool settled_empty =
        values.empty() && ctx.calls.stored_value_arguments_memo.contains({pair.call, pair.index});
    if (!settled_empty) kept.push_back(pair);
    for (const ExprId v : values) {
      // Two recorded calls may yield the same expression; it is listed once, in order of first
      // sight.
      if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
    }
  }
  // The entry is addressed by key again, since the walk may have changed the map and `it` may no
  // longer be valid.
  if (kept.empty()) {
    calls.erase(table);
  } else {
    calls[table] = std::move(kept);
  }
  return out;
}

std::optional<std::string> array_element_type_variable(const AnalysisContext& ctx, FunctionIndex function,
                                                       const ValueType& type) {
  if (!type.is(core::TypeKind::Table)) return std::nullopt;
  const std::optional<TableIndex> index = type.table_index();
  if (!index) return std::nullopt;
  const TableInfo& t = ctx.table(*index);
  // A missing key type counts as an array, and so does a number key unless the table is marked as
  // a map.
  const bool array_like = !t.key_type || (t.key_type->is(core::TypeKind::Number) && !t.is_map_type);
  if (!array_like || !t.value_type || !t.value_type->is(core::TypeKind::TypeVariable)) return std::nullopt;
  const std::string& name = t.value_type->text();
  // The variable must be one of this function's own generics; a variable from elsewhere gives
  // none.
  for (const GenericParam& g : ctx.function(function).generics) {
    if (g.name == name) return name;
  }
  return std::nullopt;
}

bool symbol_is_self(const AnalysisContext& ctx, SymbolIndex symbol) {
  const std::string* name = ctx.symbol(symbol).name.text();
  return name != nullptr && *name == "self";
}

}  // namespace orvane::engine::analysis::resolve_call
