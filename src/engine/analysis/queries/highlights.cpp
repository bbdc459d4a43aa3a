// Keyword groups look at the statement's own children; only the break and return search
// walks the subtree, skipping nested loops and functions whole.
#include "engine/analysis/queries/highlights.hpp"

#include <algorithm>

#include "engine/analysis/queries/access_paths/field_types_at.hpp"
#include "engine/analysis/queries/access_paths/lookup_indexes.hpp"
#include "engine/analysis/queries/access_paths/offset_lookups.hpp"
#include "engine/analysis/queries/access_paths/syntax_children.hpp"
#include "engine/analysis/queries/symbol_at_offset.hpp"
#include "platform/grow_stack.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using syntax::SyntaxKind;
using syntax::SyntaxNode;
using syntax::SyntaxToken;

bool kind_in(SyntaxKind k, std::initializer_list<SyntaxKind> kinds) {
  return std::find(kinds.begin(), kinds.end(), k) != kinds.end();
}

bool is_loop_kind(SyntaxKind k) {
  return kind_in(k, {SyntaxKind::WhileLoop, SyntaxKind::RepeatUntilLoop, SyntaxKind::ForCountLoop,
                     SyntaxKind::ForInLoop});
}

// The search starts at the token's parent and returns the innermost match, so a keyword in nested
// statements belongs to the closest one.
std::optional<SyntaxNode> nearest_ancestor(const SyntaxToken& token, bool (*pred)(SyntaxKind)) {
  for (std::optional<SyntaxNode> node = token.parent(); node; node = node->parent()) {
    if (pred(node->kind())) return node;
  }
  return std::nullopt;
}

// The stop kinds are tested on child nodes, never on the node passed in. That lets loop_keywords
// start from a loop although its own kind is in the stop list.
void collect_into(const SyntaxNode& node, SyntaxKind kind, std::initializer_list<SyntaxKind> stop,
                  std::vector<SyntaxToken>& out) {
  for (const syntax::SyntaxElement child : node.children()) {
    if (child.is_token()) {
      if (child.as_token().kind() == kind) out.push_back(child.as_token());
      continue;
    }
    const SyntaxNode inner = child.as_node();
    if (kind_in(inner.kind(), stop)) continue;
    platform::grow_stack([&] { collect_into(inner, kind, stop, out); });
  }
}

std::optional<SyntaxToken> first_child_token(const SyntaxNode& node, SyntaxKind kind) {
  for (const syntax::SyntaxElement child : node.children()) {
    if (child.is_token() && child.as_token().kind() == kind) return child.as_token();
  }
  return std::nullopt;
}

