// Call and parameter queries.
#include "engine/analysis/call_queries.hpp"

#include <algorithm>

#include "engine/analysis/type_relation.hpp"
#include "engine/analysis/type_variables.hpp"

namespace orvane::engine::analysis {

using core::TypeKind;
using core::ValueType;

std::optional<std::uint64_t> param_index_by_name(const AnalysisData& data, FunctionIndex function,
                                                 std::string_view name, bool skip_self) {
  const std::vector<SymbolIndex>& args = data.function(function).args;
  // Positions are counted from `first`. For args {self, a, b} with `skip_self`, "b" gives 1 and
  // "..." gives 2; a function without parameters has nothing to skip, so "..." gives 0.
  const std::size_t first = skip_self && !args.empty() ? 1 : 0;
  if (name == "...") return args.size() - first;
  for (std::size_t i = first; i < args.size(); ++i) {
    const std::string* text = data.symbol(args[i]).name.text();
    // A parameter whose symbol has no text name is found only by an empty name.
    if (text ? *text == name : name.empty()) return i - first;
  }
  return std::nullopt;
}

std::uint8_t type_matches_literal_kind(const AnalysisData& data, const ValueType& param, bool nil_accepted,
                                       const ValueType& arg) {
  // No value means the rule does not apply and the next one decides. A parameter that mentions a
  // type variable takes any argument here, except that a function parameter needs a function.
  auto generic = [&]() -> std::optional<std::uint8_t> {
    if (!type_contains_type_variable(data, param)) return std::nullopt;
    return param.is(TypeKind::Function) && !arg.is(TypeKind::Function) ? ARGUMENT_MISFITS : ARGUMENT_FITS;
  };
  auto nil = [&]() -> std::optional<std::uint8_t> {
    if (!arg.is(TypeKind::Nil)) return std::nullopt;
    return nil_accepted ? ARGUMENT_FITS : ARGUMENT_MISFITS;
  };
  // A nil argument against a generic parameter: accepted nil decides first.
  if (nil_accepted) {
    if (auto grade = generic()) return *grade;
    if (auto grade = nil()) return *grade;
  } else {
    if (auto grade = nil()) return *grade;
    if (auto grade = generic()) return *grade;
  }
  if (type_fits(data, data.expr_type_memo, arg, param)) return ARGUMENT_FITS;
  // Second try for an argument such as string | nil against string: without nil it fits, so the
  // grade is 1, or 0 when the parameter accepts nil.
  if (arg.is(TypeKind::Union) && arg.includes_nil()) {
    if (type_fits(data, data.expr_type_memo, arg.without_nil(), param)) {
      return nil_accepted ? ARGUMENT_FITS : ARGUMENT_FITS_WITHOUT_NIL;
    }
  }
  return ARGUMENT_MISFITS;
}

std::optional<ValueType> resolve_annotated_call_return(AnalysisContext& ctx,
                                                       const annotations::AnnotationType& annotation,
                                                       std::span<const annotations::GenericDecl> generics,
                                                       const CallInputs* call) {
  std::optional<ValueType> lowered = ctx.services->annotation_to_value_type(ctx, annotation, generics);
  // Without a call the lowered annotation is the answer as it stands; one that cannot be lowered
  // ends here, before there is a type to instantiate.
  if (!lowered || !call) return lowered;
  // Filled by the call below but not needed here; only the return type is passed on.
  std::vector<FunctionIndex> signatures;
  return ctx.services->collect_call_signatures(ctx, *lowered, *call, signatures);
}

}  // namespace orvane::engine::analysis
