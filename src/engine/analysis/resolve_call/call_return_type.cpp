// The general return type of a call: declared returns, return-only overloads, the
// body's inferred returns or a passed-through call, the implicit nil, then the
// facts the call leaves (self type arguments, built class names).
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/annotation_lowering.hpp"
#include "engine/analysis/generic_arguments.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/resolve_call/return_helpers.hpp"

namespace orvane::engine::analysis::resolve_call {

using core::TypeKind;

namespace {

// What the rules read of the callee, copied: lowering and substitution append records.
struct CalleeReturns {
  std::vector<ValueType> declared;
  // Kept in its written form because the type arguments of the first return are read from the
  // annotation, not from the lowered type.
  std::optional<AnnotationType> first_raw;
  // Holds just the overloads flagged return-only, while has_overloads below is true for an
  // overload of either sort.
  std::vector<core::ResolvedOverload> return_only;
  std::vector<SymbolIndex> rets;
  bool has_vararg_return = false;
  bool implicit_nil_return = false;
  bool has_overloads = false;
  bool has_projections = false;
  // One-based position of the argument that holds the class name; it is checked against the
  // argument count before use.
  std::optional<std::uint64_t> built_name;
  bool built_extends = false;
};

CalleeReturns read_callee(const AnalysisContext& ctx, FunctionIndex function) {
  const Function& f = ctx.function(function);
  CalleeReturns c;
  c.declared = f.return_annotations;
  if (!f.return_annotations_raw.empty()) c.first_raw = f.return_annotations_raw.front();
  for (const core::ResolvedOverload& o : f.overloads)
    if (o.is_return_only) c.return_only.push_back(o);
  c.rets = f.rets;
  c.has_vararg_return = f.has_vararg_return;
  c.implicit_nil_return = f.implicit_nil_return;
  c.has_overloads = !f.overloads.empty();
  c.has_projections = !f.return_projections.empty();
  c.built_name = f.built_name;
  c.built_extends = f.built_extends;
  return c;
}

// Stores the type arguments written on the first declared return as the call's candidate types,
// replacing an earlier entry. An annotation without arguments changes nothing.
void record_declared_type_args(AnalysisContext& ctx, ExprId call, const AnnotationType& first_raw) {
  std::optional<std::vector<AnnotationType>> args = generic_type_arguments(ctx, first_raw, ctx.prefer_stub_types);
  if (!args || args->empty()) return;
  std::vector<ValueType> types;
  types.reserve(args->size());
  for (const AnnotationType& arg : *args) {
    std::optional<ValueType> lowered = annotation_to_value_type(ctx, arg, {});
    // An argument that cannot be lowered becomes any instead of being dropped, so the arguments
    // after it keep their positions.
    types.push_back(lowered ? std::move(*lowered) : ValueType::any());
  }
  ctx.call_candidate_types.insert_or_assign(call, std::move(types));
}

// The in-progress list starts empty on each use, so one substitution leaves no trace in the next.
std::optional<ValueType> substituted(AnalysisContext& ctx, const ValueType& type, const BindingMap& bindings) {
  std::vector<std::uint64_t> in_progress;
  return substitute_type_vars(ctx, type, bindings, in_progress);
}

std::vector<GenericBinding> binding_records(const BindingMap& bindings) {
  std::vector<GenericBinding> records;
  records.reserve(bindings.size());
  for (const auto& [name, type] : bindings) records.push_back(GenericBinding{name, type, std::nullopt, {}});
  // Hash order must not reach readers.
  std::sort(records.begin(), records.end(),
            [](const GenericBinding& a, const GenericBinding& b) { return a.name < b.name; });
  return records;
}

// The return-only overloads at one position; none when none gives a type.
std::optional<ValueType> return_only_type(AnalysisContext& ctx, const CalleeReturns& callee,
                                          const CallReturnInputs& in, const BindingMap& bindings) {
  std::vector<ValueType> types;
  types.reserve(callee.return_only.size());
  for (const core::ResolvedOverload& o : callee.return_only) {
    // Each overload adds exactly one type. For returns (A, B), position 1 gives B; position 4
    // gives B again with a vararg tail and nil without one.
    if (in.return_index < o.returns.size()) {
      types.push_back(o.returns[in.return_index]);
    } else if (o.has_vararg_tail && !o.returns.empty()) {
      types.push_back(o.returns.back());
    } else {
      types.push_back(ValueType::nil());
    }
  }
  if (types.empty()) return std::nullopt;
  if (!bindings.empty()) {
    // The bindings are stored under the callee expression, not under the call, and replace what an
    // earlier resolution left there.
    ctx.calls.callee_bindings.insert_or_assign(in.callee, binding_records(bindings));
    for (ValueType& t : types) t = substitute_type_vars_fresh(ctx, t, bindings);
  }
  return simplify_union(ctx, ValueType::union_of(std::move(types)));
}

// The function a passed-through call calls: a function, or the first function of a union or intersection.
std::optional<FunctionIndex> called_function(const ValueType& callee) {
  if (callee.is(TypeKind::Function)) return callee.function_index();
  if (!callee.is(TypeKind::Union) && !callee.is(TypeKind::Intersection)) return std::nullopt;
  // Members without a function index are passed over, so a later member can still answer.
  for (const ValueType& m : callee.members())
    if (m.is(TypeKind::Function) && m.function_index()) return m.function_index();
  return std::nullopt;
}

// A `return g()` hands on all of g's values: the position's type from the called
// functions of such statements; none when some return statement lists several values.
std::optional<ValueType> passed_through_return_type(AnalysisContext& ctx, std::span<const SymbolIndex> rets,
                                                    std::uint64_t return_index) {
  struct Slot {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint64_t position = 0;
    std::optional<ExprId> source;
  };
  std::vector<Slot> slots;
  for (const SymbolIndex id : rets) {
    // Global return symbols are left out, as are symbols without a version, since the statement
    // range and the source expression are read from the first version.
    if (id.is_global()) continue;
    const Symbol& s = ctx.symbol(id);
    const auto* ret = s.name.function_ret();
    if (!ret || s.versions.empty()) continue;
    const SymbolVersion& first = s.versions.front();
    slots.push_back(Slot{first.def.start, first.def.end, ret->index, first.source});
  }
  // Grouped by return statement, in source order; stable keeps the list order inside one.
  std::stable_sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) {
    return std::pair(a.start, a.end) < std::pair(b.start, b.end);
  });
  // Sorting puts equal ranges side by side, so comparing neighbours is enough. A body with `return
  // g()` in one branch and `return a, b` in another has two slots with the same range for the
  // second statement, and the whole lookup gives none.
  for (std::size_t i = 1; i < slots.size(); ++i)
    if (slots[i].start == slots[i - 1].start && slots[i].end == slots[i - 1].end) return std::nullopt;
  std::optional<ValueType> result;
  for (const Slot& slot : slots) {
    // The call must be the statement's first value. Value i of the called function is then value i
    // of this one, which is why return_index is used below without an offset.
    if (slot.position != 0 || !slot.source) continue;
    const auto* call = ctx.expr(*slot.source).as<Expr::Call>();
    if (!call || call->result_index != 0) continue;
    // The callee id is copied out first, so the pointer into the expression is not needed once
    // resolving has started to change the context.
    const ExprId callee_expr = call->callee;
    std::optional<ValueType> callee = resolve::resolve_expr(ctx, callee_expr);
    if (!callee) continue;
    const std::optional<FunctionIndex> g = called_function(std::move(*callee).into_unwrapped());
    if (!g) continue;
    std::optional<ValueType> contribution;
    {
      const Function& gf = ctx.function(*g);
      // Declared returns outrank the body. If g declares two returns and position 2 is asked for,
      // g contributes nothing; its body is not consulted to fill the gap.
      if (!gf.return_annotations.empty()) {
        if (return_index < gf.return_annotations.size()) contribution = gf.return_annotations[return_index];
      } else {
        contribution = inferred_return_type(ctx, gf.rets, return_index);
      }
    }
    if (!contribution) continue;
    if (!result) {
      result = std::move(contribution);
    } else {
      // Contributions are joined in source order, thanks to the sort above, so the union does not
      // depend on the order of the return symbols.
      result = simplify_union(ctx, ValueType::union_pair(std::move(*result), std::move(*contribution)));
    }
  }
  return result;
}

}  // namespace

