// What one call says about candidate parameters: forward, the types its arguments
// hand to the callee's untyped parameters; backward, the type each fitting signature
// of the callee declares where an argument reads a candidate of the caller.
#include <algorithm>

#include "engine/analysis/annotation_lowering.hpp"
#include "engine/analysis/argument_shapes.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/resolve_call/param_evidence_state.hpp"
#include "engine/analysis/type_variables.hpp"

namespace orvane::engine::analysis::resolve_call {

namespace {

using core::TypeKind;

// One parameter position of a fitting signature. An empty type means the position yields no demand
// and no binding, yet the slot stays in the list so that the positions after it keep their index.
struct SignatureSlot {
  std::optional<ValueType> type;  // nil removed
  bool accepts_nil = false;
  bool unannotated = false;
};
using Signature = std::vector<SignatureSlot>;

// Links a position in the call's argument list to the candidate read there. A candidate passed
// twice gets two of these, one for each position.
struct ArgRef {
  std::size_t argument = 0;
  SymbolIndex param;
};

// A position past the end of param_annotations counts as unannotated, so callers may ask before
// checking their bounds.
bool annotation_present(const Function& function, std::size_t position) {
  return position < function.param_annotations.size() && !function.param_annotations[position].is_simple("");
}

bool mentions_free_variable(const AnalysisContext& ctx, const ValueType& type) {
  IdSet<TableIndex> visited;
  return type_has_free_type_variable(ctx, type, visited, {});
}

// A position no candidate reads only serves binding: a type variable or an indexed
// table (nil aside) can bind a generic; anything else makes the slot empty.
std::optional<ValueType> binding_gate(const ValueType& type) {
  if (type.is(TypeKind::Nil)) return std::nullopt;
  std::optional<ValueType> single;
  if (type.is(TypeKind::Union)) {
    // The union has to come down to one non-nil type; a union of two different ones cannot tell
    // which of them should bind.
    if (!same_non_nil_type(single, type) || !single) return std::nullopt;
  } else {
    single = type;
  }
  // The full type goes back, nil included, but both callers only test whether there is a result.
  if (single->is(TypeKind::TypeVariable) || (single->is(TypeKind::Table) && single->table_index())) return type;
  return std::nullopt;
}

SignatureSlot slot_of(const std::optional<ValueType>& raw, bool unannotated) {
  if (!raw) return {};
  // The nil taken out of the type survives as accepts_nil, which demand() later uses to choose
  // between a demand and mere support.
  std::optional<std::pair<ValueType, bool>> stripped = strip_nil(*raw);
  if (!stripped) return {};
  return SignatureSlot{std::move(stripped->first), stripped->second, unannotated};
}

// Handles a single call and is driven only through run(), which fills args_, refs_, function_id_,
// params_ and offset_ before the steps that read them. Signatures must be collected before
// backward_evidence(), and fallback_evidence() looks at the same list to find the positions left
// untyped. All results go into state_.
class CallEvidence {
 public:
  CallEvidence(AnalysisContext& ctx, const Expr::Call& call, bool to_supporting, ParamEvidenceState& state)
      : ctx_(ctx), call_(call), to_supporting_(to_supporting), state_(state) {}

  void run() {
    args_.assign(call_.args.begin(), call_.args.end());
    for (std::size_t k = 0; k < args_.size(); ++k)
      if (const std::optional<VersionKey> read = candidate_param_ref(ctx_, args_[k], state_.candidates))
        refs_.push_back(ArgRef{k, read->first});
    const std::optional<ValueType> callee_type = resolve::resolve_expr(ctx_, call_.callee);
    // Without a known function record there are no parameters to pair with, so the call adds
    // nothing in either direction.
    if (!callee_type || !callee_type->is(TypeKind::Function) || !callee_type->function_index()) return;
    function_id_ = *callee_type->function_index();
    // Copies: resolving and substituting may append records (and move a shared
    // function's copy); the whole record only when some argument reads a candidate.
    params_ = ctx_.function(function_id_).args;
    // A method call leaves its receiver out of the argument list. With parameters (self, x) and
    // one argument the offset is 1, so argument 0 pairs with parameter 1.
    offset_ = call_.method_call && !params_.empty() ? 1 : 0;
    forward_evidence();
    if (refs_.empty()) return;
    function_ = ctx_.function(function_id_);
    collect_signatures();
    backward_evidence();
    fallback_evidence();
  }

