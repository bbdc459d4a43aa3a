// PathMaps: the two table-path maps one file's path computations read, and the seeds that
// build the file's own map.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/access_paths/table_path_steps.hpp"

namespace orvane::engine::analysis::queries {

struct PathMaps {
  TablePathMap file_map;
  const TablePathMap* store_map = nullptr;  // the caller's; never null once built

  const TablePathMap& store() const { return *store_map; }
};

// A global of the file: a store symbol, or a root-scope symbol that is not a declared local.
bool is_global_symbol(const FileAnalysis& analysis, SymbolIndex symbol);

// The store's symbol of a global name.
std::optional<SymbolIndex> store_global(const model::PreResolvedGlobals& store, std::string_view name);

// The fields this file writes into shared tables (its overlay), by table id, then name.
using SharedFieldWrites = std::map<TableIndex, std::map<std::string, const FieldInfo*>>;
SharedFieldWrites shared_field_writes(const FileAnalysis& analysis);

// The distinct tables a field holds: by its display type, its value and its other values.
std::vector<TableIndex> field_table_ids(const FileAnalysis& analysis, const FieldInfo& field);

// The file's map from its namespace tables, named tables, global tables and the tables it
// stores into shared tables with a path; `store_map` must outlive the result.
PathMaps file_path_maps(const FileAnalysis& analysis, const TablePathMap& store_map);

}  // namespace orvane::engine::analysis::queries
