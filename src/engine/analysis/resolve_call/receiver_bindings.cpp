// Receiver type-argument bindings: a method whose `self` parameter is annotated with its
// class's type parameters (List<T>) reads its generic names off the receiver's instance.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"

namespace orvane::engine::analysis::resolve_call {

BindingMap receiver_type_arg_bindings(AnalysisContext& ctx, FunctionIndex function, ExprId callee) {
  std::vector<AnnotationType> written;
  std::vector<std::string> generics;
  {
    const Function& f = ctx.function(function);
    if (f.param_annotations.empty()) return {};
    const auto* first = f.param_annotations.front().as<annotations::ty::Parameterized>();
    if (!first) return {};
    written = first->args;
    for (const GenericConstraintText& g : f.generic_constraints_raw) generics.push_back(g.name);
  }
  const auto* access = ctx.expr(callee).as<Expr::FieldAccess>();
  if (!access) return {};
  const std::vector<ValueType> args = collect_self_type_args(ctx, access->receiver);
  // A receiver with another number of type arguments lines up with nothing.
  if (args.size() != written.size()) return {};
  BindingMap out;
  for (std::size_t i = 0; i < written.size(); ++i) {
    const std::string* name = written[i].simple_text();
    if (!name || std::find(generics.begin(), generics.end(), *name) == generics.end()) continue;
    const ValueType& bound = args[i];
    if (bound.is(core::TypeKind::TypeVariable) && bound.text() == *name) continue;
    out.insert_or_assign(*name, bound);
  }
  return out;
}

}  // namespace orvane::engine::analysis::resolve_call
