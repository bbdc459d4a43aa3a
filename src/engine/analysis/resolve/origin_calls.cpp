// Origin calls and memo refresh.
#include "engine/analysis/resolve/origin_calls.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/resolve/expr_wrappers.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/small_predicates.hpp"
#include "engine/analysis/table_shape_type.hpp"
#include "engine/analysis/table_operations.hpp"
#include "engine/analysis/type_helpers.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::resolve {

using core::TypeKind;
using core::ValueType;
namespace ty = annotations::ty;

namespace {

// Each nested type goes back through platform::grow_stack: the wrapper calls the `_here` body and
// the body calls the wrapper. The two name each other, so the bodies are declared ahead.
bool names_backtick_generic_here(const AnnotationType& type, const std::string& name);
bool returns_generic_here(const AnnotationType& type, const std::string& name);

// `name` written as a backtick generic, also inside a union or a non-nil annotation.
bool names_backtick_generic(const AnnotationType& type, const std::string& name) {
  return platform::grow_stack([&] { return names_backtick_generic_here(type, name); });
}

bool names_backtick_generic_here(const AnnotationType& type, const std::string& name) {
  // The backtick must hold the bare name. A backtick around a larger type does not match, even if
  // the name occurs inside it.
  if (const auto* tick = type.as<ty::Backtick>()) return tick->inner->is_simple(name);
  if (const auto* either = type.as<ty::Union>())
    return std::any_of(either->members.begin(), either->members.end(),
                       [&](const AnnotationType& m) { return names_backtick_generic(m, name); });
  if (const auto* non_nil = type.as<ty::NonNil>()) return names_backtick_generic(*non_nil->inner, name);
  return false;
}

// `name` itself, also as a member of a union or an intersection, or inside a non-nil annotation.
bool returns_generic(const AnnotationType& type, const std::string& name) {
  return platform::grow_stack([&] { return returns_generic_here(type, name); });
}

bool returns_generic_here(const AnnotationType& type, const std::string& name) {
  // There is no backtick case here, unlike the parameter test: a return type written as a backtick
  // generic falls through to false.
  if (type.is_simple(name)) return true;
  const auto any_member = [&](const std::vector<AnnotationType>& members) {
    return std::any_of(members.begin(), members.end(),
                       [&](const AnnotationType& m) { return returns_generic(m, name); });
  };
  if (const auto* either = type.as<ty::Union>()) return any_member(either->members);
  if (const auto* both = type.as<ty::Intersection>()) return any_member(both->members);
  if (const auto* non_nil = type.as<ty::NonNil>()) return returns_generic(*non_nil->inner, name);
  return false;
}

// A function that makes class values: `defclass`, or a backtick generic parameter it returns.
bool makes_class_value(const Function& f) {
  if (f.defclass) return true;
  for (const GenericParam& generic : f.generics) {
    // Both tests must hold for the same generic. With parameters (`T`, U) and return U, T is taken
    // but not returned and U is returned but not taken, so the result is false.
    const bool taken = std::any_of(f.param_annotations.begin(), f.param_annotations.end(),
                                   [&](const AnnotationType& a) { return names_backtick_generic(a, generic.name); });
    if (!taken) continue;
    if (std::any_of(f.return_annotations_raw.begin(), f.return_annotations_raw.end(),
                    [&](const AnnotationType& r) { return returns_generic(r, generic.name); }))
      return true;
  }
  return false;
}

// The function recorded by the call's own field lookup wins over the memoised type of the callee.
// Nothing is resolved here, so a callee without either gives no function.
std::optional<FunctionIndex> callee_function(const AnalysisContext& ctx, ExprId call, ExprId callee) {
  if (auto deps = ctx.resolve_state.field_lookup_deps.find(call); deps != ctx.resolve_state.field_lookup_deps.end()) {
    if (deps->second.function) return deps->second.function;
  }
  const ValueType* memo = memo_type(ctx, callee);
  if (!memo) return std::nullopt;
  const ValueType& unwrapped = memo->unwrapped();
  if (!unwrapped.is(TypeKind::Function)) return std::nullopt;
  return unwrapped.function_index();
}

// A Table of `table` with a name, or an Intersection whose first named-table member is it.
bool names_class_table(const AnalysisData& data, const ValueType& type, TableIndex table) {
  if (type.is(TypeKind::Table)) return type.table_index() == table && data.table(table).name.has_value();
  if (!type.is(TypeKind::Intersection)) return false;
  // Unnamed tables are skipped and the first named one decides. For members {unnamed, A, B},
  // asking for A gives true and asking for B gives false.
  for (const ValueType& m : type.members()) {
    if (!m.is(TypeKind::Table) || !m.table_index() || !data.table(*m.table_index()).name) continue;
    return *m.table_index() == table;
  }
  return false;
}

}  // namespace

