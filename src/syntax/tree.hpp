// The lossless syntax tree: flat node, token and child arrays, plus handles.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/invariant.hpp"
#include "syntax/syntax_kind.hpp"
#include "syntax/text_range.hpp"
#include "syntax/tree_vector.hpp"

namespace orvane::syntax {

// Start of a node that holds no significant token.
inline constexpr TextSize kNoStart = 0xFFFFFFFFu;

// A node as the accessors return it; the tree stores it packed (see `NodeRecord`).
struct NodeData {
  TextSize start = kNoStart;
  TextSize end = 0;
  std::uint32_t parent = 0;
  std::uint32_t children_start = 0;
  std::uint32_t children_len = 0;
  SyntaxKind kind = SyntaxKind::Block;
  bool has_parent = false;
};

// A token as the accessors return it; the tree stores tokens column by column.
struct TokenData {
  TextSize start = 0;
  TextSize end = 0;
  std::uint32_t parent = 0;
  SyntaxKind kind = SyntaxKind::Invalid;
};

// A node or token index with the tag in its top bit: node and token counts stay below 2^31
// (the builder stops otherwise), so an entry fits 4 bytes.
class ChildEntry {
 public:
  enum Tag : std::uint8_t { kNode = 0, kToken = 1 };
  static constexpr std::uint32_t kMaxIndex = 0x7FFFFFFFu;

  constexpr ChildEntry() = default;
  constexpr ChildEntry(std::uint32_t index, Tag tag) : bits_(index | (tag == kToken ? kTokenBit : 0u)) {}

  constexpr std::uint32_t index() const { return bits_ & kMaxIndex; }
  constexpr Tag tag() const { return (bits_ & kTokenBit) != 0 ? kToken : kNode; }
  constexpr bool is_token() const { return (bits_ & kTokenBit) != 0; }
  constexpr bool operator==(const ChildEntry&) const = default;

 private:
  static constexpr std::uint32_t kTokenBit = 0x80000000u;
  std::uint32_t bits_ = 0;
};

// Stored node: the kind lives in a parallel byte array, and `parent` is `kNoParent` for the root.
struct NodeRecord {
  static constexpr std::uint32_t kNoParent = 0xFFFFFFFFu;
  TextSize start = kNoStart;
  TextSize end = 0;
  std::uint32_t parent = kNoParent;
  std::uint32_t children_start = 0;
  std::uint32_t children_len = 0;
};

struct SyntaxError {
  std::string message;
  TextSize start = 0;
  TextSize end = 0;
  bool not_analyzed = false;  // a limit notice rather than a syntax error

  bool operator==(const SyntaxError&) const = default;
};

class SyntaxTree;
class SyntaxNode;
class SyntaxToken;
class SyntaxElement;
class Statement;
class AstExpr;
enum class Operator : std::uint8_t;

class SyntaxToken {
 public:
  SyntaxToken() = default;
  SyntaxToken(const SyntaxTree* tree, std::uint32_t index) : tree_(tree), index_(index) {}

  bool valid() const { return tree_ != nullptr; }
  const SyntaxTree& tree() const { return *tree_; }
  std::uint32_t index() const { return index_; }
  SyntaxKind kind() const;
  TextRange text_range() const;
  std::string_view text() const;
  SyntaxNode parent() const;

  bool operator==(const SyntaxToken& o) const { return tree_ == o.tree_ && index_ == o.index_; }

 private:
  const SyntaxTree* tree_ = nullptr;
  std::uint32_t index_ = 0;
};

// An input range over a node's child entries.
class ChildRange;
// Pre-order walks with an explicit stack.
class DescendantRange;
class DescendantNodeRange;

class SyntaxNode {
 public:
  SyntaxNode() = default;
  SyntaxNode(const SyntaxTree* tree, std::uint32_t index) : tree_(tree), index_(index) {}

