// Walks the scans share: statement lists of blocks and their nested control-flow blocks, the
// first name of a subtree, static paths, and calls in pre-order.
#include "engine/annotations/tree_walks.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/annotations/deep_call.hpp"
#include "syntax/significant_tokens.hpp"

namespace orvane::engine::annotations {

using syntax::Statement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

void flatten_block_statements(std::vector<Statement>& out, const SyntaxNode& block) {
  for_each_flattened_statement(block, [&](const Statement& statement) { out.push_back(statement); });
}

std::vector<SyntaxNode> nested_blocks_of_statement(const Statement& statement) {
  std::vector<SyntaxNode> out;
  for_each_nested_block(statement, [&](const SyntaxNode& body) { out.push_back(body); });
  return out;
}

std::optional<NameFieldAccess> name_field_access(const SyntaxNode& target) {
  if (target.kind() != SyntaxKind::DotAccess) return std::nullopt;
  std::optional<SyntaxNode> base;
  std::optional<syntax::SyntaxToken> field;
  for (syntax::SyntaxElement e : target.children()) {
    if (e.is_node()) {
      if (base) return std::nullopt;
      base = e.as_node();
    } else if (e.kind() == SyntaxKind::Name) {
      if (field) return std::nullopt;
      field = e.as_token();
    }
  }
  if (!base || base->kind() != SyntaxKind::NameRef || !field) return std::nullopt;
  auto name = base->child_token_of_kind(SyntaxKind::Name);
  if (!name) return std::nullopt;
  return NameFieldAccess{name->text(), *field};
}

namespace {

std::optional<NameToken> name_token_at(const SyntaxNode& node, std::uint32_t token) {
  const syntax::TokenTable tokens = node.tree().tokens();
  const syntax::TextSize start = tokens.start(token);
  return NameToken{start, node.tree().source().substr(start, tokens.end(token) - start), token};
}

// The first Name token of the subtree by searching its run of the token array: the form for a
// subtree nested deeper than the direct descent keeps track of.
std::optional<NameToken> first_name_token_in_run(const SyntaxNode& node) {
  auto span = syntax::subtree_token_span(node);
  if (!span) return std::nullopt;
  const syntax::TokenTable tokens = node.tree().tokens();
  // A subtree's tokens are one run of the token array, so its pre-order walk is that run.
  for (std::uint32_t i = span->first; i <= span->last; ++i) {
    if (tokens.kind(i) == SyntaxKind::Name) return name_token_at(node, i);
  }
  return std::nullopt;
}

}  // namespace

std::optional<NameToken> first_name_token(const SyntaxNode& node) {
  // Pre-order from the node down: the first Name is nearly always at the end of the first path
  // down, a few children in, so this reads a handful of entries where the run search first
  // finds both ends of the subtree.
  const syntax::SyntaxTree& tree = node.tree();
  const syntax::ChildEntry* all = tree.children().data();
  struct Level {
    const syntax::ChildEntry* next;
    const syntax::ChildEntry* end;
  };
  constexpr std::size_t kDepth = 32;
  Level stack[kDepth];
  std::size_t depth = 0;
  const syntax::NodeRecord& root = tree.node_record(node.index());
  stack[depth++] = Level{all + root.children_start, all + root.children_start + root.children_len};
  while (depth > 0) {
    Level& level = stack[depth - 1];
    if (level.next == level.end) {
      --depth;
      continue;
    }
    const syntax::ChildEntry e = *level.next++;
    if (e.is_token()) {
      if (tree.token_kind(e.index()) == SyntaxKind::Name) return name_token_at(node, e.index());
      continue;
    }
    if (depth == kDepth) return first_name_token_in_run(node);
    const syntax::NodeRecord& d = tree.node_record(e.index());
    stack[depth++] = Level{all + d.children_start, all + d.children_start + d.children_len};
  }
  return std::nullopt;
}

void append_static_path(const SyntaxNode& node, std::vector<std::string>& out) {
  // One list of views per thread, kept between calls: the walk below never comes back here.
  thread_local std::vector<std::string_view> views;
  views.clear();
  node.static_path_views(views);
  out.reserve(out.size() + views.size());
  for (std::string_view segment : views) out.emplace_back(segment);
}

std::vector<std::string> static_path_strings(const SyntaxNode& node) {
  std::vector<std::string> out;
  append_static_path(node, out);
  return out;
}

namespace {

struct PreorderCall {
  syntax::TextSize start;
  syntax::TextSize inverted_end;
  std::uint32_t node;
};

// Sorts by (start, inverted end, node). Starts are ordered by a stable radix sort, which keeps
// tree order among equal starts; only runs of one start (a chain's calls) are then compared,
// so a big file costs a few linear passes instead of a comparison sort of every call. A block
// with few calls takes a plain sort: clearing the counters and a spare list would cost more.
void sort_preorder_calls(std::vector<PreorderCall>& calls) {
  constexpr std::size_t kRadixFrom = 256;
  if (calls.size() < kRadixFrom) {
    std::sort(calls.begin(), calls.end(), [](const PreorderCall& a, const PreorderCall& b) {
      if (a.start != b.start) return a.start < b.start;
      return a.inverted_end != b.inverted_end ? a.inverted_end < b.inverted_end : a.node < b.node;
    });
    return;
  }
  constexpr unsigned kBits = 11;
  constexpr std::size_t kBuckets = std::size_t{1} << kBits;
  syntax::TextSize max_start = 0;
  for (const PreorderCall& call : calls) max_start = std::max(max_start, call.start);
  std::vector<PreorderCall> spare(calls.size());
  std::vector<std::uint32_t> counts(kBuckets);
  for (unsigned shift = 0; shift < 32 && (max_start >> shift) != 0; shift += kBits) {
    std::fill(counts.begin(), counts.end(), 0);
    for (const PreorderCall& call : calls) ++counts[(call.start >> shift) & (kBuckets - 1)];
    std::uint32_t at = 0;
    for (std::uint32_t& count : counts) at += std::exchange(count, at);
    for (const PreorderCall& call : calls) spare[counts[(call.start >> shift) & (kBuckets - 1)]++] = call;
    calls.swap(spare);
  }
  const auto within_start = [](const PreorderCall& a, const PreorderCall& b) {
    return a.inverted_end != b.inverted_end ? a.inverted_end < b.inverted_end : a.node < b.node;
  };
  for (std::size_t first = 0; first < calls.size();) {
    std::size_t last = first + 1;
    while (last < calls.size() && calls[last].start == calls[first].start) ++last;
    if (last - first > 1) {
      std::sort(calls.begin() + static_cast<std::ptrdiff_t>(first), calls.begin() + static_cast<std::ptrdiff_t>(last),
                within_start);
    }
    first = last;
  }
}

}  // namespace

std::vector<std::uint32_t> calls_in_preorder(const syntax::SyntaxNode& block, bool method_calls_only) {
  std::vector<PreorderCall> calls;
  const syntax::SyntaxTree& tree = block.tree();
  const std::size_t count = tree.nodes().size();
  const syntax::TextRange scope = block.text_range().value_or(syntax::TextRange{});
  for (std::uint32_t i = 0; i < count; ++i) {
    const SyntaxKind kind = tree.node_kind(i);
    if (kind != SyntaxKind::MethodCall && (method_calls_only || kind != SyntaxKind::FunctionCall)) continue;
    const std::optional<syntax::TextRange> range = syntax::SyntaxNode(&tree, i).text_range();
    if (!range) continue;
    if (block.index() != 0 && (range->start < scope.start || range->end > scope.end)) continue;
    calls.push_back(PreorderCall{range->start, static_cast<syntax::TextSize>(~range->end), i});
  }
  sort_preorder_calls(calls);
  std::vector<std::uint32_t> out;
  out.reserve(calls.size());
  for (const PreorderCall& call : calls) out.push_back(call.node);
  return out;
}

}  // namespace orvane::engine::annotations
