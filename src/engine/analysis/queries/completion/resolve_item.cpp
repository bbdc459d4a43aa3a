// Resolve: the type text of a completed name or member, under the query context the
// completion had.
#include "engine/analysis/queries/completion/resolve_item.hpp"

#include <array>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/queries/access_paths/name_target.hpp"
#include "engine/analysis/queries/completion/item_conventions.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/query_context.hpp"
#include "engine/analysis/scope_locator.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using syntax::SyntaxKind;

// Works out the type text of a completion item from its label and the offset kept in its data. The
// entry point sets a query context for that offset and then goes by the item's flags: a member is
// looked up as a field of the receiver's table, found again from the text before the separator,
// and a scope name from the scope at the offset. Function and member types are written under a
// narrower context. A lookup that fails gives no text.
std::optional<FunctionIndex> known_function(const core::ValueType& type) {
  return type.kind() == core::TypeKind::Function ? type.function_index() : std::nullopt;
}

// The text of a function's type under its own call-site record (no call expression).
std::string resolved_type_text(const FileAnalysis& file, const core::ValueType& type) {
  if (const auto function = known_function(type)) {
    // The guard needs a name so that it lives until the text is built; an unnamed temporary would
    // be gone before the next line ran.
    const QueryContextGuard restore(QueryContext::for_call(file, *function, std::nullopt));
    return type_to_text(file, type, 0);
  }
  return type_to_text(file, type, 0);
}

// A name is looked up in scope, while a call or a bracket access is looked up as an expression.
// Other tokens, a string literal among them, give no table.
std::optional<TableIndex> resolve_receiver_table(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                 TextSize r) {
  const syntax::TokenAtOffset at = tree.token_at_offset(r);
  if (at.is_none()) return std::nullopt;
  std::uint32_t index = at.left.index();
  while (syntax::is_trivia(tree.token_kind(index))) {
    // Tested before the decrement, which would wrap the unsigned index.
    if (index == 0) return std::nullopt;
    --index;
  }
  const syntax::SyntaxToken token(&tree, index);
  const syntax::SyntaxNode parent = token.parent();
  switch (token.kind()) {
    case SyntaxKind::Name: {
      const std::optional<ScopeIndex> scope = innermost_scope_at(file, r);
      if (!scope) return std::nullopt;
      const std::optional<SymbolIndex> symbol = lookup_name(file, model::SymbolNameRef::name(token.text()), *scope);
      if (!symbol) return std::nullopt;
      const core::ValueType* type = last_version_type(file, *symbol);
      return type ? first_table_id(*type) : std::nullopt;
    }
    case SyntaxKind::RightBracket: {
      if (!parent.valid() || parent.kind() != SyntaxKind::ArgumentList) return std::nullopt;
      const std::optional<syntax::SyntaxNode> call = parent.parent();
      if (!call || (call->kind() != SyntaxKind::FunctionCall && call->kind() != SyntaxKind::MethodCall))
        return std::nullopt;
      return expr_table_at(file, *call, r);
    }
    case SyntaxKind::RightSquareBracket:
      if (!parent.valid() || parent.kind() != SyntaxKind::BracketAccess) return std::nullopt;
      return chain_table_at(file, parent, r);
    default:
      return std::nullopt;
  }
}

std::optional<std::string> resolve_member(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                          std::string_view label, TextSize offset) {
  // The caller has ruled out offset 0, so this cannot fall below zero. In `foo.bar` the offset is
  // 4, the separator 3 and the receiver is read at 2.
  const TextSize separator = offset - 1;
  // A separator at the very start of the text has no receiver before it.
  if (separator == 0) return std::nullopt;
  const std::optional<TableIndex> owner = resolve_receiver_table(file, tree, separator - 1);
  if (!owner) return std::nullopt;
  const FieldInfo* field = find_field(file, *owner, label);
  if (!field) return std::nullopt;
  // The field's shown type, not its value's: a field another file writes has its type here and
  // no value expression of this file.
  const std::optional<core::ValueType> type = field_display_type(file, *field);
  if (!type) return std::nullopt;
  // A function is written under its own call context, and only the other types use the context of
  // the owning table below.
  if (const auto function = known_function(*type)) {
    const QueryContextGuard restore(QueryContext::for_call(file, *function, std::nullopt));
    return type_to_text(file, *type, 0);
  }
  const std::array<TableIndex, 1> owners{*owner};
  const QueryContextGuard restore(QueryContext::for_member_owners(file, owners, true, offset + 1));
  return type_to_text(file, *type, 0);
}

std::optional<std::string> resolve_scope_name(const FileAnalysis& file, std::string_view label, TextSize p) {
  const std::optional<ScopeIndex> scope = completion_scope_at(file, p);
  if (!scope) return std::nullopt;
  const std::optional<SymbolIndex> symbol = lookup_name(file, model::SymbolNameRef::name(label), *scope);
  if (!symbol) return std::nullopt;
  const std::vector<SymbolVersion>& versions = file.symbol(*symbol).versions;
  // Runs from the newest version back and takes the first with a resolved type: of three versions
  // where only the second is resolved, the second is shown.
  for (auto it = versions.rbegin(); it != versions.rend(); ++it)
    if (it->resolved) return resolved_type_text(file, *it->resolved);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> resolve_completion_item(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                   std::string_view label, const CompletionData& data) {
  const TextSize offset = data.offset.value_or(0);
  // Past the text no position holds the item: a clamped or stale offset resolves nothing.
  if (offset > tree.source().size()) return std::nullopt;
  // One step back puts the position on the byte before the offset; offset 0 stays at 0 instead of
  // wrapping.
  const TextSize p = offset == 0 ? 0 : offset - 1;
  // Set before either lookup, so both run under the context of the item's position.
  const QueryContextGuard restore(QueryContext::for_offset(file, p));
  // The zero test guards the subtraction in resolve_member. A missing offset counts as 0, so such
  // a member item can only go on to the scope test.
  if (data.member.value_or(false) && offset != 0) return resolve_member(file, tree, label, offset);
  if (data.scope.value_or(false)) return resolve_scope_name(file, label, p);
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::queries
