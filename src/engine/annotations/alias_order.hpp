// Event types registered as string aliases, and the dependency order in which aliases are registered.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/annotations/declarations.hpp"

namespace orvane::engine::annotations {

// Adds one `string` alias per event type name that no alias declares, at the front of the list.
void merge_file_annotation_indexes(std::vector<AliasDeclaration>& aliases, std::span<const EventDeclaration> events);

// Indexes into `aliases`: every alias after the aliases its type names; each index once.
std::vector<std::size_t> index_generic_names(std::span<const AliasDeclaration> aliases);

// The recursive step of index_generic_names.
void expand_generic_references(const std::string& name, std::span<const AliasDeclaration> aliases,
                               const std::unordered_map<std::string, std::vector<std::size_t>>& name_index,
                               std::unordered_set<std::string>& expanded, std::vector<std::size_t>& order);

}  // namespace orvane::engine::annotations
