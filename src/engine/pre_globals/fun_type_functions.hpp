// Function records for `fun(...)` annotation types met while a store is built.
#pragma once

#include <span>

#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/generics.hpp"
#include "engine/pre_globals/store_build_view.hpp"

namespace orvane::engine::pre_globals {

// Appends the function of a `fun(...)` type (its scope, parameter symbols, the record)
// and returns its id.
FunctionIndex function_from_fun_type(const annotations::ty::Fun& fun, std::span<const annotations::GenericDecl> generics,
                                     StoreBuildView& view);

}  // namespace orvane::engine::pre_globals
