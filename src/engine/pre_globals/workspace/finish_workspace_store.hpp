// finish_workspace_store: the builder turned into the workspace store, with the indexes only a
// workspace layer has (class sites, writer files, per-file ids and definition sites).
#pragma once

#include <span>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/annotations/global_lists.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/workspace/finish_class_indexes.hpp"
#include "engine/pre_globals/workspace/workspace_builder.hpp"

namespace orvane::engine::pre_globals::workspace {

// `classes` are the declarations the builder's class pass ran over: the store's cross-file
// class fields are the builder's declared class fields. The builder's vectors and shared maps
// move into the store uncopied (their bases stay the stub store's), the stub store's counts stay
// the boundary, and every list built from a hash map is put in id, key or path order.
model::PreResolvedGlobals finish_workspace_store(WorkspaceBuilder&& builder,
                                                 std::span<const annotations::ClassDeclaration> classes,
                                                 const annotations::GlobalLists& globals);

// The same with the class indexes already made from those declarations (see
// `collect_class_indexes`), as a build that makes them beside its passes has them.
model::PreResolvedGlobals finish_indexed_workspace_store(WorkspaceBuilder&& builder, ClassIndexes&& class_indexes,
                                                         const annotations::GlobalLists& globals);

}  // namespace orvane::engine::pre_globals::workspace