// An empty result means "no keyword group here" and sends document_highlights_at on to the symbol
// lookup. Since `do` and `end` close or open several kinds of statement, their parent node decides
// which group they belong to.
std::vector<DocumentHighlight> keyword_group(const SyntaxToken& token) {
  const SyntaxNode parent = token.parent();
  switch (token.kind()) {
    case SyntaxKind::BreakKeyword:
      // A break usually sits inside an if within the loop, so the loop is searched for among all
      // ancestors, not just the parent.
      if (const auto loop = nearest_ancestor(token, is_loop_kind)) return loop_keywords(*loop);
      return {};
    case SyntaxKind::DoKeyword:
      // The repeat loop is missing on purpose from this list, since it has no `do` of its own; a
      // plain block pairs its `do` with its `end` below.
      if (kind_in(parent.kind(), {SyntaxKind::ForCountLoop, SyntaxKind::ForInLoop, SyntaxKind::WhileLoop}))
        return loop_keywords(parent);
      if (parent.kind() == SyntaxKind::DoBlock)
        return child_tokens_of_kinds(parent, {SyntaxKind::DoKeyword, SyntaxKind::EndKeyword});
      return {};
    case SyntaxKind::ElseKeyword:
    case SyntaxKind::ElseIfKeyword:
    case SyntaxKind::IfKeyword:
    case SyntaxKind::ThenKeyword:
      // These keywords sit in a branch node under the chain, so the chain has to be found by
      // walking up. The closing `end` is a direct child of the chain and is handled by its parent
      // kind instead.
      if (const auto chain = nearest_ancestor(token, [](SyntaxKind k) { return k == SyntaxKind::IfChain; }))
        return if_chain_keywords(*chain);
      return {};
    case SyntaxKind::EndKeyword:
      if (parent.kind() == SyntaxKind::FunctionDefinition) return function_keywords(parent);
      if (parent.kind() == SyntaxKind::DoBlock)
        return child_tokens_of_kinds(parent, {SyntaxKind::DoKeyword, SyntaxKind::EndKeyword});
      if (is_loop_kind(parent.kind())) return loop_keywords(parent);
      if (parent.kind() == SyntaxKind::IfChain) return if_chain_keywords(parent);
      return {};
    case SyntaxKind::ForKeyword:
    case SyntaxKind::RepeatKeyword:
    case SyntaxKind::UntilKeyword:
    case SyntaxKind::WhileKeyword:
      // The parent is enough here, because loop_keywords also reads these keywords from the loop's
      // direct children.
      return is_loop_kind(parent.kind()) ? loop_keywords(parent) : std::vector<DocumentHighlight>{};
    case SyntaxKind::FunctionKeyword:
    case SyntaxKind::ReturnKeyword:
      // A return can be nested in any number of blocks, so the nearest function definition is
      // searched for. A return outside every function has no group.
      if (const auto fn =
              nearest_ancestor(token, [](SyntaxKind k) { return k == SyntaxKind::FunctionDefinition; }))
        return function_keywords(*fn);
      return {};
    default:
      return {};
  }
}

// The first token after the comment that is no white space, newline or comment.
std::optional<SyntaxToken> code_after(const syntax::SyntaxTree& tree, std::uint32_t comment) {
  const auto tokens = tree.tokens();
  for (std::size_t i = comment + 1; i < tokens.size(); ++i) {
    const SyntaxKind k = tokens.kind(i);
    // Skipping comments as well lets each line of a doc block reach the same code: from the first
    // of three `---@param` lines, the other two are passed over.
    if (k == SyntaxKind::Whitespace || k == SyntaxKind::Newline || k == SyntaxKind::Comment) continue;
    return SyntaxToken(&tree, static_cast<std::uint32_t>(i));
  }
  return std::nullopt;
}

}  // namespace

// Only direct children are read, so the `end` of a statement nested in the body is not mixed in
// with the node's own keywords.
std::vector<DocumentHighlight> child_tokens_of_kinds(const SyntaxNode& node, std::initializer_list<SyntaxKind> kinds) {
  std::vector<DocumentHighlight> out;
  for (const syntax::SyntaxElement child : node.children()) {
    if (child.is_token() && kind_in(child.as_token().kind(), kinds)) {
      out.push_back({child.as_token().text_range(), HighlightKind::Text});
    }
  }
  return out;
}

std::vector<SyntaxToken> collect_keyword_tokens(const SyntaxNode& node, SyntaxKind kind,
                                                std::initializer_list<SyntaxKind> stop) {
  std::vector<SyntaxToken> out;
  collect_into(node, kind, stop, out);
  return out;
}

// The loop's own keywords come first and its breaks after them, so the result is not in source
// order: `while x do break end` gives while, do, end, then break. One list serves the for and
// while loops, as a kind that is not present adds nothing.
std::vector<DocumentHighlight> loop_keywords(const SyntaxNode& loop) {
  std::vector<DocumentHighlight> out =
      loop.kind() == SyntaxKind::RepeatUntilLoop
          ? child_tokens_of_kinds(loop, {SyntaxKind::RepeatKeyword, SyntaxKind::UntilKeyword})
          : child_tokens_of_kinds(loop, {SyntaxKind::ForKeyword, SyntaxKind::WhileKeyword, SyntaxKind::DoKeyword,
                                         SyntaxKind::EndKeyword});
  // Nested loops are not entered because their breaks leave those loops, and nested functions are
  // not entered because a break there cannot leave this one.
  for (const SyntaxToken& b :
       collect_keyword_tokens(loop, SyntaxKind::BreakKeyword,
                              {SyntaxKind::ForCountLoop, SyntaxKind::ForInLoop, SyntaxKind::WhileLoop,
                               SyntaxKind::RepeatUntilLoop, SyntaxKind::FunctionDefinition})) {
    out.push_back({b.text_range(), HighlightKind::Write});
  }
  return out;
}

