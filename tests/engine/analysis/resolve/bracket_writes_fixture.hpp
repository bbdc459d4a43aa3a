// Test helper: the bracket writes the IR build keeps per own table (`table_entries`)
// listed as the file's dynamic-key writes too, the form the set-up's index steps read.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::testing {

inline void list_table_entries_as_writes(AnalysisContext& ctx) {
  std::vector<TableIndex> tables;
  for (const auto& [table, entries] : ctx.table_entries) tables.push_back(table);
  std::sort(tables.begin(), tables.end());
  for (TableIndex table : tables) {
    const std::vector<TableEntryPair> entries = ctx.table_entries.at(table);
    const ExprId receiver = ctx.push_expr(Expr::TableConstructor{table});
    for (const TableEntryPair& entry : entries)
      ctx.ir_state.dynamic_key_writes.push_back(DynamicKeyWrite{receiver, entry.key, entry.value});
  }
}

}  // namespace orvane::engine::analysis::testing
