// The class inheritance pass: index types from parents, the transitive ancestor lists,
// parent type arguments, fields of generic ancestors specialised for the class's arguments,
// and covariant field overrides.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/value_type.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/pre_globals/store_build_view.hpp"

namespace orvane::engine::pre_globals::shared {

void apply_class_inheritance(std::span<const annotations::ClassDeclaration> batch, StoreBuildView& view);

// One link of a batch class to a parent: the parent's table and, when the batch declares the
// parent too, its position in the class name list.
struct ParentLink {
  TableIndex parent;
  std::optional<std::size_t> position;
};

struct ClassAncestors {
  TableIndex table;
  std::vector<TableIndex> ancestors;
  // Index types inherited from the first parent reached that has both.
  std::optional<std::pair<core::ValueType, core::ValueType>> inherited;
};

// The ancestors of class `position` of `names` (depth first through the batch's parent links,
// a parent known only to the store contributing its stored parents); none when the name is
// not a class.
std::optional<ClassAncestors> collect_class_ancestors(std::size_t position, std::span<const std::string> names,
                                                      std::span<const std::vector<ParentLink>> links,
                                                      const StoreBuildView& view);

}  // namespace orvane::engine::pre_globals::shared
