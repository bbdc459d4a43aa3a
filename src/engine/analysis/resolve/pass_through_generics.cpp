// Pass-through generic parameters: a function without declared returns that returns
// what a generic function makes of one of its own untyped parameters (`return id(x)`
// with `id: fun<T>(v: T): T`) gets a fresh type variable for that parameter, so that it
// turns generic itself. The local versions met on the way are typed again.
#include <algorithm>
#include <string>
#include <utility>

#include "engine/analysis/resolve/iteration_steps.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/annotations/type_queries.hpp"
#include "engine/annotations/value_type_conversion.hpp"

namespace orvane::engine::analysis::resolve {

namespace {

using annotations::AnnotationType;
using annotations::GenericDecl;
using core::TypeKind;
using core::ValueType;

// The version a parameter position binds: how often its symbol came before it.
std::uint64_t param_version(const std::vector<SymbolIndex>& args, std::size_t position) {
  // For parameters (a, b, a), positions 0 and 1 give version 0 and position 2 gives version 1,
  // because `a` occurs once before it.
  return static_cast<std::uint64_t>(
      std::count(args.begin(), args.begin() + static_cast<long>(position), args[position]));
}

// Null means that the position has no version; a pointer to an empty optional means a version
// without a type. Callers test both. The pointer reaches into the symbol's versions, so use it
// before they change.
const std::optional<ValueType>* param_type(const AnalysisContext& ctx, const std::vector<SymbolIndex>& args,
                                           std::size_t position) {
  const std::vector<SymbolVersion>& versions = ctx.symbol(args[position]).versions;
  const std::uint64_t k = param_version(args, position);
  return k < versions.size() ? &versions[k].resolved : nullptr;
}

const AnnotationType* param_annotation(const Function& function, std::size_t position) {
  if (position >= function.param_annotations.size() || function.param_annotations[position].is_simple(""))
    return nullptr;
  return &function.param_annotations[position];
}

bool has_generic(const Function& function, std::string_view name) {
  return std::any_of(function.generics.begin(), function.generics.end(),
                     [&](const GenericParam& g) { return g.name == name; });
}

// Walks back from a function's return values to calls of generic functions and notes which of its
// own untyped parameters they pass on. collect_candidates picks the parameters, step follows one
// expression at a time, and visit_call fills passed_params_. The walk leaves the function's
// signature alone; generalize changes it at the end.
class PassThrough {
 public:
  PassThrough(AnalysisContext& ctx, FunctionIndex function)
      : ctx_(ctx), hooks_(hooks_of(ctx)), function_(function), range_(ctx.function(function).def_node) {}

  void run(std::vector<VersionKey>& result) {
    collect_candidates();
    seed_walk();
    while (!walk_.empty()) {
      const ExprId e = walk_.back();
      walk_.pop_back();
      // The visited set ends the walk on values that feed themselves, such as `x = id(x)` in a
      // loop.
      if (e.is_global() || !visited_.insert(e).second) continue;
      step(e);
    }
    // Without a passed parameter the local versions met on the way keep their types and are not
    // reported.
    if (passed_params_.empty()) return;
    generalize(result);
  }

 private:
  void collect_candidates() {
    const Function& function = ctx_.function(function_);
    for (std::size_t i = 0; i < function.args.size(); ++i) {
      const SymbolIndex symbol = function.args[i];
      // A parameter that is shared, annotated, named `self` or already typed cannot become a type
      // variable.
      if (symbol.is_global() || param_annotation(function, i)) continue;
      if (const std::string* name = ctx_.symbol(symbol).name.text(); name && *name == "self") continue;
      const std::optional<ValueType>* type = param_type(ctx_, function.args, i);
      if (!type || !*type) candidates_.insert(symbol);
    }
  }

  void seed_walk() {
    for (const SymbolIndex slot : ctx_.function(function_).rets)
      for (const SymbolVersion& version : ctx_.symbol(slot).versions)
        if (version.source) walk_.push_back(*version.source);
  }

  void step(ExprId id) {
    const Expr& e = ctx_.expr(id);
    switch (e.kind()) {
      case ExprKind::SymbolRef: return follow_reference(*e.as<Expr::SymbolRef>());
      case ExprKind::Binary: {
        const auto& b = *e.as<Expr::Binary>();
        // `and` and `or` hand back one of their operands, so both are followed. Other operators
        // compute a new value and end the walk.
        if (b.op == OperatorCode::Or || b.op == OperatorCode::And) {
          walk_.push_back(b.lhs);
          walk_.push_back(b.rhs);
        }
        return;
      }
      case ExprKind::SameAs: return walk_.push_back(e.as<Expr::SameAs>()->inner);
      case ExprKind::NonNilView: return walk_.push_back(e.as<Expr::NonNilView>()->inner);
      case ExprKind::TruthyView: return walk_.push_back(e.as<Expr::TruthyView>()->inner);
      case ExprKind::ClassNarrow: return walk_.push_back(e.as<Expr::ClassNarrow>()->inner);
      case ExprKind::OverloadReturn: return walk_.push_back(e.as<Expr::OverloadReturn>()->fallback);
      case ExprKind::NarrowExcludeType: return walk_.push_back(e.as<Expr::NarrowExcludeType>()->inner);
      case ExprKind::NarrowByType: return walk_.push_back(e.as<Expr::NarrowByType>()->inner);
      case ExprKind::BranchMerge: {
        const auto& sources = e.as<Expr::BranchMerge>()->sources;
        walk_.insert(walk_.end(), sources.begin(), sources.end());
        return;
      }
      case ExprKind::Call: return visit_call(*e.as<Expr::Call>());
      default: return;
    }
  }

