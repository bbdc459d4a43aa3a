// Generic substitution, `self` replacement, the params<F>/returns<F> forms and the expansion stack.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::annotations {

struct GenericDecl {
  std::string name;
  std::optional<std::string> constraint;
  friend bool operator==(const GenericDecl&, const GenericDecl&) = default;
};

struct GenericFrame {
  std::string name;
  std::vector<AnnotationType> args;
};

inline constexpr std::size_t MAX_GENERIC_EXPANSIONS = 8;
// Accepted pushes below one push made on an empty stack; past it every push is refused, so an
// alias that names itself several times with growing arguments cannot fan out without end.
inline constexpr std::size_t MAX_ACCEPTED_EXPANSIONS = 10000;

// Open expansions of generic aliases and classes, innermost last.
struct GenericExpansionStack {
  std::vector<GenericFrame> frames;
  // Pushes accepted since the stack was last entered empty.
  std::size_t accepted = 0;
};

// Whether a generic in scope has exactly this name.
bool is_generic_name(std::span<const GenericDecl> generics, std::string_view name);

// False (stack unchanged) with 8 frames open, when the same name and arguments are open, or
// when the expansions begun on an empty stack reached MAX_ACCEPTED_EXPANSIONS.
bool generic_stack_push(GenericExpansionStack& stack, std::string_view name, std::span<const AnnotationType> args);
void generic_stack_pop(GenericExpansionStack& stack);

struct UtilityParams {
  std::string generic;
  friend bool operator==(const UtilityParams&, const UtilityParams&) = default;
};
struct UtilityReturns {
  std::string generic;
  std::optional<std::string> index;
  friend bool operator==(const UtilityReturns&, const UtilityReturns&) = default;
};
using UtilityReference = std::variant<UtilityParams, UtilityReturns>;

// `names` and `bindings` are parallel: names[i] is bound to bindings[i].
AnnotationType substitute_annotation_generics(const AnnotationType& type, std::span<const std::string> names,
                                              std::span<const AnnotationType> bindings);
AnnotationType replace_self(const AnnotationType& type, const AnnotationType& replacement);
std::optional<UtilityReference> find_utility_reference(const AnnotationType& type,
                                                       std::span<const std::string> names);
bool is_params_or_returns(const AnnotationType& type, std::span<const GenericDecl> generics);
// params<X> with X a named type: (X, position of the first parameter typed X), "..." skipped.
std::optional<std::pair<std::string, std::size_t>> expand_params_utility(const AnnotationType& type,
                                                                        std::span<const ParamInfo> params,
                                                                        std::span<const std::string> names);
// A constrained generic G carried by a parameter: (constraint, position).
std::optional<std::pair<std::string, std::size_t>> lookup_generic_binding(
    const AnnotationType& type, std::span<const GenericDecl> generics, std::span<const ParamInfo> params,
    const std::unordered_set<std::string>& name_set);
// Unquoted texts of the quoted string members (NonNil layers and unions looked through).
void collect_string_literals(const AnnotationType& type, std::vector<std::string>& out);

}  // namespace orvane::engine::annotations
