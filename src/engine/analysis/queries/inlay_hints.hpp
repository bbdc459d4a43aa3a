// Inlay hints of one analysed file over a byte range: parameter names at call arguments
// and the types of locals, loop variables, parameters, returns and chained call results.
#pragma once

#include <string>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

struct InlayHintItem {
  std::string label;
  TextSize offset = 0;
  // A type hint; false for a parameter-name hint.
  bool is_type = false;
  bool padding_left = false;
  bool padding_right = false;
  friend bool operator==(const InlayHintItem&, const InlayHintItem&) = default;
};

// One switch per hint family, with the defaults of an unset configuration.
struct InlayHintSettings {
  bool parameter_names = true;
  bool variable_types = true;
  bool function_return_types = false;
  bool for_variable_types = true;
  bool parameter_types = false;
  bool chained_return_types = false;
};

// The hints of the calls and nodes whose range (s, e) meets the range: s <= end and
// e >= start. Sorted by offset; hints at one offset keep the order they were made in.
// A start after the end gives no hints.
std::vector<InlayHintItem> inlay_hints_in_range(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                TextSize start, TextSize end, const InlayHintSettings& settings);

// The same over every node of the tree, without passing over subtrees that lie outside
// the range: the reference the pruned walk above must agree with.
std::vector<InlayHintItem> inlay_hints_in_range_full_walk(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                          TextSize start, TextSize end,
                                                          const InlayHintSettings& settings);

}  // namespace orvane::engine::analysis::queries
