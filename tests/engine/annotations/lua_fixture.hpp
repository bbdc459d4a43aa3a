// Test helper: a parsed Lua text and lookups of its nodes.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/annotations/tree_walks.hpp"
#include "syntax/ast.hpp"
#include "syntax/parser.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations::testing {

struct Lua {
  explicit Lua(std::string_view text) : tree(syntax::parser::parse(text)) {}

  syntax::SyntaxNode root() const { return tree.root(); }

  // The file's statements, nested blocks flattened, as the scans that share them take them.
  std::vector<syntax::Statement> flat_statements() const {
    std::vector<syntax::Statement> out;
    flatten_block_statements(out, tree.root());
    return out;
  }

  // The n-th node (0-based, pre-order) of the kind.
  syntax::SyntaxNode nth(syntax::SyntaxKind kind, std::size_t n = 0) const {
    std::size_t seen = 0;
    for (syntax::SyntaxNode node : tree.root().descendant_nodes()) {
      if (node.kind() != kind) continue;
      if (seen++ == n) return node;
    }
    ADD_FAILURE() << "no node " << n << " of the kind";
    return tree.root();
  }

  // The first node of the kind whose text starts with `prefix`.
  syntax::SyntaxNode find(syntax::SyntaxKind kind, std::string_view prefix) const {
    for (syntax::SyntaxNode node : tree.root().descendant_nodes()) {
      if (node.kind() == kind && node.text().substr(0, prefix.size()) == prefix) return node;
    }
    ADD_FAILURE() << "no node starting with " << prefix;
    return tree.root();
  }

  // The first expression of the first value list (`x` in `local v = x`).
  syntax::AstExpr first_value() const { return nth(syntax::SyntaxKind::ExpressionList).first_child_expression().value(); }

  // Byte offset of the first occurrence of `needle`.
  syntax::TextSize offset(std::string_view needle) const {
    return static_cast<syntax::TextSize>(tree.source().find(needle));
  }

  syntax::SyntaxTree tree;
};

}  // namespace orvane::engine::annotations::testing
