// The fields the workspace assigns to its global tables: typed assignments, untyped writes
// and field paths declared without a value; the table pass runs them in this order.
#pragma once

#include <optional>
#include <span>

#include "core/value_type.hpp"
#include "engine/annotations/global_lists.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/build_context.hpp"
#include "engine/pre_globals/table_entries.hpp"
#include "engine/pre_globals/workspace/workspace_builder.hpp"

namespace orvane::engine::pre_globals::workspace {

// A declared type resolved against the layer with no generic names in scope.
std::optional<core::ValueType> tables_resolve_declared(WorkspaceBuilder& builder,
                                                       const annotations::AnnotationType& type);
// The layer's tables and maps that constructor entries are written into.
EntryTargets tables_entry_targets(WorkspaceBuilder& builder);

// Fields assigned a value with a type (or with a declared type) below a global table or class.
void assign_typed_fields(WorkspaceBuilder& builder, const annotations::GlobalLists& globals,
                         const BuildContext& context);
// Fields assigned something that carries no type and has no declared type.
void assign_untyped_fields(WorkspaceBuilder& builder, const annotations::GlobalLists& globals,
                           const BuildContext& context);
// Field paths declared without a value.
void assign_declared_field_paths(WorkspaceBuilder& builder, const annotations::GlobalLists& globals);

}  // namespace orvane::engine::pre_globals::workspace
