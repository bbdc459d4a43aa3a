// Only names a `local` statement or `local function` declares are judged: parameters,
// loop variables and globals are someone else's concern. A leading "_" marks a name as
// deliberately unused.
#include "engine/diagnostics/unused_local.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/diagnostics/code_table.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::Expr;
using analysis::FileAnalysis;
using analysis::SymbolIndex;
using syntax::SyntaxKind;

// The token at an offset; the right-hand one when the offset lies between two.
std::optional<syntax::SyntaxToken> token_at(const syntax::SyntaxTree& tree, syntax::TextSize offset) {
  const syntax::TokenAtOffset found = tree.token_at_offset(offset);
  switch (found.kind) {
    case syntax::TokenAtOffset::Kind::None: return std::nullopt;
    case syntax::TokenAtOffset::Kind::Single: return found.left;
    case syntax::TokenAtOffset::Kind::Between: return found.right;
  }
  return std::nullopt;
}

bool declared_by_local(const syntax::SyntaxToken& token) {
  for (std::optional<syntax::SyntaxNode> node = token.parent(); node; node = node->parent()) {
    switch (node->kind()) {
      case SyntaxKind::Block: return false;
      case SyntaxKind::LocalAssignStatement: return true;
      case SyntaxKind::FunctionDefinition: return node->has_child_of_kind(SyntaxKind::LocalKeyword);
      default: break;
    }
  }
  return false;
}

std::optional<syntax::TextRange> name_token_range(const syntax::SyntaxTree& tree, const syntax::SyntaxToken& from,
                                                  syntax::TextSize end, const std::string& name) {
  const syntax::TokenTable tokens = tree.tokens();
  for (std::size_t i = from.index(); i < tokens.size() && tokens.start(i) < end; ++i) {
    if (tokens.kind(i) != SyntaxKind::Name) continue;
    const syntax::SyntaxToken token(&tree, static_cast<std::uint32_t>(i));
    if (token.text() == name) return token.text_range();
  }
  return std::nullopt;
}

}  // namespace

void UnusedLocal::check_file(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                             std::vector<Diagnostic>& out) const {
  // A byte per own symbol marks the functions' arguments: every symbol is asked in id order,
  // so a table by id costs less than a set of the arguments, and an argument's record is
  // not read at all.
  const std::size_t count = file.symbols.size();
  std::vector<std::uint8_t> is_argument(count, 0);
  for (std::size_t i = 0; i < file.functions.size(); ++i)
    for (const SymbolIndex arg : file.functions[i].args)
      if (arg.value() < count) is_argument[arg.value()] = 1;

  for (std::size_t i = 0; i < count; ++i) {
    const SymbolIndex id(i);
    // Most names are used: that test, a bit by id, goes before the symbol's record is read.
    if (is_argument[i] || file.referenced_symbols.contains(id)) continue;
    const analysis::Symbol& symbol = file.symbols[i];
    const std::string* name = symbol.name.text();
    if (!name || symbol.versions.empty() || name->starts_with("_")) continue;
    const analysis::DefNode& def = symbol.versions.front().def;
    const std::optional<syntax::SyntaxToken> token = token_at(tree, def.start);
    if (!token || !declared_by_local(*token)) continue;
    const std::optional<syntax::TextRange> range = name_token_range(tree, *token, def.end, *name);
    if (!range) continue;

    const std::optional<analysis::ExprId>& source = symbol.versions.back().source;
    const bool is_function = source && file.expr(*source).as<Expr::FunctionLiteral>() != nullptr;
    if (is_function) {
      push_diagnostic(codes::UNUSED_FUNCTION, out, "unused function '" + *name + "'", range->start, range->end);
    } else {
      push_diagnostic(codes::UNUSED_LOCAL, out, "unused local '" + *name + "'", range->start, range->end);
    }
  }
}

const DiagnosticRule& rule_unused_local() {
  static const UnusedLocal rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
