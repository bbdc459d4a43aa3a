// Test helper standing in for the IR build: a parsed text whose blocks are scopes
// (with their ranges, loop bodies marked) and whose locals and parameters are declared.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "engine/analysis/support/context_builder.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::testing {

struct ParsedContext {
  std::shared_ptr<const syntax::SyntaxTree> tree;
  ContextBuilder builder;
  // Block node index to its scope; the file's block is the root scope.
  std::unordered_map<std::uint32_t, ScopeIndex> block_scopes;

  AnalysisContext& ctx() { return builder.ctx(); }
  // The first node of the kind whose text starts with `prefix`.
  syntax::SyntaxNode find(syntax::SyntaxKind kind, std::string_view prefix) const;
  // The scope of the block whose text starts with `block_prefix`.
  ScopeIndex scope_of_block(std::string_view block_prefix) const;
};

ParsedContext parse_with_scopes(std::string_view text, StoreRef store = TestStoreBuilder().build());

}  // namespace orvane::engine::analysis::testing
