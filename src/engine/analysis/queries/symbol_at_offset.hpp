// The variable a name token at an offset refers to.
#pragma once

#include <optional>
#include <string>

#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

struct NameAtOffset {
  std::string name;
  SymbolIndex symbol;
  TextSize start = 0;
  friend bool operator==(const NameAtOffset&, const NameAtOffset&) = default;
};

// The `Name` or `Parameter` token at the offset, resolved from the innermost scope there at
// the token's start. A name in the value list of the `local` statement that declares it
// refers to the outer variable (`local x = x`). None without such a token, scope or symbol.
std::optional<NameAtOffset> symbol_at_offset(const FileAnalysis& file, const syntax::SyntaxTree& tree, TextSize offset);

}  // namespace orvane::engine::analysis::queries
