// The function definitions a file's global-declaration scan records, known by their declaration ranges.
#include "engine/diagnostics/scanned_functions.hpp"

#include <algorithm>

namespace orvane::engine::diagnostics {

// Keeps the declaration ranges of function and method records as sorted pairs, so `records` can
// answer by binary search. The sort must follow the filling loop, and a lookup compares start and
// end exactly: a range that merely overlaps does not match.
ScannedFunctions::ScannedFunctions(const std::vector<annotations::ExternalGlobal>& records) {
  for (const annotations::ExternalGlobal& global : records) {
    const auto kind = global.kind.kind();
    if (kind != annotations::GlobalKindIndex::Function && kind != annotations::GlobalKindIndex::Method) continue;
    ranges_.emplace_back(global.decl_start, global.decl_end);
  }
  std::sort(ranges_.begin(), ranges_.end());
}

bool ScannedFunctions::records(const syntax::SyntaxNode& definition) const {
  const auto range = definition.text_range();
  // A definition without a text range matches no record.
  if (!range) return false;
  return std::binary_search(ranges_.begin(), ranges_.end(), std::make_pair(range->start, range->end));
}

}  // namespace orvane::engine::diagnostics