  bool valid() const { return tree_ != nullptr; }
  const SyntaxTree& tree() const { return *tree_; }
  std::uint32_t index() const { return index_; }
  NodeData data() const;
  SyntaxKind kind() const;
  std::optional<TextRange> text_range() const;
  std::string_view text() const;
  std::optional<SyntaxNode> parent() const;
  ChildRange children() const;
  std::size_t child_count() const;
  SyntaxElement child(std::size_t i) const;
  std::optional<SyntaxElement> find_child(const std::function<bool(SyntaxKind)>& pred) const;
  std::optional<SyntaxToken> first_token() const;
  std::optional<SyntaxToken> last_token() const;
  // The last Name token of the subtree, in pre-order (name_tokens.cpp).
  std::optional<SyntaxToken> last_name_token() const;
  DescendantRange descendants() const;
  DescendantNodeRange descendant_nodes() const;

  // Child lookups by kind (tokens and nodes are both considered unless named).
  std::optional<SyntaxNode> child_node_of_kind(SyntaxKind kind) const;
  std::optional<SyntaxToken> child_token_of_kind(SyntaxKind kind) const;
  bool has_child_of_kind(SyntaxKind kind) const;

  // Typed accessors (node_views.cpp).
  std::optional<SyntaxNode> as_block() const;
  std::optional<SyntaxNode> as_call() const;
  std::optional<SyntaxNode> as_binary_expression() const;
  std::optional<SyntaxNode> as_function_definition() const;
  std::optional<SyntaxNode> block() const;
  std::optional<SyntaxNode> call_arguments() const;
  std::optional<SyntaxNode> name_list() const;
  std::optional<SyntaxNode> parameter_list() const;
  std::optional<SyntaxNode> variable_list() const;
  std::optional<SyntaxNode> else_branch() const;
  std::optional<SyntaxNode> first_var_child() const;
  std::optional<AstExpr> first_child_expression() const;
  std::optional<SyntaxNode> call_target() const;
  std::optional<AstExpr> condition_expression() const;
  std::vector<Statement> statements() const;
  std::vector<AstExpr> child_expressions() const;
  std::vector<SyntaxNode> table_fields() const;
  std::vector<SyntaxNode> var_children() const;
  std::vector<SyntaxNode> if_branches() const;
  std::vector<std::string> name_texts() const;
  std::vector<std::string> parameter_names() const;
  std::optional<std::string> name_text() const;
  std::optional<SyntaxToken> vararg_parameter() const;
  bool has_vararg_parameter() const { return vararg_parameter().has_value(); }
  bool is_method_syntax() const;
  std::optional<std::string> number_literal_text() const;
  std::optional<std::string> string_literal_text() const;
  bool is_nil_literal() const;
  std::optional<bool> bool_literal_value() const;
  std::optional<Operator> binary_operator() const;
  std::optional<Operator> unary_operator() const;
  std::optional<TextRange> operator_range() const;

  // Index keys of a BracketAccess, and access paths (access_paths.cpp).
  std::optional<std::string> bracket_string_key() const;
  std::optional<std::string> bracket_constant_key() const;
  std::optional<std::string> bracket_name_key() const;
  // The key text and whether it is a prefix (true) or a suffix (false).
  std::optional<std::pair<std::string, bool>> bracket_concat_key() const;
  std::vector<std::string> static_path() const;
  void static_path_segments(std::vector<std::string>& out) const;
  // The same segments as views of the tree's text, valid while the tree lives.
  void static_path_views(std::vector<std::string_view>& out) const;
  std::vector<std::string> display_path() const;
  void display_path_segments(std::vector<std::string>& out) const;
  bool has_non_string_bracket_key() const;
  bool has_non_constant_bracket_key() const;
  bool has_unnamed_bracket_key() const;
  bool prefix_contains_call() const;
  bool access_base_is_expression() const;

  bool operator==(const SyntaxNode& o) const { return tree_ == o.tree_ && index_ == o.index_; }

 private:
  const SyntaxTree* tree_ = nullptr;
  std::uint32_t index_ = 0;
};

class SyntaxElement {
 public:
  SyntaxElement() = default;
  SyntaxElement(const SyntaxTree* tree, ChildEntry entry) : tree_(tree), entry_(entry) {}
  SyntaxElement(SyntaxNode n) : tree_(&n.tree()), entry_{n.index(), ChildEntry::kNode} {}
  SyntaxElement(SyntaxToken t) : tree_(&t.tree()), entry_{t.index(), ChildEntry::kToken} {}