std::vector<DocumentHighlight> function_keywords(const SyntaxNode& function) {
  std::vector<DocumentHighlight> out;
  // Giving only the range leaves the kind at its default, Text; the returns below are set to Write
  // explicitly.
  if (const auto kw = first_child_token(function, SyntaxKind::FunctionKeyword)) out.push_back({kw->text_range()});
  if (const auto end = first_child_token(function, SyntaxKind::EndKeyword)) out.push_back({end->text_range()});
  // Nested function definitions are stopped at, so a return inside a callback is not shown as
  // leaving the outer function.
  for (const SyntaxToken& r :
       collect_keyword_tokens(function, SyntaxKind::ReturnKeyword, {SyntaxKind::FunctionDefinition})) {
    out.push_back({r.text_range(), HighlightKind::Write});
  }
  return out;
}

// Reads two levels: the chain's direct children for `end`, and each branch's direct children for
// the rest. `if a then elseif b then else end` gives if, then, elseif, then, else, end. An if
// nested in a branch body lies deeper and adds nothing.
std::vector<DocumentHighlight> if_chain_keywords(const SyntaxNode& chain) {
  std::vector<DocumentHighlight> out;
  for (const syntax::SyntaxElement child : chain.children()) {
    if (child.is_token()) {
      if (child.as_token().kind() == SyntaxKind::EndKeyword) out.push_back({child.as_token().text_range()});
      continue;
    }
    const SyntaxNode branch = child.as_node();
    if (branch.kind() == SyntaxKind::IfBranch) {
      std::vector<DocumentHighlight> kws =
          child_tokens_of_kinds(branch, {SyntaxKind::IfKeyword, SyntaxKind::ElseIfKeyword, SyntaxKind::ThenKeyword});
      out.insert(out.end(), kws.begin(), kws.end());
    } else if (branch.kind() == SyntaxKind::ElseBranch) {
      if (const auto kw = first_child_token(branch, SyntaxKind::ElseKeyword)) out.push_back({kw->text_range()});
    }
  }
  return out;
}

std::optional<DocumentedParam> documented_param_at(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                                   TextSize offset) {
  const syntax::TokenAtOffset at = tree.token_at_offset(offset);
  if (at.is_none()) return std::nullopt;
  // On the border between two tokens the right one is taken, so an offset at the very start of the
  // comment counts as in it. Otherwise `left` holds the token.
  const SyntaxToken comment = at.kind == syntax::TokenAtOffset::Kind::Between ? at.right : at.left;
  if (comment.kind() != SyntaxKind::Comment) return std::nullopt;
  const std::optional<ParamAnnotationName> param = param_annotation_name(comment.text());
  if (!param) return std::nullopt;
  const TextSize start = comment.text_range().start;
  // The name's offsets are relative to the comment, and its end is exclusive. With the comment at
  // 100 and the name at 10 to 13, offsets 110 to 112 match and 113 does not.
  if (offset < start + param->start || offset >= start + param->end) return std::nullopt;
  const std::optional<SyntaxToken> code = code_after(tree, comment.index());
  if (!code) return std::nullopt;
  std::optional<SyntaxNode> fn = code->parent();
  while (fn && fn->kind() != SyntaxKind::FunctionDefinition) fn = fn->parent();
  if (!fn) return std::nullopt;
  // Function records are found by the start offset of their definition node, which links the
  // syntax tree to the analysis.
  const TextSize fn_start = nav_syntax::node_range_or_empty(*fn).start;
  std::vector<FunctionIndex> scratch;
  for (const FunctionIndex i : indexed_functions_starting_at(analysis, fn_start, scratch)) {
    const Function& function = analysis.function(i);
    // At offset 0 a record without a definition node and with an end of 2 is passed over, so that
    // it does not take the place of a real function starting at the same offset.
    if (fn_start == 0 && !function.def_node.node_id && function.def_node.end == 2) continue;
    for (const SymbolIndex arg : function.args) {
      const std::string* name = analysis.symbol(arg).name.text();
      if (name && *name == param->name) {
        return DocumentedParam{arg, param->name, TextRange{start + param->start, start + param->end}};
      }
    }
    // The first function not passed over decides. If none of its parameters has the documented
    // name, there is no result, and further records at this start are not tried.
    return std::nullopt;
  }
  return std::nullopt;
}

