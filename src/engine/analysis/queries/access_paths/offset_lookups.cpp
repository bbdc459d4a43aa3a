// The token choice follows the navigation queries: "right" for the member test, the right
// Name of two adjacent tokens (else the left) for member targets.
#include "engine/analysis/queries/access_paths/offset_lookups.hpp"

#include "engine/analysis/queries/access_paths/lookup_indexes.hpp"

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/queries/access_paths/syntax_children.hpp"
#include "engine/analysis/scope_locator.hpp"
#include "platform/grow_stack.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {

using syntax::SyntaxKind;

// Answers questions about a text offset by choosing a token there, checking the shape of the nodes
// around it and then consulting the analysis. Member targets are handed on to name_target,
// constructor keys go through the recorded constructor ranges, and callees go through the call
// index. For symbols, a version recorded for a read at the offset takes priority over the
// fallbacks by kind of symbol. Nothing here changes the analysis, and a failed step ends in none,
// null or false.
bool is_member_name_at(const syntax::SyntaxTree& tree, TextSize offset) {
  const syntax::TokenAtOffset at = tree.token_at_offset(offset);
  if (at.is_none()) return false;
  // On a boundary the right token counts: in `a.b`, offset 2 lies between `.` and `b` and selects
  // `b`, while offset 1 selects the dot and gives false.
  const syntax::SyntaxToken token = at.kind == syntax::TokenAtOffset::Kind::Between ? at.right : at.left;
  if (token.kind() != SyntaxKind::Name) return false;
  const TextSize start = token.text_range().start;
  for (const syntax::SyntaxElement child : token.parent().children()) {
    if (!child.is_token()) continue;
    const syntax::SyntaxToken t = child.as_token();
    // Reaching the token before any separator means it is the first name of its node, not a
    // member.
    if (t.text_range().start >= start) return false;
    if (t.kind() == SyntaxKind::Dot || t.kind() == SyntaxKind::Colon) return true;
  }
  return false;
}

std::optional<NameTarget> ident_at_offset(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                          TextSize offset) {
  // Unlike is_member_name_at, this also accepts a Name that ends at the offset, so the end of `b`
  // in `a.b(` still finds `b`.
  const std::optional<syntax::SyntaxToken> token = nav_syntax::name_token_at(tree, offset);
  if (!token) return std::nullopt;
  return name_target(analysis, tree, token->index());
}

std::optional<TableIndex> constructor_table_of_key(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                                   std::uint32_t token_index) {
  // The index is checked before a token is built from it, so an index past the end gives none.
  if (token_index >= tree.tokens().size()) return std::nullopt;
  const syntax::SyntaxToken token(&tree, token_index);
  if (token.kind() != SyntaxKind::Name) return std::nullopt;
  // The Name must be the field node's own token. A name nested deeper in the field's value has a
  // different parent and gives none.
  const syntax::SyntaxNode field = token.parent();
  if (field.kind() != SyntaxKind::Field) return std::nullopt;
  const std::optional<syntax::SyntaxNode> constructor = field.parent();
  if (!constructor || constructor->kind() != SyntaxKind::TableConstructor) return std::nullopt;
  // Constructors are keyed by their whole text range, so the tree must come from the same text as
  // the analysis.
  const auto it = analysis.table_constructor_ranges.find(nav_syntax::node_range_or_empty(*constructor));
  if (it == analysis.table_constructor_ranges.end()) return std::nullopt;
  return it->second;
}

std::optional<ConstructorField> constructor_field_at(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                                     TextSize offset) {
  const std::optional<syntax::SyntaxToken> token = nav_syntax::name_token_at(tree, offset);
  if (!token) return std::nullopt;
  const std::optional<TableIndex> table = constructor_table_of_key(analysis, tree, token->index());
  if (!table) return std::nullopt;
  const FieldInfo* field = find_field(analysis, *table, token->text());
  if (!field) return std::nullopt;
  return ConstructorField{std::string(token->text()), *field};
}

// Recognises `base.name` where the base is a plain name for the global table, either `_G` itself
// or a symbol whose last resolved type is that table.
bool is_global_table_access_at(const FileAnalysis& analysis, const syntax::SyntaxTree& tree, TextSize offset) {
  const std::optional<syntax::SyntaxToken> token = nav_syntax::right_token_at(tree, offset);
  if (!token || token->kind() != SyntaxKind::Name) return false;
  const syntax::SyntaxNode access = token->parent();
  if (access.kind() != SyntaxKind::DotAccess) return false;
  const std::optional<syntax::SyntaxNode> base = nav_syntax::first_child_node_of(access, SyntaxKind::NameRef);
  if (!base) return false;
  const std::optional<syntax::SyntaxToken> base_name = base->first_token();
  if (!base_name || base_name->kind() != SyntaxKind::Name) return false;
  const std::optional<ScopeIndex> scope = innermost_scope_at(analysis, offset);
  if (!scope) return false;
  const std::optional<SymbolIndex> symbol = lookup_name(analysis, SymbolNameRef::name(base_name->text()), *scope);
  if (!symbol) return false;
  // The spelling alone is not enough: a local called `_G` hides the global and gives false,
  // whatever its type is.
  if (base_name->text() == "_G") return symbol->is_global();
  const Symbol& record = analysis.symbol(*symbol);
  if (record.versions.empty() || !record.versions.back().resolved) return false;
  const core::ValueType& type = *record.versions.back().resolved;
  // The type must be the table directly; a union or alias containing it does not count.
  if (type.kind() != core::TypeKind::Table || !type.table_index()) return false;
  return nav_syntax::is_global_table_id(analysis, *type.table_index());
}

