// The fields the workspace assigns to its global tables: typed assignments, untyped writes
// and field paths declared without a value; the table pass runs them in this order.
#pragma once

#include <optional>
#include <span>
#include <vector>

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

// The records of the steps that read one or two kinds, each list in scan order: sorted out in
// one walk, where each step walked all the lists to pick out its own.
struct TablesRecords {
  std::vector<const annotations::ExternalGlobal*> values;
  std::vector<const annotations::ExternalGlobal*> tables;
  // Both kinds in one order, for the step that reads them together.
  std::vector<const annotations::ExternalGlobal*> tables_and_values;
  std::vector<const annotations::ExternalGlobal*> fields;
  // Member writes: field paths declared without a value.
  std::vector<const annotations::ExternalGlobal*> writes;
};
TablesRecords tables_records(const annotations::GlobalLists& globals);

// Fields assigned a value with a type (or with a declared type) below a global table or class.
void assign_typed_fields(WorkspaceBuilder& builder, std::span<const annotations::ExternalGlobal* const> fields,
                         const BuildContext& context);
// Fields assigned something that carries no type and has no declared type.
void assign_untyped_fields(WorkspaceBuilder& builder, std::span<const annotations::ExternalGlobal* const> fields,
                           const BuildContext& context);
// Field paths declared without a value: the member writes among `globals`.
void assign_declared_field_paths(WorkspaceBuilder& builder, const annotations::GlobalLists& globals,
                                 std::span<const annotations::ExternalGlobal* const> writes);

}  // namespace orvane::engine::pre_globals::workspace
