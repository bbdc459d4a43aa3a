// Breadth-first over `parents` with a visited set: parent lists may form cycles.
#include "engine/diagnostics/table_call_target.hpp"

#include <deque>

namespace orvane::engine::diagnostics {

std::optional<analysis::FunctionIndex> table_call_target(const analysis::AnalysisData& data,
                                                         analysis::TableIndex table) {
  analysis::IdSet<analysis::TableIndex> visited;
  std::deque<analysis::TableIndex> pending{table};
  while (!pending.empty()) {
    const analysis::TableIndex current = pending.front();
    pending.pop_front();
    if (!visited.insert(current).second) continue;
    const analysis::TableInfo& info = data.table(current);
    if (info.call_signature) return info.call_signature;
    for (const analysis::TableIndex parent : info.parents) pending.push_back(parent);
  }
  return std::nullopt;
}

}  // namespace orvane::engine::diagnostics