  // A local version defined inside the function is followed to its source.
  void follow_reference(const Expr::SymbolRef& ref) {
    if (ref.symbol.is_global()) return;
    const std::vector<SymbolVersion>& versions = ctx_.symbol(ref.symbol).versions;
    if (ref.version >= versions.size()) return;
    const SymbolVersion& version = versions[ref.version];
    // A version defined outside the function, or one without a source, stops the walk. This also
    // confines the types that generalize resets to versions inside the function.
    if (version.def.start < range_.start || version.def.end > range_.end || !version.source) return;
    const VersionKey key{ref.symbol, ref.version};
    // visited_ holds expressions, and two references to one version are two expressions, so the
    // key can arrive here twice.
    if (std::find(local_versions_.begin(), local_versions_.end(), key) == local_versions_.end())
      local_versions_.push_back(key);
    walk_.push_back(*version.source);
  }

  void visit_call(const Expr::Call& found) {
    if (found.args.empty()) return;
    // `found` refers into the context's expressions, and resolve_expr may change the context, so
    // the call is copied first. The callee below is copied for the same reason.
    const Expr::Call call = found;
    const std::optional<ValueType> callee_type = resolve_expr(ctx_, call.callee);
    if (!callee_type || !callee_type->is(TypeKind::Function) || !callee_type->function_index()) return;
    const FunctionIndex g = *callee_type->function_index();
    // The hook runs before the callee is copied, so the copy includes whatever the hook changes on
    // it.
    hooks_.deferred_global_symbol_type(ctx_, g.value());
    const Function callee = ctx_.function(g);
    if (callee.generics.empty()) return;
    for (std::size_t j = 0; j < call.args.size(); ++j) {
      // The receiver takes position 0 of a method call: in `o:f(x)` x is position 1, in `o.f(x)`
      // it is position 0. A callee without named parameters gets no shift.
      const std::size_t p = j + (call.method_call && !callee.args.empty() ? 1 : 0);
      if (!reaches_result_alone(callee, p)) continue;
      const ExprId argument = call.args[j];
      // The argument must refer to a candidate parameter in a version that traces back to its
      // initial one. A parameter passed twice is noted once.
      if (const std::optional<VersionKey> ref = hooks_.candidate_param_ref(ctx_, argument, candidates_))
        if (hooks_.version_traces_to_initial(ctx_, ref->first, ref->second) &&
            std::find(passed_params_.begin(), passed_params_.end(), ref->first) == passed_params_.end())
          passed_params_.push_back(ref->first);
      // The argument is walked too, so in `return id(id(x))` the outer call leads to the inner
      // one, where x is found.
      walk_.push_back(argument);
    }
  }

  // The declared type of position p of the callee: the vararg annotation past the
  // parameters, else the parameter's type without nil.
  std::optional<ValueType> declared_type(const Function& callee, std::size_t p) const {
    if (p >= callee.args.size()) {
      if (!callee.vararg_annotation || annotations::contains_backtick(*callee.vararg_annotation)) return std::nullopt;
      return convert(callee, *callee.vararg_annotation);
    }
    // A backtick annotation gives no declared type, so reaches_result_alone rejects that position.
    if (const AnnotationType* annotation = param_annotation(callee, p);
        annotation && annotations::contains_backtick(*annotation))
      return std::nullopt;
    const std::optional<ValueType>* type = param_type(ctx_, callee.args, p);
    if (!type || !*type) return std::nullopt;
    // Nil is dropped, so a parameter of type `T` or nil still counts as the bare variable.
    return (*type)->without_nil();
  }

  std::optional<ValueType> convert(const Function& callee, const AnnotationType& annotation) const {
    std::vector<GenericDecl> generics;
    for (const GenericConstraintText& g : callee.generic_constraints_raw) generics.push_back(GenericDecl{g.name, g.constraint});
    // With stub types preferred, the shared classes and aliases are tried first, and the service
    // is the fallback when they give no type.
    if (ctx_.prefer_stub_types) {
      const PreResolvedGlobals& store = ctx_.store();
      if (auto t = annotations::resolve_annotation_type_plain(annotation, generics, store.classes, store.aliases))
        return t;
    }
    return ctx_.services->resolve_annotation_type(ctx_, annotation, generics);
  }

