// Test helper: the first condition of a snippet, the scope it is read in, and the
// names of the symbols a scan answers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "narrowing_fixture.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::analysis::testing {

struct ScannedCondition {
  NarrowBuilt built;
  ScopeIndex scope;

  // The first `Condition` node's expression (an `if`, `elseif` or `while` condition).
  syntax::AstExpr condition() const;
  // The first node whose kind is `kind`.
  syntax::SyntaxNode first_node(syntax::SyntaxKind kind) const;
  // The name of a symbol, "?" for a symbol without one.
  std::string name(SymbolIndex symbol) const;
  std::vector<std::string> names(const std::vector<SymbolIndex>& symbols) const;
  SymbolIndex symbol(std::string_view name) const;
};

// Builds `source`; the scope is the innermost one at `marker` (the chunk when empty).
ScannedCondition scan(std::string_view source, std::string_view marker = {});

}  // namespace orvane::engine::analysis::testing
