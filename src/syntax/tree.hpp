// The lossless syntax tree: flat node, token and child arrays, plus handles.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "syntax/syntax_kind.hpp"
#include "syntax/text_range.hpp"

namespace orvane::syntax {

// Start of a node that holds no significant token.
inline constexpr TextSize kNoStart = 0xFFFFFFFFu;

struct NodeData {
  TextSize start = kNoStart;
  TextSize end = 0;
  std::uint32_t parent = 0;
  std::uint32_t children_start = 0;
  std::uint32_t children_len = 0;
  SyntaxKind kind = SyntaxKind::Block;
  bool has_parent = false;
};

struct TokenData {
  TextSize start = 0;
  TextSize end = 0;
  std::uint32_t parent = 0;
  SyntaxKind kind = SyntaxKind::Invalid;
};

struct ChildEntry {
  enum Tag : std::uint8_t { kNode = 0, kToken = 1 };
  std::uint32_t index = 0;
  Tag tag = kNode;

  bool is_token() const { return tag == kToken; }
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
  const NodeData& data() const;
  SyntaxKind kind() const { return data().kind; }
  std::optional<TextRange> text_range() const;
  std::string_view text() const;
  std::optional<SyntaxNode> parent() const;
  ChildRange children() const;
  std::size_t child_count() const { return data().children_len; }
  SyntaxElement child(std::size_t i) const;
  std::optional<SyntaxElement> find_child(const std::function<bool(SyntaxKind)>& pred) const;
  std::optional<SyntaxToken> first_token() const;
  std::optional<SyntaxToken> last_token() const;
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

  bool is_node() const { return entry_.tag == ChildEntry::kNode; }
  bool is_token() const { return entry_.tag == ChildEntry::kToken; }
  SyntaxNode as_node() const { return SyntaxNode(tree_, entry_.index); }
  SyntaxToken as_token() const { return SyntaxToken(tree_, entry_.index); }
  std::optional<SyntaxNode> node() const;
  std::optional<SyntaxToken> token() const;
  SyntaxKind kind() const;
  std::optional<TextRange> text_range() const;
  std::optional<std::string> name_text() const;
  ChildEntry entry() const { return entry_; }

  bool operator==(const SyntaxElement& o) const {
    return tree_ == o.tree_ && entry_.index == o.entry_.index && entry_.tag == o.entry_.tag;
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

class SyntaxTree {
 public:
  SyntaxTree() = default;
  SyntaxTree(std::string source, std::vector<NodeData> nodes, std::vector<TokenData> tokens,
             std::vector<ChildEntry> children, std::vector<SyntaxError> errors)
      : source_(std::move(source)),
        nodes_(std::move(nodes)),
        tokens_(std::move(tokens)),
        children_(std::move(children)),
        errors_(std::move(errors)) {}
  // Handles point at the tree, so a tree is moved, never copied by accident.
  SyntaxTree(const SyntaxTree&) = delete;
  SyntaxTree& operator=(const SyntaxTree&) = delete;
  SyntaxTree(SyntaxTree&&) = default;
  SyntaxTree& operator=(SyntaxTree&&) = default;

  SyntaxNode root() const { return SyntaxNode(this, 0); }
  std::string_view source() const { return source_; }
  const std::vector<SyntaxError>& errors() const { return errors_; }
  const std::vector<NodeData>& nodes() const { return nodes_; }
  const std::vector<TokenData>& tokens() const { return tokens_; }
  const std::vector<ChildEntry>& children() const { return children_; }
  TokenAtOffset token_at_offset(TextSize offset) const;

  const NodeData& node_data(std::uint32_t index) const;
  const TokenData& token_data(std::uint32_t index) const;
  // Bytes of the tree's filled arrays and text.
  std::size_t memory_bytes() const;

 private:
  std::string source_;
  std::vector<NodeData> nodes_;
  std::vector<TokenData> tokens_;
  std::vector<ChildEntry> children_;
  std::vector<SyntaxError> errors_;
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

}  // namespace orvane::syntax