  // Position p is an unconstrained type variable of the callee that no other position
  // names and that its results name.
  bool reaches_result_alone(const Function& callee, std::size_t p) const {
    const std::optional<ValueType> declared = declared_type(callee, p);
    // The whole declared type must be the variable. A parameter such as `T[]` does not qualify,
    // though it mentions T.
    if (!declared || !declared->is(TypeKind::TypeVariable)) return false;
    const std::string& variable = declared->text();
    const bool unconstrained = std::any_of(callee.generics.begin(), callee.generics.end(), [&](const GenericParam& g) {
      return g.name == variable && !g.constraint;
    });
    if (!unconstrained) return false;
    // The constraint test above compares the full text, while the mention tests below need the
    // name without its dots: `...T` is searched for as `T`.
    const std::string_view name =
        std::string_view(variable).starts_with("...") ? std::string_view(variable).substr(3) : std::string_view(variable);
    // `fun<T>(a: T, b: T): T` fails here, since b also names T and the result does not depend on
    // one argument alone. Both the annotation and the resolved type of the other positions are
    // checked.
    for (std::size_t q = 0; q < callee.args.size(); ++q) {
      if (q == p) continue;
      if (const AnnotationType* annotation = param_annotation(callee, q);
          annotation && annotations::annotation_mentions_name(name, *annotation))
        return false;
      if (const std::optional<ValueType>* type = param_type(ctx_, callee.args, q);
          type && *type && (*type)->mentions_type_variable(name))
        return false;
    }
    // This applies to named parameters. For a position past them, the vararg annotation is the
    // position's own type and must not count against it.
    if (p < callee.args.size() && callee.vararg_annotation &&
        annotations::annotation_mentions_name(name, *callee.vararg_annotation))
      return false;
    // Declared returns decide alone when there are any. Otherwise the resolved types in the return
    // slots are searched.
    if (!callee.return_annotations.empty())
      return std::any_of(callee.return_annotations.begin(), callee.return_annotations.end(),
                         [&](const ValueType& r) { return r.mentions_type_variable(name); });
    for (const SymbolIndex slot : callee.rets)
      for (const SymbolVersion& version : ctx_.symbol(slot).versions)
        if (version.resolved && version.resolved->mentions_type_variable(name)) return true;
    return false;
  }

  void generalize(std::vector<VersionKey>& result) {
    for (const auto& [symbol, version] : local_versions_) {
      SymbolVersion& v = ctx_.symbol_mut(symbol).versions[version];
      // These types date from before the parameter had a variable. A version whose source is a
      // call keeps its type here, but its key is still handed to the caller.
      if (!v.source || ctx_.expr(*v.source).kind() != ExprKind::Call) v.resolved.reset();
    }
    result.insert(result.end(), local_versions_.begin(), local_versions_.end());
    // The known types of this function's pending returns are dropped as well, as they were
    // gathered with the parameter untyped.
    for (PendingReturnEntry& entry : ctx_.ir_state.pending_overload_returns)
      if (entry.function == function_) entry.known_types.clear();

    const std::vector<SymbolIndex> args = ctx_.function(function_).args;
    std::uint64_t counter = 1;
    for (std::size_t i = 0; i < args.size(); ++i) {
      const SymbolIndex symbol = args[i];
      if (std::find(passed_params_.begin(), passed_params_.end(), symbol) == passed_params_.end()) continue;
      Function& function = ctx_.function_mut(function_);
      std::string name;
      // Numbers already taken are skipped: if the function has a generic T1, the first passed
      // parameter gets T2 and the next T3.
      do name = "T" + std::to_string(counter++);
      while (has_generic(function, name));
      // The name goes into both lists because visit_call and reaches_result_alone read generics,
      // while convert reads generic_constraints_raw.
      function.generics.push_back(GenericParam{name, std::nullopt});
      function.generic_constraints_raw.push_back(GenericConstraintText{name, std::nullopt});
      if (symbol.is_global()) continue;
      // Passed parameters are kept by symbol, so a name listed twice gets a separate variable for
      // each position, stored on the version that position binds.
      const std::uint64_t k = param_version(args, i);
      std::vector<SymbolVersion>& versions = ctx_.symbol_mut(symbol).versions;
      if (k < versions.size()) versions[k].resolved = ValueType::type_variable(std::move(name));
    }
  }

  AnalysisContext& ctx_;
  const ResolveHooks& hooks_;
  const FunctionIndex function_;
  const DefNode range_;
  IdSet<SymbolIndex> candidates_;
  std::vector<ExprId> walk_;
  IdSet<ExprId> visited_;
  std::vector<VersionKey> local_versions_;
  std::vector<SymbolIndex> passed_params_;
};

}  // namespace

std::vector<VersionKey> generalize_pass_through_params(AnalysisContext& ctx, std::uint64_t function_count) {
  std::vector<VersionKey> result;
  // Functions are handled in index order, so the generics added to one are visible to functions
  // with a higher index in the same pass.
  for (std::uint64_t f = 0; f < function_count; ++f) {
    const FunctionIndex function(f);
    const Function& record = ctx.function(function);
    // `record` is read before run, which may change the context, and not afterwards.
    if (record.rets.empty() || !record.return_annotations.empty()) continue;
    PassThrough(ctx, function).run(result);
  }
  return result;
}

}  // namespace orvane::engine::analysis::resolve