FunctionIndex remapped_function(const AnalysisContext& ctx, FunctionIndex function) {
  const auto& remap = ctx.deferred.own_function_for_shared;
  if (remap.empty()) return function;
  auto it = remap.find(function);
  return it == remap.end() ? function : it->second;
}

// Turns the callee's narrows_arg into a zero-based index into the arguments written at the call,
// or none when it means the receiver. With `self` first, the number 1 is the parameter after
// `self`: index 0 in `o:f(x)` and index 1 in `o.f(o, x)`. Without `self`, the number 1 is the
// first parameter: index 0 in `f(x)`, but the receiver in `o:f(x)`, where 2 gives index 0. The
// lower bounds also keep the unsigned subtraction from wrapping.
std::optional<std::uint64_t> returned_argument_of(const AnalysisData& data, FunctionIndex function, bool method_call) {
  const Function& f = data.function(function);
  if (!f.narrows_arg) return std::nullopt;
  const std::uint64_t d = *f.narrows_arg;
  const bool self_first = !f.args.empty() && [&] {
    const std::string* name = data.symbol(f.args.front()).name.text();
    return name && *name == "self";
  }();
  if (self_first) {
    if (!method_call) return d;
    if (d < 1) return std::nullopt;
    return d - 1;
  }
  if (method_call) {
    if (d <= 1) return std::nullopt;
    return d - 2;
  }
  if (d < 1) return std::nullopt;
  return d - 1;
}

// Walks from a value back through local versions, wrappers and argument-returning calls to the
// expression it came from. Wherever the walk stops short of a call with a known function, it
// returns that expression with creates_class false.
OriginCall expr_origin_call(const AnalysisContext& ctx, ExprId expr) {
  ExprId e = expr;
  // The step limit ends the walk even when versions lead back to each other.
  for (std::uint32_t step = 0; step < ORIGIN_WALK_STEPS; ++step) {
    const Expr& x = ctx.expr(e);
    if (const auto* ref = x.as<Expr::SymbolRef>()) {
      if (ref->symbol.is_global()) return {false, e};
      const Symbol& symbol = ctx.symbol(ref->symbol);
      if (ref->version >= symbol.versions.size()) return {false, e};
      const SymbolVersion& version = symbol.versions[ref->version];
      // A version's link takes precedence over its source. A version with neither is where the
      // value starts.
      const std::optional<ExprId> next = version.link ? version.link : version.source;
      if (!next) return {false, e};
      e = *next;
      continue;
    }
    if (const std::optional<ExprId> inner = wrapped_inner(x)) {
      e = *inner;
      continue;
    }
    const auto* call = x.as<Expr::Call>();
    if (!call) return {false, e};
    std::optional<FunctionIndex> function = callee_function(ctx, e, call->callee);
    if (!function) return {false, e};
    // A call that hands back one of its arguments: follow that argument.
    if (!ctx.call_returns_argument.empty()) {
      if (auto passed = ctx.call_returns_argument.find(e); passed != ctx.call_returns_argument.end()) {
        const std::optional<std::uint64_t> index =
            returned_argument_of(ctx, remapped_function(ctx, *function), call->method_call);
        // The recorded position is followed if the callee's current narrows_arg still gives the
        // same index and the call has that many arguments. Otherwise the call itself is judged as
        // the origin.
        if (index && *index == passed->second && call->args.size() > passed->second) {
          e = call->args[passed->second];
          continue;
        }
      }
    }
    return {makes_class_value(ctx.function(remapped_function(ctx, *function))), e};
  }
  return {false, e};
}