 private:
  bool is_ref_position(std::size_t k) const {
    return std::any_of(refs_.begin(), refs_.end(), [&](const ArgRef& r) { return r.argument == k; });
  }

  // The types the arguments give the callee's own untyped parameters.
  void forward_evidence() {
    for (std::size_t q = offset_; q < params_.size(); ++q) {
      const SymbolIndex param = params_[q];
      const std::size_t k = q - offset_;
      // Trailing parameters the call leaves out get no evidence; a missing argument is not
      // recorded as nil.
      if (param.is_global() || !state_.candidates.contains(param) || k >= args_.size()) continue;
      const std::optional<VersionKey> passed = candidate_param_ref(ctx_, args_[k], state_.candidates);
      if (passed && passed->first == param) continue;  // a recursive call passing it on
      std::optional<ValueType> type = resolve::resolve_expr(ctx_, args_[k]);
      // A plain nil is dropped, but a union that includes nil is recorded whole.
      if (type && !type->is(TypeKind::Nil) && !type->contains_type_variable())
        state_.argument_types[param].push_back(std::move(*type));
    }
  }

  // Each fitting signature is kept, the function's own first, and each later makes its own demand
  // on the same candidate.
  void collect_signatures() {
    if (std::optional<Signature> own = own_signature()) signatures_.push_back(std::move(*own));
    for (const core::ResolvedOverload& overload : function_.overloads)
      if (!overload.is_return_only)
        if (std::optional<Signature> sig = overload_signature(overload)) signatures_.push_back(std::move(*sig));
  }

  std::optional<Signature> own_signature() {
    // The sizes are unsigned, so the subtraction is guarded against wrapping when there are fewer
    // parameters than the offset.
    const std::size_t count = function_.args.size() > offset_ ? function_.args.size() - offset_ : 0;
    std::size_t required = 0;
    for (std::size_t j = 0; j + offset_ < function_.param_optional.size(); ++j)
      if (!function_.param_optional[j + offset_] && annotation_present(function_, j + offset_)) ++required;
    // Only annotated, non-optional parameters are required. With a annotated and b not, (a, b) has
    // required 1 and count 2: one or two arguments fit, none does not, and three fit only if the
    // function is vararg.
    if (args_.size() < required || (!function_.is_vararg && args_.size() > count)) return std::nullopt;
    Signature slots;
    slots.reserve(count);
    for (std::size_t j = 0; j < count; ++j) slots.push_back(own_slot(j));
    return slots;
  }

  SignatureSlot own_slot(std::size_t j) {
    const std::size_t position = j + offset_;
    const SymbolIndex param = function_.args[position];
    const Symbol& symbol = ctx_.symbol(param);
    std::optional<ValueType> raw;
    if (!symbol.versions.empty()) raw = symbol.versions.front().resolved;
    // The gate applies only where no candidate is read; a candidate's own position keeps its type
    // whatever it is.
    if (!is_ref_position(j) && raw && !binding_gate(*raw)) return {};
    if (!raw && !symbol.versions.empty()) {
      // The source id is copied out and symbol is not read again after this, because resolving may
      // append records and move the one it refers to.
      if (const std::optional<ExprId> source = symbol.versions.front().source)
        raw = resolve::resolve_expr(ctx_, *source);
    }
    return slot_of(raw, !annotation_present(function_, position));
  }