  bool is_node() const { return !entry_.is_token(); }
  bool is_token() const { return entry_.is_token(); }
  SyntaxNode as_node() const { return SyntaxNode(tree_, entry_.index()); }
  SyntaxToken as_token() const { return SyntaxToken(tree_, entry_.index()); }
  std::optional<SyntaxNode> node() const;
  std::optional<SyntaxToken> token() const;
  SyntaxKind kind() const;
  std::optional<TextRange> text_range() const;
  std::optional<std::string> name_text() const;
  ChildEntry entry() const { return entry_; }

  bool operator==(const SyntaxElement& o) const {
    return tree_ == o.tree_ && entry_ == o.entry_;
  }

 private:
  const SyntaxTree* tree_ = nullptr;
  ChildEntry entry_{};
};

struct TokenAtOffset {
  enum class Kind : std::uint8_t { None, Single, Between };
  Kind kind = Kind::None;
  SyntaxToken left;   // the token for Single
  SyntaxToken right;  // set only for Between

  bool is_none() const { return kind == Kind::None; }
};

// Read-only, random-access views over the tree's stored nodes and tokens; elements are
// assembled on read, so `operator[]` returns by value.
template <class Table, class Value>
class RecordIterator {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = Value;
  using difference_type = std::ptrdiff_t;
  using reference = Value;
  using pointer = void;
  RecordIterator() = default;
  RecordIterator(const Table* t, std::uint32_t i) : table_(t), i_(i) {}
  Value operator*() const { return (*table_)[i_]; }
  Value operator[](difference_type n) const { return (*table_)[static_cast<std::size_t>(i_ + n)]; }
  RecordIterator& operator++() { return ++i_, *this; }
  RecordIterator operator++(int) { RecordIterator r = *this; ++i_; return r; }
  RecordIterator& operator--() { return --i_, *this; }
  RecordIterator operator--(int) { RecordIterator r = *this; --i_; return r; }
  RecordIterator& operator+=(difference_type n) { i_ = static_cast<std::uint32_t>(i_ + n); return *this; }
  RecordIterator& operator-=(difference_type n) { i_ = static_cast<std::uint32_t>(i_ - n); return *this; }
  friend RecordIterator operator+(RecordIterator a, difference_type n) { return a += n; }
  friend RecordIterator operator+(difference_type n, RecordIterator a) { return a += n; }
  friend RecordIterator operator-(RecordIterator a, difference_type n) { return a -= n; }
  friend difference_type operator-(const RecordIterator& a, const RecordIterator& b) {
    return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
  }
  bool operator==(const RecordIterator& o) const { return i_ == o.i_; }
  auto operator<=>(const RecordIterator& o) const { return i_ <=> o.i_; }

 private:
  const Table* table_ = nullptr;
  std::uint32_t i_ = 0;
};

class TokenTable {
 public:
  using iterator = RecordIterator<TokenTable, TokenData>;
  TokenTable(const TextSize* bounds, const std::uint32_t* parents, const SyntaxKind* kinds, std::uint32_t size)
      : bounds_(bounds), parents_(parents), kinds_(kinds), size_(size) {}
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  TokenData operator[](std::size_t i) const {
    check(i);
    return TokenData{bounds_[i], bounds_[i + 1], parents_[i], kinds_[i]};
  }
  SyntaxKind kind(std::size_t i) const { return check(i), kinds_[i]; }
  // Every token's kind, by index: for scans that look for one kind over a long run.
  std::span<const SyntaxKind> kinds() const { return {kinds_, size_}; }
  TextSize start(std::size_t i) const { return check(i), bounds_[i]; }
  TextSize end(std::size_t i) const { return check(i), bounds_[i + 1]; }
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, size_); }

 private:
  void check(std::size_t i) const;
  const TextSize* bounds_;
  const std::uint32_t* parents_;
  const SyntaxKind* kinds_;
  std::uint32_t size_;
};

