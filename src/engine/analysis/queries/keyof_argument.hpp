// A string argument passed for a key-of parameter: the table whose key it names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

struct KeyofArgument {
  TableIndex table;
  // The literal's text without its quotes; escapes stay as written.
  std::string key;
  friend bool operator==(const KeyofArgument&, const KeyofArgument&) = default;
};

// For a quoted String token at an argument position whose key-of table the call's
// resolution recorded; none for long-bracket strings and empty keys.
std::optional<KeyofArgument> keyof_argument_at(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                               std::uint32_t token);

}  // namespace orvane::engine::analysis::queries
