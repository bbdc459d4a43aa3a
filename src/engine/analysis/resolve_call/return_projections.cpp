// Return projections: a function whose results are those of the function one of its
// generics names (`returns<F>`), optionally picked by a numeric argument.
#include <algorithm>
#include <variant>

#include "core/text_match.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"

namespace orvane::engine::analysis::resolve_call {

namespace {

using core::TypeKind;

// The 0-based return a selector argument picks: its literal "+digits" text less one;
// 0 when there is no selector or its text is not such a number.
std::uint64_t selector_position(const AnalysisContext& ctx, std::span<const SymbolIndex> params,
                                const std::optional<std::string>& selector, std::span<const ExprId> args,
                                std::uint64_t param_offset) {
  if (!selector) return 0;
  for (std::size_t j = 0; j < params.size(); ++j) {
    const std::string* name = ctx.symbol(params[j]).name.text();
    if (!name || *name != *selector) continue;
    // Parameter j pairs with argument j - param_offset: with offset 1, the selector at j = 2 reads
    // argument 1. The first test also keeps the unsigned subtraction from wrapping.
    if (j < param_offset || j - param_offset >= args.size()) return 0;
    const auto text = ctx.number_values.find(args[j - param_offset]);
    if (text == ctx.number_values.end()) return 0;
    const std::optional<std::uint32_t> value = core::parse_u32_decimal(text->second);
    // A value of 3 picks return 2. Zero is caught before the subtraction, which would wrap around.
    return value && *value > 0 ? *value - 1 : 0;
  }
  return 0;
}

// Return n of g: its annotation, the repeated last one, or its inferred return slot.
ValueType projected_return(const AnalysisContext& ctx, FunctionIndex g, std::uint64_t n) {
  const Function& fn = ctx.function(g);
  const auto& returns = fn.return_annotations;
  if (n < returns.size()) return returns[n];
  // A function with annotations never reaches its inferred slots. With two annotations and n = 4,
  // a vararg return gives the second one, otherwise nil.
  if (!returns.empty()) return fn.has_vararg_return ? returns.back() : ValueType::nil();
  for (SymbolIndex ret : fn.rets) {
    const Symbol& symbol = ctx.symbol(ret);
    const auto* slot = symbol.name.function_ret();
    // A slot without versions is passed over and the search goes on.
    if (!slot || slot->index != n || symbol.versions.empty()) continue;
    // Only the first version counts; when it has no type the search stops and the answer is nil.
    if (symbol.versions.front().resolved) return *symbol.versions.front().resolved;
    break;
  }
  return ValueType::nil();
}

bool is_or_has_nil(const ValueType& t) {
  if (t.is(TypeKind::Nil)) return true;
  if (!t.is(TypeKind::Union)) return false;
  const auto members = t.members();
  return std::any_of(members.begin(), members.end(), [](const ValueType& m) { return m.is(TypeKind::Nil); });
}

// The declared return at a direct position joined in: any and nil add nothing, a
// union adds its other members.
ValueType join_declared(ValueType value, const ValueType& declared) {
  // Nil declared here is dropped, so a declared nil does not make the projected value optional.
  if (declared.is(TypeKind::Any) || declared.is(TypeKind::Nil)) return value;
  if (declared.is(TypeKind::Union)) {
    std::vector<ValueType> members{std::move(value)};
    for (const ValueType& m : declared.members()) {
      if (!m.is(TypeKind::Any) && !m.is(TypeKind::Nil)) members.push_back(m);
    }
    // Happens when the declared union held nothing but any and nil. Otherwise string joined with a
    // declared number or nil gives string or number.
    if (members.size() == 1) return std::move(members.front());
    return ValueType::union_of(std::move(members));
  }
  return ValueType::union_pair(std::move(value), declared);
}

std::vector<GenericBinding> binding_list(const BindingMap& bindings) {
  std::vector<GenericBinding> list;
  list.reserve(bindings.size());
  for (const auto& [name, type] : bindings) list.push_back(GenericBinding{name, type, std::nullopt, {}});
  // Sorting by name makes the list independent of the map's iteration order, so equal bindings
  // give equal lists.
  std::sort(list.begin(), list.end(), [](const GenericBinding& a, const GenericBinding& b) { return a.name < b.name; });
  return list;
}

}  // namespace

// Copies what it needs from the function's record, finds the bound function g, reads the chosen
// return of g, then joins in the declared type or nil. Each way of answering none comes before the
// writes to ctx.calls, so a call without a projection leaves them untouched.
std::optional<ValueType> projection_result(AnalysisContext& ctx, FunctionIndex function, FunctionIndex,
                                           ExprId call_id, ExprId callee, std::span<const ExprId> args,
                                           std::uint64_t return_index, std::uint64_t param_offset,
                                           const CallBindings& bindings) {
  // Copied: nothing below may hold the record across an append.
  std::optional<annotations::UtilityReturns> projection;
  std::uint64_t extra = 0;
  bool tail = false;
  std::optional<ValueType> declared;
  std::vector<SymbolIndex> params;
  bool nil_overload = false;
  {
    const Function& f = ctx.function(function);
    if (f.return_projections.empty()) return std::nullopt;
    std::uint64_t dk = 0;
    // dk ends as the highest position that has a projection.
    for (const auto& entry : f.return_projections) dk = std::max(dk, entry.first);
    std::uint64_t key = return_index;
    // Positions past the last projection continue it unless an annotation follows it. With dk = 1,
    // two annotations and return_index 3, the key is 1 and extra is 2; with three annotations,
    // position 3 is looked up directly and finds no entry.
    if (return_index > dk && dk + 1 >= f.return_annotations.size()) {
      tail = true;
      key = dk;
      extra = return_index - dk;
    }
    const auto entry = f.return_projections.find(key);
    if (entry == f.return_projections.end()) return std::nullopt;
    const auto* returns = std::get_if<annotations::UtilityReturns>(&entry->second);
    if (!returns) return std::nullopt;
    projection = *returns;
    // Tail positions have no declared type of their own, so declared stays empty for them.
    if (!tail && return_index < f.return_annotations.size()) declared = f.return_annotations[return_index];
    params = f.args;
    nil_overload = core::return_only_overload_may_return_nil(f.overloads, return_index);
  }
  const auto bound = bindings.bindings.find(projection->generic);
  // The generic must be bound to a function type that names a concrete function, since the returns
  // are read from that function's record.
  if (bound == bindings.bindings.end() || !bound->second.is(TypeKind::Function) || !bound->second.function_index()) {
    return std::nullopt;
  }
  const FunctionIndex g = *bound->second.function_index();
  std::uint64_t n = selector_position(ctx, params, projection->index, args, param_offset);
  // A selector at position 0 with extra 2 reads return 2 of g.
  if (tail) n += extra;
  ValueType value = projected_return(ctx, g, n);
  if (tail) {
    // The nil test avoids adding nil twice. Only tail positions take nil from the overloads;
    // direct ones go through join_declared.
    if (nil_overload && !is_or_has_nil(value)) value = ValueType::union_of({std::move(value), ValueType::nil()});
  } else if (declared) {
    value = join_declared(std::move(value), *declared);
  }
  // Only an existing record is updated; none is created for a call that was not recorded as
  // resolved.
  if (auto record = ctx.calls.resolved_calls.find(call_id); record != ctx.calls.resolved_calls.end()) {
    record->second.projected_function = g;
  }
  if (auto entry = ctx.calls.callee_bindings.find(callee); entry != ctx.calls.callee_bindings.end()) {
    // Replaces the whole list for this callee, so names bound earlier but absent now do not
    // linger.
    entry->second = binding_list(bindings.bindings);
  }
  return value;
}

}  // namespace orvane::engine::analysis::resolve_call