class NodeTable {
 public:
  using iterator = RecordIterator<NodeTable, NodeData>;
  NodeTable(const NodeRecord* records, const SyntaxKind* kinds, std::uint32_t size)
      : records_(records), kinds_(kinds), size_(size) {}
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  NodeData operator[](std::size_t i) const;
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, size_); }

 private:
  const NodeRecord* records_;
  const SyntaxKind* kinds_;
  std::uint32_t size_;
};

class SyntaxTree {
 public:
  SyntaxTree() = default;
  // A tree from whole records (hand-built trees); tokens must cover the text without gap or
  // overlap, as the builder's do.
  SyntaxTree(std::string source, const std::vector<NodeData>& nodes, const std::vector<TokenData>& tokens,
             std::vector<ChildEntry> children, std::vector<SyntaxError> errors);
  // Handles point at the tree, so a tree is moved, never copied by accident.
  SyntaxTree(const SyntaxTree&) = delete;
  SyntaxTree& operator=(const SyntaxTree&) = delete;
  SyntaxTree(SyntaxTree&&) = default;
  SyntaxTree& operator=(SyntaxTree&&) = default;
  // Offers the arrays of a large tree for the next parse (see tree_arrays.hpp).
  ~SyntaxTree();

  SyntaxNode root() const { return SyntaxNode(this, 0); }
  std::string_view source() const { return source_; }
  const std::vector<SyntaxError>& errors() const { return errors_; }
  NodeTable nodes() const {
    return NodeTable(nodes_.data(), node_kinds_.data(), static_cast<std::uint32_t>(nodes_.size()));
  }
  TokenTable tokens() const {
    return TokenTable(token_bounds_.data(), token_parents_.data(), token_kinds_.data(),
                      static_cast<std::uint32_t>(token_kinds_.size()));
  }
  const TreeVector<ChildEntry>& children() const { return children_; }
  // children().size(), read without the pointer arithmetic.
  std::size_t child_entry_count() const { return child_count_.get(); }
  TokenAtOffset token_at_offset(TextSize offset) const;

  NodeData node_data(std::uint32_t index) const;
  TokenData token_data(std::uint32_t index) const;
  // Checked single-field reads, cheaper than assembling the whole record.
  const NodeRecord& node_record(std::uint32_t index) const;
  SyntaxKind node_kind(std::uint32_t index) const;
  SyntaxKind token_kind(std::uint32_t index) const;
  // Bytes of the tree's filled arrays and text.
  std::size_t memory_bytes() const;

 private:
  friend class TreeBuilder;
  friend void stock_tree_arrays(const SyntaxTree& like);
  SyntaxTree(std::string source, TreeVector<NodeRecord> nodes, TreeVector<SyntaxKind> node_kinds,
             TreeVector<TextSize> token_bounds, TreeVector<std::uint32_t> token_parents,
             TreeVector<SyntaxKind> token_kinds, TreeVector<ChildEntry> children,
             std::vector<SyntaxError> errors, bool kept_arrays);

  std::string source_;
  TreeVector<NodeRecord> nodes_;
  TreeVector<SyntaxKind> node_kinds_;
  // Token i spans token_bounds_[i]..token_bounds_[i + 1]: tokens are contiguous.
  TreeVector<TextSize> token_bounds_;
  TreeVector<std::uint32_t> token_parents_;
  TreeVector<SyntaxKind> token_kinds_;
  TreeVector<ChildEntry> children_;
  std::vector<SyntaxError> errors_;
  // Built into arrays kept from an earlier tree rather than fresh ones.
  bool kept_arrays_ = false;

  // An array length kept beside the arrays, so a checked read compares with one load
  // instead of working the length out of two pointers (a division for node records).
  // A move leaves zero behind, as it leaves the arrays empty.
  class Length {
   public:
    Length() = default;
    explicit Length(std::size_t n) : n_(n) {}
    Length(Length&& o) noexcept : n_(std::exchange(o.n_, 0)) {}
    Length& operator=(Length&& o) noexcept {
      n_ = std::exchange(o.n_, 0);
      return *this;
    }
    std::size_t get() const { return n_; }

