// Read-only queries over a finished syntax tree.
#include "syntax/tree.hpp"

#include <algorithm>

#include "platform/invariant.hpp"
#include "syntax/tree_arrays.hpp"

namespace orvane::syntax {

// Builds a syntax tree from finished arrays or from whole records, answers lookups on it, and
// hands large arrays on when the tree dies. Nodes, tokens and child entries refer to each other by
// index, and a node's children are one slice of the child array. Both constructors end with
// note_lengths, because the cached lengths must match the filled arrays. Lookups by offset search
// the token bounds, while the first and last token of a node come from a walk down the child
// slices.
SyntaxTree::SyntaxTree(std::string source, TreeVector<NodeRecord> nodes, TreeVector<SyntaxKind> node_kinds,
                       TreeVector<TextSize> token_bounds, TreeVector<std::uint32_t> token_parents,
                       TreeVector<SyntaxKind> token_kinds, TreeVector<ChildEntry> children,
                       std::vector<SyntaxError> errors, bool kept_arrays)
    : source_(std::move(source)),
      nodes_(std::move(nodes)),
      node_kinds_(std::move(node_kinds)),
      token_bounds_(std::move(token_bounds)),
      token_parents_(std::move(token_parents)),
      token_kinds_(std::move(token_kinds)),
      children_(std::move(children)),
      errors_(std::move(errors)),
      kept_arrays_(kept_arrays) {
  note_lengths();
}

void SyntaxTree::note_lengths() {
  // Both node arrays are read with one check, so it holds the shorter length.
  node_count_ = Length(std::min(nodes_.size(), node_kinds_.size()));
  token_count_ = Length(std::min(token_kinds_.size(), token_parents_.size()));
  child_count_ = Length(children_.size());
}

SyntaxTree::SyntaxTree(std::string source, const std::vector<NodeData>& nodes, const std::vector<TokenData>& tokens,
                       std::vector<ChildEntry> children, std::vector<SyntaxError> errors)
    : source_(std::move(source)), children_(children.begin(), children.end()), errors_(std::move(errors)) {
  // An index shares its 32 bits with the token tag in ChildEntry, so larger counts could not be
  // told apart from tagged entries.
  platform::invariant(nodes.size() <= ChildEntry::kMaxIndex && tokens.size() <= ChildEntry::kMaxIndex,
                      "syntax tree too large");
  nodes_.reserve(nodes.size());
  node_kinds_.reserve(nodes.size());
  for (const NodeData& d : nodes) {
    nodes_.push_back(NodeRecord{d.start, d.end, d.has_parent ? d.parent : NodeRecord::kNoParent, d.children_start,
                                d.children_len});
    node_kinds_.push_back(d.kind);
  }
  // One more bound than tokens, since each token's end is the next one's start. Tokens 0..3 and
  // 3..5 are stored as 0, 3, 5.
  token_bounds_.reserve(tokens.size() + 1);
  token_parents_.reserve(tokens.size());
  token_kinds_.reserve(tokens.size());
  token_bounds_.push_back(tokens.empty() ? 0 : tokens.front().start);
  for (const TokenData& t : tokens) {
    // Only the ends are stored from here on, so a gap or overlap would silently shift the start of
    // the next token. Empty tokens are allowed.
    platform::invariant(t.start == token_bounds_.back() && t.end >= t.start,
                        "tokens must cover the text without gap or overlap");
    token_bounds_.push_back(t.end);
    token_parents_.push_back(t.parent);
    token_kinds_.push_back(t.kind);
  }
  note_lengths();
}

void tree_detail::child_slice_out_of_range() { platform::invariant_stop("child slice out of range"); }

SyntaxTree::~SyntaxTree() {
  // Small texts are not worth keeping: their arrays are simply freed with the members. The test
  // uses capacity, the room that could be reused, not the length of the text.
  if (source_.capacity() < kRecycledTextSize) return;
  recycle_tree_arrays(TreeArrays{std::move(source_), std::move(nodes_), std::move(node_kinds_), std::move(token_bounds_),
                                 std::move(token_parents_), std::move(token_kinds_), std::move(children_)});
}

std::size_t SyntaxTree::memory_bytes() const {
  // Filled elements: reserved but untouched capacity is address space, not memory.
  std::size_t n = source_.size() + nodes_.size() * (sizeof(NodeRecord) + sizeof(SyntaxKind)) +
                  token_bounds_.size() * sizeof(TextSize) +
                  token_kinds_.size() * (sizeof(std::uint32_t) + sizeof(SyntaxKind)) +
                  children_.size() * sizeof(ChildEntry);
  // The message's capacity is counted here, unlike the arrays above, which count filled elements.
  for (const SyntaxError& e : errors_) n += sizeof(SyntaxError) + e.message.capacity();
  return n;
}

TokenAtOffset SyntaxTree::token_at_offset(TextSize offset) const {
  TokenAtOffset out;
  const std::size_t count = token_kinds_.size();
  if (count == 0) return out;
  // Last token whose start is at most the offset.
  const TextSize* starts = token_bounds_.data();
  // Searches the starts only, leaving out the final bound. With bounds 0, 3, 5, offset 3 finds
  // token 1, the token that begins there and not the one that ends there. Offset 5 also finds
  // token 1 but fails the end test below, so the answer is None.
  const TextSize* it = std::upper_bound(starts, starts + count, offset);
  // The offset lies before the first token, and the subtraction below would wrap.
  if (it == starts) return out;
  const auto found = static_cast<std::uint32_t>(it - starts - 1);
  // Tokens are contiguous, so the offset is inside the found token or past the last one.
  if (offset < token_bounds_[found + 1]) {
    out.kind = TokenAtOffset::Kind::Single;
    out.left = SyntaxToken(this, found);
  }
  return out;
}

// Looks at direct children only, in order, and stops at the first match; pred sees the kind alone.
std::optional<SyntaxElement> SyntaxNode::find_child(const std::function<bool(SyntaxKind)>& pred) const {
  for (SyntaxElement e : children()) {
    if (pred(e.kind())) return e;
  }
  return std::nullopt;
}

namespace {

// Depth-first search for the first token from one end of the subtree. Each cursor holds the
// children of one level that are still to be visited, so a child node without tokens is left again
// and the search goes on with its sibling. Using its own stack, a deeply nested tree cannot
// exhaust the call stack.
template <bool kFromBack>
std::optional<SyntaxToken> edge_token(const SyntaxTree* tree, std::uint32_t node) {
  struct Cursor {
    const ChildEntry* b;
    const ChildEntry* e;
  };
  // Called for nearly every statement: the first levels live on the stack, deeper ones spill.
  constexpr std::size_t kInline = 32;
  Cursor inline_cursors[kInline];
  std::vector<Cursor> spilled;
  std::size_t depth = 0;
  // Depth counts from 1: levels 1 to 32 are inline and level 33 is spilled[0].
  auto top = [&]() -> Cursor& { return depth <= kInline ? inline_cursors[depth - 1] : spilled[depth - 1 - kInline]; };
  auto push = [&](std::uint32_t n) {
    const NodeRecord& d = tree->node_record(n);
    const ChildEntry* b = tree->children().data() + d.children_start;
    if (depth < kInline)
      inline_cursors[depth] = {b, b + d.children_len};
    else
      spilled.push_back({b, b + d.children_len});
    ++depth;
  };
  push(node);
  while (depth > 0) {
    Cursor& c = top();
    if (c.b == c.e) {
      // Must be tested before depth is lowered, so that spilled keeps exactly depth - 32 entries.
      if (depth > kInline) spilled.pop_back();
      --depth;
      continue;
    }
    // Takes the entry by value and moves the cursor before push, which may reallocate spilled and
    // leave c dangling. From the back, e is lowered first because it points one past the last
    // child.
    ChildEntry entry = kFromBack ? *--c.e : *c.b++;
    if (entry.is_token()) return SyntaxToken(tree, entry.index());
    push(entry.index());
  }
  return std::nullopt;
}

}  // namespace

// Trivia counts here: the result may be white space or a comment. It is empty only when the
// subtree holds no token.
std::optional<SyntaxToken> SyntaxNode::first_token() const { return edge_token<false>(tree_, index_); }
std::optional<SyntaxToken> SyntaxNode::last_token() const { return edge_token<true>(tree_, index_); }

// ---- elements ----

std::optional<std::string> SyntaxElement::name_text() const {
  if (is_token() && kind() == SyntaxKind::Name) return std::string(as_token().text());
  return std::nullopt;
}

}  // namespace orvane::syntax