  std::optional<Signature> overload_signature(const core::ResolvedOverload& overload) {
    std::span<const core::ResolvedOverloadParam> params = overload.params;
    // The leading self is dropped whatever the form of the call, so slot 0 is the parameter after
    // it.
    if (!params.empty() && params.front().name == "self") params = params.subspan(1);
    const std::size_t required = static_cast<std::size_t>(std::count_if(
        params.begin(), params.end(), [](const core::ResolvedOverloadParam& p) { return !p.optional; }));
    // Unlike own_signature(), unannotated parameters count as required here and there is no vararg
    // allowance: (a, b?) fits one or two arguments only.
    if (required > args_.size() || args_.size() > params.size()) return std::nullopt;
    Signature slots;
    slots.reserve(params.size());
    for (std::size_t j = 0; j < params.size(); ++j) {
      std::optional<ValueType> raw = params[j].typ;
      if (raw && !is_ref_position(j) && !binding_gate(*raw)) raw.reset();
      // Adding nil here lets slot_of() report an optional parameter as accepts_nil, the same way
      // as a type declared with nil.
      if (raw && params[j].optional) raw = ValueType::union_of({std::move(*raw), ValueType::nil()});
      slots.push_back(slot_of(raw, false));
    }
    return slots;
  }

  // Null covers both a position past the signature, such as a vararg argument, and a slot left
  // empty. The pointer refers into sig.
  static const ValueType* slot_type(const Signature& sig, std::size_t k) {
    return k < sig.size() && sig[k].type ? &*sig[k].type : nullptr;
  }

  void backward_evidence() {
    // The receiver's bindings are computed once and copied for each signature, so what one
    // signature binds cannot leak into the next.
    const BindingMap receiver = call_.method_call ? receiver_type_arg_bindings(ctx_, function_id_, call_.callee)
                                                  : BindingMap{};
    for (const Signature& sig : signatures_) {
      BindingMap bindings = receiver;
      // Has to come before the demands, which substitute these bindings into the declared types.
      bind_from_other_arguments(sig, bindings);
      for (const ArgRef& ref : refs_)
        if (const ValueType* type = slot_type(sig, ref.argument)) demand(sig[ref.argument], *type, ref.param, bindings);
    }
  }

  void bind_from_other_arguments(const Signature& sig, BindingMap& bindings) {
    for (std::size_t k = 0; k < args_.size(); ++k) {
      const ValueType* type = slot_type(sig, k);
      // An argument that reads a candidate never binds a variable, since its type is what is being
      // sought.
      if (!type || is_ref_position(k)) continue;
      if (type->is(TypeKind::TypeVariable)) {
        // The first binding wins, the receiver's before any argument's. For (T, T, T) called with
        // a number, a string and a candidate, T stays number and the candidate's demand is number.
        if (bindings.contains(type->text())) continue;
        if (std::optional<ValueType> arg = resolve::resolve_expr(ctx_, args_[k]))
          bindings.insert_or_assign(type->text(), std::move(*arg));
      } else if (const std::optional<TableIndex> table = type->is(TypeKind::Table) ? type->table_index() : std::nullopt) {
        // Copied rather than referenced, because reading the argument's element type below may
        // append tables.
        const std::optional<ValueType> value_type = ctx_.table(*table).value_type;
        if (!value_type || !value_type->is(TypeKind::TypeVariable) || bindings.contains(value_type->text())) continue;
        if (std::optional<ValueType> element = element_type_of_expr(ctx_, args_[k]))
          bindings.insert_or_assign(value_type->text(), std::move(*element));
      }
    }
  }

  void demand(const SignatureSlot& slot, const ValueType& type, SymbolIndex param, const BindingMap& bindings) {
    std::vector<std::uint64_t> in_progress;
    ValueType expected = bindings.empty() ? type : substitute_type_vars(ctx_, type, bindings, in_progress);
    // A variable still free after substitution gives no usable type. The candidate is marked as
    // generic dependent, and only the fact that a table is expected is passed on, without its
    // contents.
    if (mentions_free_variable(ctx_, expected)) {
      state_.generic_dependent.insert(param);
      if (!expected.is(TypeKind::Table)) return;
      if (slot.accepts_nil)
        state_.push_supporting(param, ValueType::table());
      else
        state_.push_param_demand(to_supporting_, param, ValueType::table());
    } else if (!slot.accepts_nil) {
      state_.push_param_demand(to_supporting_, param, std::move(expected));
    } else if (slot.unannotated && !holds_any(expected)) {
      // Puts back the nil that slot_of() removed. An unannotated parameter resolved as number or
      // nil demands exactly that union, while an annotated one only supports number.
      state_.push_param_demand(to_supporting_, param, ValueType::union_of({std::move(expected), ValueType::nil()}));
    } else {
      state_.push_supporting(param, std::move(expected));
    }
  }

