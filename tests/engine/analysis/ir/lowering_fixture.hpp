// Test helper: lowers one expression of a parsed snippet in the scope of its block,
// over a context whose locals are declared and whose facts a test may fill first.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/analysis/ir/narrowing_hooks.hpp"
#include "engine/analysis/support/parsed_context.hpp"

namespace orvane::engine::analysis::testing {

struct LoweringSetup {
  StoreRef store = TestStoreBuilder().build();
  std::shared_ptr<const ir::NarrowingHooks> hooks{};
  // Runs after the scopes exist and before the expression is lowered.
  std::function<void(ParsedContext&)> before{};
};

struct Lowered {
  ParsedContext parsed;
  ExprId value;
  // The expression count before lowering.
  std::size_t first = 0;

  AnalysisContext& ctx() { return parsed.ctx(); }
  // show() of the result.
  std::string text();
};

// The expression of the first `return` of the snippet.
Lowered lower_returned(std::string_view source, LoweringSetup setup = {});

// The scope of the block that holds `node`.
ScopeIndex scope_of(const ParsedContext& parsed, const syntax::SyntaxNode& node);

}  // namespace orvane::engine::analysis::testing
