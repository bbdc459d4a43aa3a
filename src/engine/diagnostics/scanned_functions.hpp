// The function definitions a file's global-declaration scan records, known by their declaration ranges.
#pragma once

#include <utility>
#include <vector>

#include "engine/annotations/external_global.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::diagnostics {

// A record names its definition by range rather than by node, so records stay plain values;
// within one file a range picks out exactly one definition node.
class ScannedFunctions {
 public:
  explicit ScannedFunctions(const std::vector<annotations::ExternalGlobal>& records);

  // True when a function or method record's declaration range is the definition's text range.
  bool records(const syntax::SyntaxNode& definition) const;

 private:
  std::vector<std::pair<syntax::TextSize, syntax::TextSize>> ranges_;  // sorted
};

}  // namespace orvane::engine::diagnostics
