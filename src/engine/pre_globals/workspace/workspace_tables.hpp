// build_workspace_tables: the table record of every workspace global table, the class globals,
// member functions (through the member pass) and the fields the workspace assigns.
#pragma once

#include <optional>
#include <span>

#include "engine/annotations/global_lists.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/build_context.hpp"
#include "engine/pre_globals/table_paths.hpp"
#include "engine/pre_globals/workspace/workspace_builder.hpp"

namespace orvane::engine::pre_globals::workspace {

// The steps walk the declarations in scan order. Names the stubs declare at file scope get no
// workspace table; an existing concretely typed field stays and only gains its annotation text,
// location and sites; value kinds without type information never reach the typing of a new field.
void build_workspace_tables(WorkspaceBuilder& builder, const annotations::GlobalLists& globals,
                            std::span<const annotations::ClassDeclaration> classes, const BuildContext& context);

// The table a field assignment lands on and the owner's dotted path; none when the class-global
// filter skips it or its root or path does not resolve.
std::optional<TablePathEnd> workspace_field_target(WorkspaceBuilder& builder, const BuildContext& context,
                                                   const annotations::ExternalGlobal& global,
                                                   const annotations::global_kind::Field& field);

}  // namespace orvane::engine::pre_globals::workspace