// Picks a base type from declared returns, return-only overloads or the body, in that order, then
// adjusts it: implicit nil, type arguments, unbound variables, built class, requested nil,
// alternatives. Later steps test the result of earlier ones, so the order matters.
std::optional<ValueType> call_return_type(AnalysisContext& ctx, const CallReturnInputs& in) {
  // Lets a null bindings pointer be treated exactly like an empty map in the rest of the function.
  static const BindingMap NO_BINDINGS;
  const BindingMap& bindings = in.bindings ? *in.bindings : NO_BINDINGS;
  const CalleeReturns callee = read_callee(ctx, in.function);
  if (bindings.empty() && in.return_index == 0 && callee.first_raw)
    record_declared_type_args(ctx, in.call, *callee.first_raw);

  const bool user_function = is_user_function(ctx, in.function);
  const std::size_t n = callee.declared.size();
  std::optional<ValueType> r;
  bool from_return_only = false;
  if (n > 0) {
    // With two declared returns, position 1 is the second one. Position 4 repeats the last if the
    // returns are variadic, is nil for a user function without overloads or projections, and
    // otherwise stays unknown.
    if (in.return_index < n) {
      r = callee.declared[in.return_index];
    } else if (callee.has_vararg_return) {
      r = callee.declared.back();
    } else if (user_function && !callee.has_overloads && !callee.has_projections) {
      r = ValueType::nil();
    }
    if (r && !bindings.empty()) r = substituted(ctx, *r, bindings);
  } else if (!callee.return_only.empty()) {
    r = return_only_type(ctx, callee, in, bindings);
    // Leaves at once, so neither the implicit nil nor the alternatives can turn a missing answer
    // into a type.
    if (!r) return std::nullopt;
    from_return_only = true;
  } else {
    r = inferred_return_type(ctx, callee.rets, in.return_index);
    // `return g()` has a return symbol for position 0 only, so the body alone cannot type position
    // 1; the called function is asked for it.
    if (!r && in.return_index > 0 && !in.function.is_global())
      r = passed_through_return_type(ctx, callee.rets, in.return_index);
    if (r && !bindings.empty()) r = simplify_union(ctx, *substituted(ctx, *r, bindings));
  }

  // A body that can run off its end adds nil to a known type. With no return symbols at all the
  // answer is nil itself. With return symbols that have no type yet the answer stays unknown,
  // since plain nil would hide them.
  if (user_function && n == 0 && callee.implicit_nil_return) {
    if (r) {
      r = widen_with_nil(std::move(*r));
    } else if (callee.rets.empty()) {
      r = ValueType::nil();
    } else {
      return std::nullopt;
    }
  }

  // Applies to a table inferred from the body, and only while the call has no candidate types, so
  // arguments recorded by an earlier rule are kept.
  if (n == 0 && in.return_index == 0 && !from_return_only && !ctx.call_candidate_types.contains(in.call) && r &&
      r->is(TypeKind::Table) && r->table_index() && !callee.rets.empty()) {
    for (const SymbolIndex id : callee.rets) {
      std::optional<ExprId> source;
      {
        const Symbol& s = ctx.symbol(id);
        const auto* ret = s.name.function_ret();
        if (!ret || ret->index != 0 || s.versions.empty()) continue;
        source = s.versions.front().source;
      }
      if (!source) continue;
      std::vector<ValueType> type_args = collect_self_type_args(ctx, *source);
      if (type_args.empty()) continue;
      ctx.call_candidate_types.insert_or_assign(in.call, std::move(type_args));
      // The first return symbol that yields type arguments decides; those of later returns are not
      // merged in.
      break;
    }
  }

  if (r) {
    // Generic parameters this call did not bind. With generics T and U and a binding for T alone,
    // U must not reach the caller, so it is stripped; if nothing remains, the call has no type.
    std::vector<std::string> unbound;
    for (const GenericParam& g : in.generics)
      if (!bindings.contains(g.name)) unbound.push_back(g.name);
    bool mentions = false;
    for (const std::string& name : unbound) mentions = mentions || r->mentions_type_variable(name);
    if (mentions) {
      r = strip_unbound_type_vars(*r, unbound);
      if (!r) return std::nullopt;
    }
  }

  // Taken before the requested nil is added below, while a plain table can still be recognised as
  // one.
  const std::optional<TableIndex> returned_table =
      r && r->is(TypeKind::Table) ? r->table_index() : std::optional<TableIndex>();
  if (in.return_index == 0 && returned_table) {
    std::optional<std::uint64_t> name_position = callee.built_name;
    bool extends = callee.built_extends;
    if (!name_position) {
      // A constructor names the class it returns through its own built-name, never extending.
      const TableInfo& t = ctx.table(*returned_table);
      // Only an __init whose value is a function literal can supply the name position; any other
      // value leaves it unset and the table is returned unnamed.
      if (const FieldInfo* init = t.fields.find("__init")) {
        if (const auto* literal = ctx.expr(init->value_expr).as<Expr::FunctionLiteral>())
          name_position = ctx.function(literal->function).built_name;
      }
      extends = false;
    }
    // Position 1 means args[0]. Position 0, or position 3 in a call with two arguments, is
    // ignored, which also keeps the subtraction from wrapping around.
    if (name_position && *name_position >= 1 && *name_position <= in.args.size()) {
      if (auto text = ctx.string_values.find(in.args[*name_position - 1]); text != ctx.string_values.end()) {
        // The name is copied because the builder call takes the context for writing, and the map
        // entry should not be relied on during it. Its result is final: the requested nil and the
        // alternatives are not applied to it.
        const std::string name = text->second;
        return named_builder_for_call(ctx, in.call, *returned_table, name, extends);
      }
    }
  }

  if (r && in.add_nil) r = widen_with_nil(std::move(*r));
  if (in.alternatives.empty()) return r;
  // Without a type for the primary function the alternatives are not consulted, so a partial union
  // is never presented as the whole answer.
  if (!r) return std::nullopt;
  return union_alternative_returns(ctx, std::move(*r), in.alternatives, in.return_index);
}

}  // namespace orvane::engine::analysis::resolve_call
