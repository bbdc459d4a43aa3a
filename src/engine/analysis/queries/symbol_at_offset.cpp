// The scope is the one at the query offset; the name resolves at its token's start.
#include "engine/analysis/queries/symbol_at_offset.hpp"

#include "engine/analysis/names.hpp"
#include "engine/analysis/scope_locator.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using syntax::SyntaxKind;

bool accepted(const syntax::SyntaxToken& token) {
  return token.kind() == SyntaxKind::Name || token.kind() == SyntaxKind::Parameter;
}

// The symbol a name in the value list of its own `local` statement stands for: the outer one.
SymbolIndex outer_for_own_declaration(const FileAnalysis& file, const syntax::SyntaxToken& token, ScopeIndex scope,
                                      SymbolIndex found) {
  // Globals are returned as found, because the case handled below concerns a name declared by a
  // `local` statement.
  if (found.is_global()) return found;
  const Symbol& symbol = file.symbol(found);
  if (symbol.versions.empty()) return found;
  // The first version's definition range identifies the declaring statement; it is compared with
  // the range of the statement met on the way up.
  const DefNode& first = symbol.versions.front().def;
  bool in_values = false;
  for (std::optional<syntax::SyntaxNode> node = token.parent(); node; node = node->parent()) {
    const SyntaxKind kind = node->kind();
    // Set on the way up, before the statement is reached, so it tells the value side from the
    // declared names. In `local x = x` the second x passes an expression list and the first does
    // not.
    if (kind == SyntaxKind::ExpressionList) in_values = true;
    // Inside a function written in the value list the found symbol is kept, and the climb ends
    // before the `local` statement.
    if (kind == SyntaxKind::FunctionDefinition) return found;
    if (kind != SyntaxKind::LocalAssignStatement) continue;
    const std::optional<syntax::TextRange> range = node->text_range();
    if (in_values && range && range->start == first.start && range->end == first.end) {
      // Passing the found symbol lets the lookup go past it to an outer x. If there is none, the
      // found symbol stands.
      if (const auto outer = lookup_name(file, SymbolNameRef::name(token.text()), scope, true, found)) return *outer;
    }
    // The nearest `local` statement decides, whether or not it matched.
    return found;
  }
  return found;
}

}  // namespace

std::optional<NameAtOffset> symbol_at_offset(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                             TextSize offset) {
  const syntax::TokenAtOffset at = tree.token_at_offset(offset);
  std::optional<syntax::SyntaxToken> token;
  if (at.kind == syntax::TokenAtOffset::Kind::Single && accepted(at.left)) token = at.left;
  if (at.kind == syntax::TokenAtOffset::Kind::Between) {
    // Between two tokens the right one is preferred, so a cursor just before a name selects it; in
    // `f(x)` the offset after x falls back to the left token, as the parenthesis is not accepted.
    if (accepted(at.right)) {
      token = at.right;
    } else if (accepted(at.left)) {
      token = at.left;
    }
  }
  if (!token) return std::nullopt;
  const std::optional<ScopeIndex> scope = innermost_scope_at(file, offset);
  if (!scope) return std::nullopt;
  const TextSize start = token->text_range().start;
  const std::optional<SymbolIndex> found = lookup_name_at(file, SymbolNameRef::name(token->text()), *scope, start);
  if (!found) return std::nullopt;
  return NameAtOffset{std::string(token->text()), outer_for_own_declaration(file, *token, *scope, *found), start};
}

}  // namespace orvane::engine::analysis::queries
