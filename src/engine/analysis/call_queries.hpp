// Call and parameter queries: a parameter by name, how well an argument type fits
// a parameter type, and the return type a function annotation declares for a call.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis {

// The position among the parameters (after an implicit self with `skip_self`);
// "..." is the position after the last one.
std::optional<std::uint64_t> param_index_by_name(const AnalysisData& data, FunctionIndex function,
                                                 std::string_view name, bool skip_self);

// 0 fits, 1 fits once nil is removed, 2 does not fit.
inline constexpr std::uint8_t ARGUMENT_FITS = 0;
inline constexpr std::uint8_t ARGUMENT_FITS_WITHOUT_NIL = 1;
inline constexpr std::uint8_t ARGUMENT_MISFITS = 2;
std::uint8_t type_matches_literal_kind(const AnalysisData& data, const core::ValueType& param, bool nil_accepted,
                                       const core::ValueType& arg);

// The annotation lowered, and instantiated for the call when one is given.
std::optional<core::ValueType> resolve_annotated_call_return(AnalysisContext& ctx,
                                                             const annotations::AnnotationType& annotation,
                                                             std::span<const annotations::GenericDecl> generics,
                                                             const CallInputs* call);

}  // namespace orvane::engine::analysis