// Finds the call whose callee part contains the token. In `f(x)`, with the argument list starting
// at 1, `f` at 0 gives the call, while `x` at 2 gives none.
std::optional<ExprId> call_expr_at_callee(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                          TextSize offset) {
  const std::optional<syntax::SyntaxToken> token = nav_syntax::right_token_at(tree, offset);
  if (!token) return std::nullopt;
  std::optional<syntax::SyntaxNode> node = token->parent();
  while (node && !nav_syntax::is_call_kind(node->kind())) node = node->parent();
  if (!node) return std::nullopt;
  const std::optional<syntax::SyntaxNode> args = nav_syntax::first_child_node_of(*node, SyntaxKind::ArgumentList);
  if (!args) return std::nullopt;
  const std::optional<syntax::TextRange> range = args->text_range();
  // A token in the arguments stops here rather than climbing to an outer call, because the nearest
  // call has already been chosen.
  if (!range || range->start <= token->text_range().start) return std::nullopt;
  return call_expr_of_node(analysis, *node);
}

const SymbolVersion* version_at_offset(const AnalysisData& analysis, SymbolIndex symbol, TextSize offset) {
  const Symbol& record = analysis.symbol(symbol);
  for (std::size_t i = 0; i < record.versions.size(); ++i) {
    const SymbolVersion& version = record.versions[i];
    // The range is half-open: a definition at 4 to 7 matches offsets 4, 5 and 6, but not 7.
    if (version.def.start > offset || offset >= version.def.end) continue;
    // Synthetic versions are passed over, so a later version covering the same offset can still
    // match.
    if (!analysis.synthetic_versions.empty() && analysis.synthetic_versions.contains({symbol, i})) continue;
    return &version;
  }
  return nullptr;
}

// Tries the sources from most to least specific: the recorded read at this offset, then a rule for
// parameters, other locals or globals. The result points into stored versions, so it must not
// outlive them.
const core::ValueType* symbol_type_at(const AnalysisData& analysis, SymbolIndex symbol, TextSize offset) {
  const Symbol& record = analysis.symbol(symbol);
  const auto typed = [](const SymbolVersion* v) { return v && v->resolved ? &*v->resolved : nullptr; };
  if (const std::optional<std::uint64_t> read = analysis.name_versions.find(offset)) {
    // A recorded read is final. If its index is out of range or its version is unresolved, the
    // answer is null, with no fallback.
    return *read < record.versions.size() ? typed(&record.versions[*read]) : nullptr;
  }
  // A parameter takes its first version, even at an offset where a later version is defined.
  if (!symbol.is_global() && analysis.param_symbols.contains(symbol)) {
    return record.versions.empty() ? nullptr : typed(&record.versions.front());
  }
  if (!symbol.is_global()) {
    // On a definition, that version answers even when unresolved; elsewhere a local falls back to
    // its first version.
    if (const SymbolVersion* v = version_at_offset(analysis, symbol, offset)) return typed(v);
    return record.versions.empty() ? nullptr : typed(&record.versions.front());
  }
  // Globals take the newest version that has a type: with a number version followed by an
  // unresolved one, the result is number.
  for (auto it = record.versions.rbegin(); it != record.versions.rend(); ++it) {
    if (it->resolved) return &*it->resolved;
  }
  return nullptr;
}

std::optional<ExprId> call_expr_of_node(const AnalysisData& data, const syntax::SyntaxNode& node) {
  const std::optional<syntax::TextRange> range = node.text_range();
  // A node without a range is looked up as 0 to 0.
  const TextSize start = range ? range->start : 0;
  const TextSize end = range ? range->end : 0;
  return indexed_call_with_range(data, start, end, false);
}

// Inspects the children of `node`, not `node` itself, so a caller passes the node that contains
// the literal.
std::optional<core::ValueType> string_literal_type(const syntax::SyntaxNode& node) {
  for (const syntax::SyntaxElement child : node.children()) {
    if (!child.is_node()) continue;
    const syntax::SyntaxNode inner = child.as_node();
    // The first grouped child decides the result, even if it holds no string. Each pair of
    // parentheses adds one recursive call, so deep nesting runs through grow_stack.
    if (inner.kind() == SyntaxKind::GroupedExpression)
      return platform::grow_stack([&] { return string_literal_type(inner); });
    // A literal of another kind does not end the search; later children are still checked.
    if (inner.kind() == SyntaxKind::Literal && inner.child_token_of_kind(SyntaxKind::String))
      return core::ValueType::string();
  }
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::queries
