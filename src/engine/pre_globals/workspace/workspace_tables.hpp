// build_workspace_tables: the table record of every workspace global table, the class globals,
// member functions (through the member pass) and the fields the workspace assigns.
#pragma once

#include <span>

#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/build_context.hpp"
#include "engine/pre_globals/workspace/workspace_builder.hpp"

namespace orvane::engine::pre_globals::workspace {

void build_workspace_tables(WorkspaceBuilder& builder, std::span<const annotations::ExternalGlobal> globals,
                            std::span<const annotations::ClassDeclaration> classes, const BuildContext& context);

}  // namespace orvane::engine::pre_globals::workspace
