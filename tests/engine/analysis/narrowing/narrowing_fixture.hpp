// Test helper: the IR build of a snippet with the production narrowing hooks, and
// lookups of scopes and symbols by source marker.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/analysis/ir/build_ir.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::testing {

struct NarrowBuilt {
  std::shared_ptr<const syntax::SyntaxTree> tree;
  AnalysisContext ctx;

  // The innermost scope at the first occurrence of `marker` in the source (the
  // offset of its first byte).
  ScopeIndex scope_at(std::string_view marker) const;
  TextSize offset_of(std::string_view marker) const;
  // The symbol `name` resolves to from `scope`.
  std::optional<SymbolIndex> symbol(std::string_view name, ScopeIndex scope) const;
  std::string source;
};

// Builds with narrowing's production hooks (the pipeline's services and resolve hooks
// are not installed: the IR build alone).
NarrowBuilt build_narrowed(std::string_view source, StoreRef store = TestStoreBuilder().build());

}  // namespace orvane::engine::analysis::testing
