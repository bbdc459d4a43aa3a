// Variables of generic for loops: the iterator's declared or inferred returns, a
// callable table's projected iterator, else the key and value types of the state.
#include <algorithm>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/analysis/class_queries.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/rules.hpp"
#include "engine/analysis/union_shaping.hpp"

namespace orvane::engine::analysis::resolve {

using core::TypeKind;
using core::ValueType;

namespace {

bool usable(const std::optional<ValueType>& type) { return type && !type->contains_type_variable(); }

// K, capped at the last declared return when the function repeats it.
std::uint64_t effective_position(const Function& f, std::uint64_t k) {
  if (f.has_vararg_return && !f.return_annotations.empty()) {
    return std::min<std::uint64_t>(k, f.return_annotations.size() - 1);
  }
  return k;
}

std::optional<ValueType> declared_return(const Function& f, std::uint64_t position) {
  if (position < f.return_annotations.size()) return f.return_annotations[position];
  return std::nullopt;
}

// The first variable is never nil in the body; the others only under a non-nil annotation.
bool position_drops_nil(const Function& f, std::uint64_t k) {
  if (k == 0) return true;
  const std::uint64_t effective = effective_position(f, k);
  return effective < f.return_annotations_raw.size() &&
         f.return_annotations_raw[effective].kind() == annotations::AnnotationKind::NonNil;
}

ValueType position_filter(const Function& f, std::uint64_t k, ValueType type) {
  return position_drops_nil(f, k) ? type.without_nil() : std::move(type);
}

// The resolved type of the first version of return slot K of a function.
std::optional<ValueType> return_slot_type(const AnalysisData& data, FunctionIndex function, const Function& f,
                                          std::uint64_t k) {
  const std::optional<SymbolIndex> slot = lookup_name(data, SymbolNameRef::function_ret(function, k), f.scope);
  if (!slot) return std::nullopt;
  const Symbol& symbol = data.symbol(*slot);
  if (symbol.versions.empty()) return std::nullopt;
  return symbol.versions.front().resolved;
}

// The declared key (position 0) or value (position 1) types of the state's tables,
// joined, without nil; none at other positions or when none is declared.
std::optional<ValueType> state_element_type(AnalysisContext& ctx, ExprId state, std::uint64_t k) {
  if (k > 1) return std::nullopt;
  const std::optional<ValueType> state_type = resolve_expr(ctx, state);
  if (!state_type) return std::nullopt;
  std::vector<ValueType> collected;
  for (const TableIndex table : table_ids_of_type(*state_type)) {
    const TableInfo& info = ctx.table(table);
    const std::optional<ValueType>& element = k == 0 ? info.key_type : info.value_type;
    if (element) collected.push_back(*element);
  }
  if (collected.empty()) return std::nullopt;
  return dedup_union_tables(ctx, ValueType::union_of(std::move(collected))).without_nil();
}

// The iterator function's return at K instantiated with the bindings the state gives
// its first parameter.
std::optional<ValueType> generic_state_return(AnalysisContext& ctx, FunctionIndex function, ExprId state,
                                              std::uint64_t k) {
  // Copies of what is needed: resolving the state may append records.
  std::vector<GenericParam> generics;
  annotations::AnnotationType first;
  std::optional<ValueType> declared;
  bool drop_nil = false;
  {
    const Function& f = ctx.function(function);
    if (f.generics.empty() || f.args.empty()) return std::nullopt;
    generics = f.generics;
    if (!f.param_annotations.empty()) first = f.param_annotations.front();
    declared = declared_return(f, effective_position(f, k));
    drop_nil = position_drops_nil(f, k);
  }
  const std::optional<ValueType> state_type = resolve_expr(ctx, state);
  if (!state_type) return std::nullopt;
  BindingMap bindings;
  if (const std::string* name = first.simple_text()) {
    const bool generic =
        std::any_of(generics.begin(), generics.end(), [&](const GenericParam& g) { return g.name == *name; });
    if (generic) bindings.insert_or_assign(*name, *state_type);
  }
  const ResolveHooks& hooks = hooks_of(ctx);
  hooks.resolve_prescan_expression(ctx, first, generics, state, bindings);
  if (bindings.empty() || !declared) return std::nullopt;
  ValueType substituted = hooks.substitute_type_vars(ctx, *declared, bindings);
  if (substituted.contains_type_variable()) return std::nullopt;
  return drop_nil ? substituted.without_nil() : substituted;
}

std::optional<ValueType> from_iterator_function(AnalysisContext& ctx, FunctionIndex function, std::uint64_t k,
                                                 std::optional<ExprId> state) {
  {
    const Function& f = ctx.function(function);
    std::optional<ValueType> declared = declared_return(f, effective_position(f, k));
    if (usable(declared)) return dedup_union_tables(ctx, position_filter(f, k, std::move(*declared)));
    std::optional<ValueType> inferred = return_slot_type(ctx, function, f, k);
    if (usable(inferred)) return dedup_union_tables(ctx, position_filter(f, k, std::move(*inferred)));
  }
  if (!state) return std::nullopt;
  if (std::optional<ValueType> element = state_element_type(ctx, *state, k)) return element;
  return generic_state_return(ctx, function, *state, k);
}

// A callable table whose call function projects an iterator from one of the table's
// generic arguments, or declares its returns itself.
std::optional<ValueType> from_callable_table(AnalysisContext& ctx, ExprId iterator, TableIndex table,
                                             FunctionIndex call, std::uint64_t k) {
  // The index of the table's generic parameter that the call's first return projects.
  std::optional<std::size_t> projected;
  {
    const Function& h = ctx.function(call);
    if (auto it = h.return_projections.find(0); it != h.return_projections.end()) {
      if (const auto* returns = std::get_if<annotations::UtilityReturns>(&it->second)) {
        const std::vector<std::string>& params = ctx.table(table).generic_params;
        const auto param = std::find(params.begin(), params.end(), returns->generic);
        if (param != params.end()) projected = static_cast<std::size_t>(param - params.begin());
      }
    }
  }
  if (projected) {
    const std::vector<ValueType> args = hooks_of(ctx).collect_self_type_args(ctx, iterator);
    const std::optional<FunctionIndex> g = *projected < args.size() && args[*projected].is(TypeKind::Function)
                                               ? args[*projected].function_index()
                                               : std::nullopt;
    if (g) {
      const Function& gf = ctx.function(*g);
      if (std::optional<ValueType> declared = declared_return(gf, k)) return declared;
      if (gf.has_vararg_return && !gf.return_annotations.empty()) return gf.return_annotations.back();
      if (gf.return_annotations.empty()) {
        if (std::optional<ValueType> slot = return_slot_type(ctx, *g, gf, k)) return slot;
      }
      return ValueType::nil();
    }
  }
  const Function& h = ctx.function(call);
  std::optional<ValueType> declared = declared_return(h, effective_position(h, k));
  if (usable(declared)) return declared;
  return std::nullopt;
}

// The key and value types of the state, or of a call iterator's first argument.
std::optional<ValueType> from_state(AnalysisContext& ctx, ExprId iterator, std::uint64_t k,
                                    std::optional<ExprId> state) {
  if (const auto* call = ctx.expr(iterator).as<Expr::Call>()) {
    if (call->args.empty()) return std::nullopt;
    state = call->args[0];
  }
  if (!state) return std::nullopt;
  return state_element_type(ctx, *state, k);
}

}  // namespace

std::optional<ValueType> for_loop_variable_type(AnalysisContext& ctx, ExprId iterator, std::uint64_t index,
                                                std::optional<ExprId> state) {
  const std::optional<ValueType> iterator_type = resolve_expr(ctx, iterator);
  if (iterator_type && iterator_type->is(TypeKind::Function)) {
    if (const std::optional<FunctionIndex> f = iterator_type->function_index()) {
      if (std::optional<ValueType> type = from_iterator_function(ctx, *f, index, state)) return type;
    }
  } else if (iterator_type && iterator_type->is(TypeKind::Table)) {
    if (const std::optional<TableIndex> table = iterator_type->table_index()) {
      if (const std::optional<FunctionIndex> call = ctx.table(*table).call_signature) {
        if (std::optional<ValueType> type = from_callable_table(ctx, iterator, *table, *call, index)) return type;
      }
    }
  }
  return from_state(ctx, iterator, index, state);
}

}  // namespace orvane::engine::analysis::resolve
