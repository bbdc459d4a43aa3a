// The places where a file writes or reads a name or a field, by the start offset of the
// name token (or of the string key of a bracket access).
#pragma once

#include <optional>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

struct PathSite {
  TextSize offset = 0;
  std::optional<ExprId> value;  // the value written; none for a read
  friend bool operator==(const PathSite&, const PathSite&) = default;
};

// Write sites (with the value assigned, when the analysis knows it) and read sites, sorted
// by offset, a read before a write of the same offset, then by value id.
std::vector<PathSite> path_sites(const FileAnalysis& analysis, const syntax::SyntaxTree& tree);

}  // namespace orvane::engine::analysis::queries
