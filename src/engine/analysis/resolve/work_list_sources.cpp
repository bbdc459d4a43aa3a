// Version sources and the calls outside them.
#include "engine/analysis/resolve/work_list_sources.hpp"

namespace orvane::engine::analysis::resolve {

// One pass over the versions of the own symbols gathers their source ids into a set, where
// versions sharing a source collapse to one entry; a second pass over the expressions then lists
// the calls outside that set.
IdSet<ExprId> version_sources(const AnalysisData& data) {
  IdSet<ExprId> sources;
  for (std::size_t s = 0; s < data.symbols.size(); ++s)
    for (const SymbolVersion& version : data.symbols[s].versions)
      if (version.source) sources.insert(*version.source);
  return sources;
}

std::vector<ExprId> calls_without_version(const AnalysisData& data, const IdSet<ExprId>& sources) {
  std::vector<ExprId> calls;
  for (std::size_t i = 0; i < data.exprs.size(); ++i) {
    const ExprId id(i);
    if (data.exprs[i].kind() == ExprKind::Call && !sources.contains(id)) calls.push_back(id);
  }
  return calls;
}

}  // namespace orvane::engine::analysis::resolve
