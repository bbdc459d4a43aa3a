// Table-path maps: the canonical path of every unnamed table reached from a root, for the
// shared store (built once per store) and for one file's own tables.
#pragma once

#include <utility>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/access_paths/table_path_steps.hpp"

namespace orvane::engine::analysis::queries {

using PathSeed = std::pair<TableIndex, AccessPath>;

// The store's map: namespace tables, classes and table globals as seeds, then breadth first
// over fields and elements.
TablePathMap shared_table_paths(const model::PreResolvedGlobals& store);

// The store's map from its run-once cell, built by the first caller.
const TablePathMap& store_table_paths(const model::PreResolvedGlobals& store);

// Inserts the seeds (the earliest of an id wins) and walks the file's own tables from them.
void extend_table_paths(TablePathMap& map, const std::vector<PathSeed>& seeds, const FileAnalysis& analysis);

}  // namespace orvane::engine::analysis::queries