// The order of the lookups matters: member accesses, then constructor keys, then plain names, and
// the names inside doc comments last. The first one that finds something decides the target.
std::optional<ReferenceTarget> symbol_ref_at(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                             TextSize offset) {
  if (const std::optional<NameTarget> member = ident_at_offset(analysis, tree, offset)) {
    return ReferenceTarget::member(member->owner, member->name);
  }
  if (const std::optional<SyntaxToken> token = nav_syntax::right_token_at(tree, offset)) {
    const std::vector<TableIndex> tables = tables_of_constructor_key(analysis, tree, token->index());
    // The same constructor can belong to several tables; the first one is taken as the owner of
    // the key.
    if (!tables.empty()) return ReferenceTarget::member(tables.front(), std::string(token->text()));
  }
  // A member name that the lookups above could not resolve stops here. Going on could match it to
  // a variable that merely has the same name. Accesses on the global table are let through,
  // because their names stand for globals.
  if (is_member_name_at(tree, offset) && !is_global_table_access_at(analysis, tree, offset)) return std::nullopt;
  if (const std::optional<NameAtOffset> name = symbol_at_offset(analysis, tree, offset)) {
    return ReferenceTarget::symbol(name->symbol, name->name);
  }
  if (const std::optional<DocumentedParam> param = documented_param_at(analysis, tree, offset)) {
    return ReferenceTarget::symbol(param->symbol, param->name);
  }
  if (const std::optional<SyntaxToken> token = nav_syntax::right_token_at(tree, offset)) {
    const std::optional<FieldAnnotationName> field = field_annotation_at_token(analysis, tree, *token);
    // Both ends are inclusive here, unlike the `---@param` test: for a name at 20 to 24, offset 24
    // still matches as long as the token there yields the field.
    if (field && field->range.start <= offset && offset <= field->range.end) {
      return ReferenceTarget::member(field->table, field->name);
    }
  }
  return std::nullopt;
}

std::optional<std::vector<TextRange>> occurrences_at(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                                     TextSize offset, bool include_declaration) {
  const std::optional<ReferenceTarget> target = symbol_ref_at(analysis, tree, offset);
  if (!target) return std::nullopt;
  std::vector<TextRange> ranges = references_to(analysis, tree, *target, include_declaration, false);
  // An empty list is turned into no result, so a caller that gets a value has at least one range.
  if (ranges.empty()) return std::nullopt;
  return ranges;
}

std::optional<std::vector<DocumentHighlight>> document_highlights_at(const FileAnalysis& analysis,
                                                                     const syntax::SyntaxTree& tree, TextSize offset) {
  const std::optional<SyntaxToken> token = nav_syntax::right_token_at(tree, offset);
  if (!token) return std::nullopt;
  // Keyword groups come before the symbol lookup. A keyword without a group, such as a return at
  // file level, falls through to the lookup below.
  std::vector<DocumentHighlight> group = keyword_group(*token);
  if (!group.empty()) return group;
  // Declarations are included, so the place where a name is introduced lights up along with its
  // uses.
  const std::optional<std::vector<TextRange>> ranges = occurrences_at(analysis, tree, offset, true);
  if (!ranges) return std::nullopt;
  std::vector<DocumentHighlight> out;
  out.reserve(ranges->size());
  for (const TextRange& r : *ranges) out.push_back({r, HighlightKind::Text});
  return out;
}

}  // namespace orvane::engine::analysis::queries
