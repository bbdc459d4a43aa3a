// Lowering of call arguments into expression ids with the ranges they cover.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "core/ids.hpp"
#include "syntax/ast.hpp"
#include "syntax/text_range.hpp"

namespace orvane::core {

struct LoweredArguments {
  std::vector<ExprId> ids;
  std::vector<syntax::TextRange> ranges;
};

// Lowers one argument expression (with stack growth and inline casts) in the
// caller's analysis context and scope, and gives the id that stands for it.
using LowerArgumentFn = std::function<ExprId(const syntax::AstExpr&)>;

// Lowers the arguments in order, one completing before the next starts.
LoweredArguments lower_call_arguments(std::span<const syntax::AstExpr> args, const LowerArgumentFn& lower);

// The node's range, its end extended over a comment that ends its subtree;
// a node without significant tokens starts at 0.
syntax::TextRange argument_range(const syntax::SyntaxNode& node);

}  // namespace orvane::core
