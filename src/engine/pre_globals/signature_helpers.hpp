// Signature and type helpers of the builds: the signature view of a scanned global,
// overloads of redeclared members, the call-mirrors-declaration test and type-variable
// substitution.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/overload.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/model/def_node.hpp"
#include "engine/analysis/model/function.hpp"
#include "engine/analysis/model/layered_vec.hpp"
#include "engine/analysis/model/maps.hpp"
#include "engine/analysis/model/symbol.hpp"
#include "engine/pre_globals/signature_functions.hpp"
#include "engine/pre_globals/store_build_view.hpp"

namespace orvane::engine::annotations {
struct ExternalGlobal;
}

namespace orvane::engine::pre_globals {

// The signature view of a scanned global: its lists borrowed, its texts copied, its secret
// metadata cloned. `self_param` is the global's own when `is_method` is set.
DeclaredSignature declared_signature_of_global(const annotations::ExternalGlobal& global, bool is_method,
                                              std::optional<std::string_view> owner_class,
                                              std::span<const std::string> owner_generics, model::DefNode def_node);

// An overload built from parameter and return entries (a leading untyped `self` for a method).
core::ResolvedOverload overload_from_signature(std::span<const ParamEntry> params,
                                               std::span<const annotations::AnnotationType> returns, bool is_method,
                                               StoreBuildView& view);

// False exactly when a call's arguments (their source texts) mirror the function's
// parameters: the same count, `self` and "..." aside, and "..." passed exactly when the
// function is variadic.
bool args_differ_from_params(const model::Function& function, const Symbols& symbols,
                             std::span<const std::string> argument_texts);

// Type variable name to its bound type; an absent binding leaves the variable in place.
using TypeBindings = model::StringMap<std::optional<core::ValueType>>;
core::ValueType substitute_type_variables(const core::ValueType& type, const TypeBindings& bindings);

}  // namespace orvane::engine::pre_globals
