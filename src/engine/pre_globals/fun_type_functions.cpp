// Function records for `fun(...)` annotation types met while a store is built.
#include "engine/pre_globals/fun_type_functions.hpp"

#include <string>
#include <utility>
#include <vector>

#include "engine/annotations/type_queries.hpp"
#include "engine/pre_globals/annotation_types.hpp"
#include "engine/pre_globals/function_records.hpp"
#include "engine/pre_globals/signature_functions.hpp"

namespace orvane::engine::pre_globals {

namespace {

std::vector<std::string> generic_names(std::span<const annotations::GenericDecl> generics) {
  std::vector<std::string> names;
  names.reserve(generics.size());
  for (const annotations::GenericDecl& g : generics) names.push_back(g.name);
  return names;
}

}  // namespace

// Builds the record in a local and appends it last, so functions appended while its parameter and
// return types resolve get lower ids than this one.
FunctionIndex function_from_fun_type(const annotations::ty::Fun& fun, std::span<const annotations::GenericDecl> generics,
                                     StoreBuildView& view) {
  const std::vector<std::string> names = generic_names(generics);
  model::Function function;
  function.def_node = EMPTY_DEF_NODE;
  // The scope is appended before the parameters because each symbol stores its id; the record
  // reference is held through the loop, even when resolving a type appends more scopes.
  const FunctionScope scope = push_function_scope(view.scopes, fun.params.size());
  function.scope = scope.id;
  model::Scope& scope_record = scope.record;
  for (const annotations::ParamInfo& param : fun.params) {
    // The vararg entry makes no symbol and no argument, so args, param_annotations and
    // param_optional stay parallel.
    if (param.name == "...") {
      function.vararg_annotation = param.typ;
      // A utility reference to a generic name wins; the event parameter form is tried only when
      // there is none.
      if (auto projection = annotations::find_utility_reference(param.typ, names)) {
        function.vararg_projection = std::move(*projection);
      } else if (auto event = annotations::expand_params_utility(param.typ, fun.params, names)) {
        function.event_params = model::EventParams{std::move(event->first), event->second};
      }
      continue;
    }
    // A type that does not resolve stays empty even for an optional parameter: nil is joined only
    // to a type that exists.
    std::optional<core::ValueType> type = with_nil_if(resolve_annotation_type(param.typ, generics, view), param.optional);
    function.args.push_back(push_scope_symbol(view.symbols, scope_record, function.scope,
                                              model::SymbolName::name(param.name), std::move(type), EMPTY_DEF_NODE));
    function.param_annotations.push_back(param.typ);
    function.param_optional.push_back(param.optional);
  }
  function.is_vararg = fun.is_vararg || function.vararg_projection.has_value();

  // A single tuple form is spread over positions and overloads; any other list of returns is taken
  // one by one below.
  if (fun.returns.size() == 1 && annotations::is_tuple_form(fun.returns.front())) {
    apply_return_groups(function, fun.returns.front(),
                        [&](const annotations::AnnotationType& t) { return resolve_annotation_type(t, generics, view); });
  } else {
    // An unresolved return becomes Any instead of being dropped, so position j here still matches
    // fun.returns[j].
    for (const annotations::AnnotationType& ret : fun.returns)
      function.return_annotations.push_back(resolve_annotation_type(ret, generics, view).value_or(core::ValueType::any()));
    function.return_annotations_raw = fun.returns;
    function.has_vararg_return =
        !fun.returns.empty() && fun.returns.back().kind() == annotations::AnnotationKind::VarArgs;
  }
  // Keyed by position: with three returns of which only the second is a utility reference, the map
  // holds just key 1.
  for (std::size_t j = 0; j < fun.returns.size(); ++j) {
    if (auto projection = annotations::find_utility_reference(fun.returns[j], names))
      function.return_projections.emplace(j, std::move(*projection));
  }
  function.explicit_void_return = fun.returns.empty();
  return FunctionIndex::global(view.functions.push(std::move(function)));
}

}  // namespace orvane::engine::pre_globals