// Finds the one class-making call behind the values written to a field. With values nil, call A
// and a local holding A's result, the answer is A; one more value from call B, or from no
// class-making call, gives none.
std::optional<ExprId> field_common_origin_call(const AnalysisContext& ctx, TableIndex table, std::string_view name) {
  const FieldInfo* field = find_field(ctx, table, name);
  if (!field) return std::nullopt;
  std::vector<ExprId> values;
  values.reserve(field->other_exprs.size() + 1);
  values.push_back(field->value_expr);
  values.insert(values.end(), field->other_exprs.begin(), field->other_exprs.end());
  std::optional<ExprId> common;
  for (ExprId value : values) {
    // Shared values and nil constants do not count against a common origin. If the field has
    // nothing else, `common` stays empty and there is no answer.
    if (value.is_global() || is_nil_constant(ctx, value)) continue;
    const OriginCall origin = expr_origin_call(ctx, value);
    if (!origin.creates_class) return std::nullopt;
    if (common && *common != origin.expr) return std::nullopt;
    common = origin.expr;
  }
  return common;
}

std::optional<TableIndex> local_copy_for_origin(AnalysisContext& ctx, ExprId origin, TableIndex table) {
  const ValueType* memo = memo_type(ctx, origin);
  if (!memo) return std::nullopt;
  ValueType non_nil = memo->without_nil();
  // A table recorded for the call is refused when it is linked to another class, while one without
  // a link passes. The type's own table name is consulted when no table is recorded.
  if (auto recorded = ctx.call_tables.find(origin); recorded != ctx.call_tables.end()) {
    if (auto linked = ctx.table_classes.find(recorded->second);
        linked != ctx.table_classes.end() && linked->second != table)
      return std::nullopt;
  } else if (!names_class_table(ctx, non_nil, table)) {
    return std::nullopt;
  }
  const std::optional<TableIndex> copy = call_result_table(ctx, origin);
  if (!copy) return std::nullopt;
  // Readers of the class's own fields look through the copies that stand for it.
  note_class_override(ctx, table, *copy);
  // The new memo is built from the copy and the type without nil, so later readers of the origin
  // call get the local copy instead of the class table.
  set_memo(ctx, origin, table_shape_type(*copy, non_nil));
  return copy;
}

// An id is resolved before the next one is forgotten, so an expression that depends on a later id
// in the list can still read that id's old memo. Put dependencies first.
void re_resolve_exprs(AnalysisContext& ctx, std::span<const ExprId> ids) {
  for (ExprId id : ids) {
    if (const auto* call = ctx.expr(id).as<Expr::Call>()) forget(ctx, call->callee);
    forget(ctx, id);
    // callee_function prefers the function in this entry over the callee's memo, so a stale entry
    // would keep naming the old function after the refresh.
    ctx.resolve_state.field_lookup_deps.erase(id);
    (void)resolve_expr(ctx, id);
  }
}

std::optional<ValueType> memo_type_expanded(const AnalysisContext& ctx, ExprId expr) {
  const ValueType* memo = memo_type(ctx, expr);
  if (!memo) return std::nullopt;
  ValueType type = memo->without_nil();
  if (type.is(TypeKind::Intersection)) {
    // The members are moved out of `type`, which is not read again because this branch returns. A
    // member without a table view stays as it is.
    std::vector<ValueType> members = std::move(type).into_members();
    for (ValueType& m : members) {
      if (std::optional<ValueType> view = table_type_of(ctx, m)) m = std::move(*view);
    }
    return ValueType::intersection(std::move(members));
  }
  if (std::optional<ValueType> view = table_type_of(ctx, type)) return view;
  return type;
}

void seed_shared_value(AnalysisContext& ctx, ExprId shared, std::span<const ExprId> further) {
  auto& substitutes = ctx.resolve_state.shared_value_substitutes;
  // An entry, even an empty one, means this shared value was handled before.
  if (substitutes.contains(shared)) return;
  // A substitute is made if at least one of the further values belongs to this file.
  if (std::none_of(further.begin(), further.end(), [](ExprId e) { return !e.is_global(); })) return;
  std::optional<ValueType> type = hooks_of(ctx).deferred_type_for_call_site(ctx, shared);
  if (!type) {
    // The empty entry records that no type was found, so the hook is not asked again for this
    // value.
    substitutes.emplace(shared, std::nullopt);
    return;
  }
  // The type is wrapped in a constant expression of this file, which gives the substitute an id
  // like other expressions.
  const ExprId constant = ctx.push_expr(Expr::Constant{std::move(*type)});
  substitutes.emplace(shared, constant);
}

}  // namespace orvane::engine::analysis::resolve
