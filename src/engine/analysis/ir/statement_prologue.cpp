// The work around each block item: casts above it, a bare expression's first name,
// `---@correlated` groups, the handler, trailing casts, conditional marks, queued bodies.
#include "engine/analysis/ir/statement_prologue.hpp"

#include <string>
#include <vector>

#include "engine/analysis/ir/cast_comments.hpp"
#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/ir/node_comments.hpp"
#include "engine/analysis/ir/walk_operations.hpp"
#include "engine/analysis/names.hpp"
#include "engine/annotations/comment_lines.hpp"
#include "engine/annotations/text_scan.hpp"
#include "engine/annotations/type_text.hpp"
#include "syntax/significant_tokens.hpp"

namespace orvane::engine::analysis::ir {

using syntax::AstExpr;
using syntax::SyntaxKind;
using syntax::SyntaxNode;
using syntax::TokenTable;

namespace {

// Comments are not blank here: the scans below step over white space and line breaks but have to
// inspect a comment.
bool is_blank(SyntaxKind k) { return k == SyntaxKind::Whitespace || k == SyntaxKind::Newline; }

// "---@correlated" or "--- @correlated", then the end or white space: the rest.
std::optional<std::string_view> correlated_words(std::string_view text) {
  std::string_view rest;
  if (annotations::text::starts_with(text, "---@correlated")) {
    rest = text.substr(14);
  } else if (annotations::text::starts_with(text, "--- @correlated")) {
    rest = text.substr(15);
  } else {
    return std::nullopt;
  }
  // The tag must end at a word boundary: `---@correlated a, b` leaves " a, b", while
  // `---@correlatedx` is refused. A tag with nothing after it passes with an empty rest.
  if (!rest.empty() && !annotations::text::is_white_space(annotations::text::decode_at(rest, 0).cp))
    return std::nullopt;
  return rest;
}

// Lowers just the first name reference among the item's descendants and then stops, even if that
// node does not cast to an expression.
void lower_first_name(AnalysisContext& ctx, const SyntaxNode& item, ScopeIndex scope) {
  for (SyntaxNode node : item.descendant_nodes()) {
    if (node.kind() != SyntaxKind::NameRef) continue;
    if (auto expr = AstExpr::cast(node)) narrow_with_stack_growth(ctx, *expr, scope);
    return;
  }
}

}  // namespace

void record_correlated_groups(AnalysisContext& ctx, const SyntaxNode& statement, ScopeIndex scope) {
  record_correlated_groups(ctx, statement.first_token(), scope);
}

void record_correlated_groups(AnalysisContext& ctx, const std::optional<syntax::SyntaxToken>& first, ScopeIndex scope) {
  if (!first) return;
  const TokenTable tokens = ctx.tree->tokens();
  const std::string_view source = ctx.tree->source();
  // Walks upwards from the token before the statement; the test and decrement in one step let
  // index 0 be visited without running below it.
  for (std::size_t i = first->index(); i-- > 0;) {
    const SyntaxKind k = tokens.kind(i);
    // Blank lines do not end the scan, so a group may stand apart from its statement. Code, or a
    // comment that shares its line with code, does end it.
    if (is_blank(k)) continue;
    if (k != SyntaxKind::Comment || !on_own_line(tokens, i)) return;
    const std::string_view text = source.substr(tokens.start(i), tokens.end(i) - tokens.start(i));
    // A plain `--` comment ends the scan, whereas a `---` line with another tag is passed over by
    // the `continue` below.
    if (text.size() < 3 || !annotations::text::starts_with(text, "---")) return;
    const std::optional<std::string_view> rest = correlated_words(text);
    if (!rest) continue;
    const std::vector<annotations::NameItem> words = annotations::split_annotation_words(*rest);
    if (words.size() < 2) continue;
    std::vector<SymbolIndex> group;
    for (const annotations::NameItem& word : words) {
      const std::optional<SymbolIndex> symbol = lookup_name(ctx, SymbolNameRef::name(word.name), scope);
      // Names that are unknown or global are left out, so the size is tested again afterwards. For
      // `a, b, c` with only `a` and `b` local, the group is `a` and `b`; with only `a` local,
      // nothing is stored.
      if (symbol && !symbol->is_global()) group.push_back(*symbol);
    }
    if (group.size() >= 2) ctx.ir_state.correlated_groups.push_back(std::move(group));
  }
}

void apply_trailing_cast_comments(AnalysisContext& ctx, const SyntaxNode& statement, ScopeIndex scope) {
  apply_trailing_cast_comments(ctx, statement.last_token(), scope);
}

// Scans backwards from the statement's last token, so it sees comments that lie within the
// statement's own trailing tokens. The result is applied even when no comment was found, as an
// empty list.
void apply_trailing_cast_comments(AnalysisContext& ctx, const std::optional<syntax::SyntaxToken>& last,
                                  ScopeIndex scope) {
  std::vector<CastComment> comments;
  if (last) {
    const TokenTable tokens = ctx.tree->tokens();
    const std::string_view source = ctx.tree->source();
    // `i` is one past the token to look at, which lets the loops stop at 0 without an unsigned
    // wrap.
    std::size_t i = last->index() + 1;
    std::size_t breaks = 0;
    while (i > 0 && is_blank(tokens.kind(i - 1))) {
      if (tokens.kind(i - 1) == SyntaxKind::Newline) ++breaks;
      --i;
    }
    // Casts count only if the blank run at the end holds at least two line breaks, that is, if an
    // empty line follows them.
    if (breaks >= 2) {
      bool previous_was_break = false;
      for (; i > 0; --i) {
        const std::size_t t = i - 1;
        const SyntaxKind k = tokens.kind(t);
        if (k == SyntaxKind::Whitespace) continue;
        if (k == SyntaxKind::Newline) {
          // Two breaks with no comment between them mean an empty line, which ends the group.
          // White space leaves the flag alone, so a line of spaces counts as empty, and an
          // accepted cast clears it.
          if (previous_was_break) break;
          previous_was_break = true;
          continue;
        }
        if (k != SyntaxKind::Comment) break;
        const std::string_view text = source.substr(tokens.start(t), tokens.end(t) - tokens.start(t));
        if (!annotations::is_cast_comment(text)) break;
        comments.push_back(CastComment{std::string(text), tokens.start(t)});
        previous_was_break = false;
      }
    }
  }
  // The comments were gathered from last to first; reversing them restores source order before
  // they are applied.
  std::reverse(comments.begin(), comments.end());
  apply_cast_comments(ctx, comments, scope);
}

// The order of the steps matters: casts above the item apply before it is lowered, and casts after
// it only once the handler is done. An item that is not a statement gets just the casts above it
// and its first name.
void run_block_item(AnalysisContext& ctx, WalkState& walk, const WalkSteps& steps, const syntax::AstItem& item,
                    std::uint32_t index) {
  const BlockFrame& frame = walk.frames.back();
  const ScopeIndex scope = frame.scope;
  const SyntaxNode node = item.node();
  // The comment scans above and below the statement start at its two end tokens: found
  // once, by one path down the tree to each.
  const std::optional<syntax::TokenSpan> span = syntax::subtree_token_span(node);
  // A node without tokens has no span; the scans then receive no token and find no comments.
  const std::optional<syntax::SyntaxToken> first =
      span ? std::optional(syntax::SyntaxToken(&node.tree(), span->first)) : std::nullopt;
  if (walk.cast_comments) apply_preceding_cast_comments(ctx, node.tree(), first, scope);
  if (!item.is_statement()) {
    lower_first_name(ctx, node, scope);
    return;
  }

  const syntax::Statement statement = *item.statement();
  if (walk.correlated_comments) record_correlated_groups(ctx, first, scope);
  // Taken after the casts above were applied, so expressions they add fall outside the range
  // marked as conditional below.
  const std::size_t before = ctx.exprs.size();
  StatementSite site{ctx, walk, statement, index, frame.function, frame.method_owner, scope, frame.conditional, span};
  {
    // The window is open while the handler runs and closes at the statement's end offset, before
    // trailing casts are applied. A statement kind with an empty handler still opens and closes
    // it.
    model::FactStartWindow window(ctx.facts, scope);
    if (const StatementHandler& handler = steps.statements[static_cast<std::size_t>(statement.kind())]) handler(site);
    window.close(node_range(node).end);
  }

  if (walk.cast_comments)
    apply_trailing_cast_comments(ctx, span ? std::optional(syntax::SyntaxToken(&node.tree(), span->last)) : std::nullopt,
                                 scope);
  // Reads `conditional` from the site, not the frame, so a change made by the handler counts. With
  // 120 expressions before and 125 now, the marks start at 120 and include those added by trailing
  // casts.
  if (site.conditional) ctx.conditional_exprs.insert_range(before, ctx.exprs.size());
  // Comes last, so queued blocks are pushed only when the casts and marks of this statement are
  // complete.
  push_pending_blocks(ctx, walk);
}

}  // namespace orvane::engine::analysis::ir
