// What the walk does around every item of a block: cast comments above it, a bare
// expression's first name, `---@correlated` groups above a statement; after the
// handler, trailing cast comments, conditional marks and queued function bodies.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/analysis/ir/walk.hpp"

namespace orvane::engine::analysis::ir {

// Runs the item at the top frame's cursor (the cursor already advanced past it):
// the prologue, the statement's handler, the epilogue.
void run_block_item(AnalysisContext& ctx, WalkState& walk, const WalkSteps& steps, const syntax::AstItem& item,
                    std::uint32_t index);

// The `---@correlated` lines above a statement: each names two or more file symbols.
void record_correlated_groups(AnalysisContext& ctx, const syntax::SyntaxNode& statement, ScopeIndex scope);
// The same from the statement's first token, for a caller that has it already.
void record_correlated_groups(AnalysisContext& ctx, const std::optional<syntax::SyntaxToken>& first, ScopeIndex scope);

// The cast comments closing a statement on lines of their own, in source order.
void apply_trailing_cast_comments(AnalysisContext& ctx, const syntax::SyntaxNode& statement, ScopeIndex scope);
// The same from the statement's last token, trivia included (none: no casts).
void apply_trailing_cast_comments(AnalysisContext& ctx, const std::optional<syntax::SyntaxToken>& last,
                                  ScopeIndex scope);

}  // namespace orvane::engine::analysis::ir
