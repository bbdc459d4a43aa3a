// Small operations the workspace passes share: name mentions, unique locations, `self`
// retargeting, annotation resolution in the layer and the definition sites of a field.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/external_location.hpp"
#include "core/value_type.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/workspace/workspace_builder.hpp"

namespace orvane::engine::pre_globals::workspace {

// True when the type names one of `names` (unions, intersections and non-nil wrappers looked
// through; arrays and generic instances not).
bool annotation_mentions_name(const annotations::AnnotationType& type, const model::StringSet& names);

// Appends a copy of `location` unless one with an equal path and equal start is there.
void push_unique_location(std::vector<core::ExternalLocation>& locations, const core::ExternalLocation& location);
// The same, taking the location over: its path is moved, not copied.
void push_unique_location(std::vector<core::ExternalLocation>& locations, core::ExternalLocation&& location);

// Rewrites `self` parameters typed by table `old_table` to `new_table`.
void retarget_self_params(WorkspaceBuilder& builder, TableIndex old_table, TableIndex new_table);

// An annotation type resolved against the layer.
std::optional<core::ValueType> resolve_in_layer(WorkspaceBuilder& builder, const annotations::AnnotationType& type);

// The definition sites of a field declaration; `name` is the text when it has none of its own.
std::vector<DefinitionSite> definition_sites(const annotations::ExternalGlobal& global, std::string_view name);

}  // namespace orvane::engine::pre_globals::workspace