   private:
    std::size_t n_ = 0;
  };
  void note_lengths();
  Length node_count_;
  Length token_count_;
  Length child_count_;
};

class ChildRange {
 public:
  class iterator {
   public:
    using value_type = SyntaxElement;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const SyntaxTree* t, const ChildEntry* p) : tree_(t), p_(p) {}
    SyntaxElement operator*() const { return SyntaxElement(tree_, *p_); }
    iterator& operator++() {
      ++p_;
      return *this;
    }
    iterator operator++(int) {
      iterator r = *this;
      ++p_;
      return r;
    }
    bool operator==(const iterator& o) const { return p_ == o.p_; }

   private:
    const SyntaxTree* tree_ = nullptr;
    const ChildEntry* p_ = nullptr;
  };
  ChildRange(const SyntaxTree* t, const ChildEntry* b, const ChildEntry* e) : tree_(t), b_(b), e_(e) {}
  iterator begin() const { return iterator(tree_, b_); }
  iterator end() const { return iterator(tree_, e_); }
  std::size_t size() const { return static_cast<std::size_t>(e_ - b_); }
  bool empty() const { return b_ == e_; }
  SyntaxElement operator[](std::size_t i) const { return SyntaxElement(tree_, b_[i]); }

 private:
  const SyntaxTree* tree_;
  const ChildEntry* b_;
  const ChildEntry* e_;
};

class DescendantRange {
 public:
  class iterator {
   public:
    using value_type = SyntaxElement;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    explicit iterator(const SyntaxTree* t, ChildEntry start) : tree_(t) { stack_.push_back(start); advance(); }
    SyntaxElement operator*() const { return SyntaxElement(tree_, current_); }
    iterator& operator++() {
      advance();
      return *this;
    }
    bool operator==(const iterator& o) const { return done_ == o.done_ && (done_ || stack_.size() == o.stack_.size()); }

   private:
    void advance();
    const SyntaxTree* tree_ = nullptr;
    std::vector<ChildEntry> stack_;
    ChildEntry current_{};
    bool done_ = true;
  };
  DescendantRange(const SyntaxTree* t, std::uint32_t node) : tree_(t), node_(node) {}
  iterator begin() const { return iterator(tree_, ChildEntry{node_, ChildEntry::kNode}); }
  iterator end() const { return iterator(); }

 private:
  const SyntaxTree* tree_;
  std::uint32_t node_;
};

class DescendantNodeRange {
 public:
  class iterator {
   public:
    using value_type = SyntaxNode;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    explicit iterator(const SyntaxTree* t, std::uint32_t start) : tree_(t) {
      stack_.push_back(start);
      advance();
    }
    SyntaxNode operator*() const { return SyntaxNode(tree_, current_); }
    iterator& operator++() {
      advance();
      return *this;
    }
    bool operator==(const iterator& o) const { return done_ == o.done_ && (done_ || stack_.size() == o.stack_.size()); }

   private:
    void advance();
    const SyntaxTree* tree_ = nullptr;
    std::vector<std::uint32_t> stack_;
    std::uint32_t current_ = 0;
    bool done_ = true;
  };
  DescendantNodeRange(const SyntaxTree* t, std::uint32_t node) : tree_(t), node_(node) {}
  iterator begin() const { return iterator(tree_, node_); }
  iterator end() const { return iterator(); }

 private:
  const SyntaxTree* tree_;
  std::uint32_t node_;
};

// Bounds are checked where the standard library checks vector indexing.
inline void TokenTable::check([[maybe_unused]] std::size_t i) const {
#ifdef _GLIBCXX_ASSERTIONS
  if (i >= size_) platform::index_out_of_range("syntax token", i, size_);
#endif
}

}  // namespace orvane::syntax

// The bodies of the hot accessors.
#include "syntax/tree_accessors.hpp"
