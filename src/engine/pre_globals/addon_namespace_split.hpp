// The add-on namespace split: every add-on root gets its own namespace table holding only what
// the root's files declare, with nested table values copied per root.
#pragma once

#include <span>
#include <string>
#include <unordered_set>

#include "core/path_key.hpp"
#include "engine/annotations/global_lists.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/store_parts.hpp"

namespace orvane::engine::pre_globals {

// Source file to its add-on root: the deepest root marked as an add-on root that holds it.
using FileAddonRoots = core::PathMap<std::string>;
// Add-on root to the classes its files declare their add-on namespace to be.
using AddonRootClasses = core::PathMap<std::unordered_set<std::string>>;

// Fills `addon_tables_by_root` with a new namespace table per root (roots taken in path order,
// component by component, class names in byte order, so equal inputs give equal ids), keeps the
// roots' namespace classes in line with their tables, and moves `self` of namespace methods to
// their root's copy. The shared namespace table is left as it was. Does nothing without a
// namespace table or without roots.
void split_addon_namespace(model::PreResolvedGlobals& store, const FileAddonRoots& file_addon_roots,
                           const AddonRootClasses& addon_root_classes,
                           const annotations::GlobalLists& globals);

}  // namespace orvane::engine::pre_globals
