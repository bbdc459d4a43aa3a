// One string argument holding Lua code for an `expression<Env, T>` parameter, typed
// with its names resolved in the environment's class tables.
#pragma once

#include <span>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"

namespace orvane::engine::analysis::resolve_call {

// Types the code (through the installed snippet typer) and binds T when it is an open
// generic of `generics` and the code's type is not Any; the entry for the argument.
ExpressionArgument type_expression_argument(AnalysisContext& ctx, std::span<const annotations::GenericDecl> generics,
                                            const annotations::ty::Parameterized& expression,
                                            std::vector<TableIndex> envs, ExprId arg, CallBindings& bindings);

}  // namespace orvane::engine::analysis::resolve_call