  // Looks inside unions and intersections only; any other type that merely contains any, such as a
  // table, answers false.
  static bool holds_any(const ValueType& type) {
    if (type.is(TypeKind::Any)) return true;
    if (!type.is(TypeKind::Union) && !type.is(TypeKind::Intersection)) return false;
    return std::any_of(type.members().begin(), type.members().end(), [](const ValueType& m) { return m.contains_any(); });
  }

  // Positions no fitting signature types: the callee's own resolved parameter, or its vararg annotation.
  void fallback_evidence() {
    std::optional<ValueType> vararg;
    if (function_.vararg_annotation)
      vararg = resolve_annotation_type(*function_.vararg_annotation, {}, ctx_.classes, ctx_.aliases);
    for (const ArgRef& ref : refs_) {
      // When no signature fits the call, the list is empty and every candidate position comes
      // through here.
      const bool covered = std::any_of(signatures_.begin(), signatures_.end(),
                                       [&](const Signature& sig) { return slot_type(sig, ref.argument) != nullptr; });
      if (covered) continue;
      // The callee's own parameter takes precedence; the vararg type is used only when that gives
      // nothing, and then only as support, whatever to_supporting_ says.
      if (own_parameter_demand(ref)) continue;
      if (!vararg) continue;
      if (vararg->contains_type_variable())
        state_.generic_dependent.insert(ref.param);
      else
        state_.push_supporting(ref.param, *vararg);
    }
  }

  bool own_parameter_demand(const ArgRef& ref) {
    const std::size_t q = ref.argument + offset_;
    if (annotation_present(function_, q) || q >= function_.args.size()) return false;
    const SymbolIndex param = function_.args[q];
    if (param.is_global()) return false;
    // A repeated parameter name is a further version of one symbol.
    const auto repeats = std::count(function_.args.begin(), function_.args.begin() + static_cast<std::ptrdiff_t>(q), param);
    const Symbol& symbol = ctx_.symbol(param);
    const std::size_t version = static_cast<std::size_t>(repeats);
    // For parameters (a, a), position 1 has one earlier a and so reads version 1. A symbol without
    // that many versions gives no demand.
    if (version >= symbol.versions.size()) return false;
    const std::optional<ValueType>& resolved = symbol.versions[version].resolved;
    // Only a type already stored is used; nothing is resolved here, so the reference into the
    // symbol stays valid up to the push.
    if (!resolved || resolved->contains_type_variable()) return false;
    state_.push_param_demand(to_supporting_, ref.param, *resolved);
    return true;
  }

  AnalysisContext& ctx_;
  const Expr::Call& call_;
  // Passed along with every push_param_demand() call; the push_supporting() calls do not depend on
  // it.
  const bool to_supporting_;
  ParamEvidenceState& state_;
  std::vector<ExprId> args_;
  std::vector<ArgRef> refs_;
  FunctionIndex function_id_;
  std::vector<SymbolIndex> params_;
  // Stays default-constructed until run() has found an argument that reads a candidate, so
  // forward_evidence() must use params_ instead.
  Function function_;
  std::size_t offset_ = 0;
  std::vector<Signature> signatures_;
};

}  // namespace

// Results accumulate in state across calls; nothing is returned, and a call that yields no
// evidence is not reported.
void collect_call_evidence(AnalysisContext& ctx, const Expr::Call& call, bool to_supporting,
                           ParamEvidenceState& state) {
  CallEvidence(ctx, call, to_supporting, state).run();
}

}  // namespace orvane::engine::analysis::resolve_call
