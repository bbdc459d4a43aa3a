// A rename never edits the store: shared symbols and tables are refused here.
#include "engine/analysis/queries/rename.hpp"

#include "engine/analysis/queries/access_paths/field_types_at.hpp"
#include "engine/analysis/queries/access_paths/offset_lookups.hpp"
#include "engine/analysis/queries/access_paths/syntax_children.hpp"
#include "engine/analysis/queries/highlights.hpp"
#include "engine/analysis/queries/references.hpp"
#include "engine/analysis/queries/symbol_at_offset.hpp"
#include "syntax/local_declaration.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {

using syntax::SyntaxKind;

// Settles which name under an offset a rename may touch, and gathers the occurrences of a local
// that are edited together. prepare_rename_at tries its readings in a fixed order: constructor
// key, symbol, member, documented parameter, field annotation. The first reading of the first four
// that matches settles the answer, so a match owned by the store ends with none instead of falling
// through. linked_editing_ranges_at filters out what must not be edited as one and leaves the
// search itself to references_to.
std::optional<RenameRange> prepare_rename_at(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                             TextSize offset) {
  const std::optional<syntax::SyntaxToken> token = nav_syntax::right_token_at(tree, offset);
  if (!token) return std::nullopt;
  if (token->kind() == SyntaxKind::Name || token->kind() == SyntaxKind::Parameter) {
    const RenameRange here{token->text_range(), std::string(token->text())};
    // A constructor key has to be asked about before the symbol lookup, since its table decides
    // whether it may be renamed. With several tables for one key, the first one decides.
    const std::vector<TableIndex> keyed = tables_of_constructor_key(analysis, tree, token->index());
    if (!keyed.empty()) return keyed.front().is_global() ? std::nullopt : std::optional<RenameRange>(here);
    if (const std::optional<NameAtOffset> name = symbol_at_offset(analysis, tree, offset)) {
      return name->symbol.is_global() ? std::nullopt : std::optional<RenameRange>(here);
    }
    if (const std::optional<NameTarget> member = ident_at_offset(analysis, tree, offset)) {
      return member->owner.is_global() ? std::nullopt : std::optional<RenameRange>(here);
    }
  }
  // Reached by tokens of other kinds, such as comments, and by names that none of the readings
  // above recognised.
  if (const std::optional<DocumentedParam> param = documented_param_at(analysis, tree, offset)) {
    return param->symbol.is_global() ? std::nullopt : std::optional<RenameRange>(RenameRange{param->range, param->name});
  }
  const std::optional<FieldAnnotationName> field = field_annotation_at_token(analysis, tree, *token);
  // Both ends count, so for a name at 10 to 14 an offset of 14, just behind its last letter, still
  // selects it.
  if (field && field->range.start <= offset && offset <= field->range.end) return RenameRange{field->range, field->name};
  return std::nullopt;
}

std::optional<std::vector<TextRange>> linked_editing_ranges_at(const FileAnalysis& analysis,
                                                               const syntax::SyntaxTree& tree, TextSize offset) {
  const std::optional<NameAtOffset> name = symbol_at_offset(analysis, tree, offset);
  if (!name) return std::nullopt;
  // Looked up at the name's start, not at the offset, so the checks below see the name itself
  // wherever in it the offset lies.
  const std::optional<syntax::SyntaxToken> token = nav_syntax::right_token_at(tree, name->start);
  if (!token || name->symbol.is_global() || is_member_name_at(tree, name->start)) return std::nullopt;
  if (token->kind() == SyntaxKind::Name && token->parent().kind() == SyntaxKind::Field) {
    const std::optional<syntax::SyntaxNode> outer = token->parent().parent();
    if (outer && outer->kind() == SyntaxKind::TableConstructor) return std::nullopt;
  }
  const Symbol& symbol = analysis.symbol(name->symbol);
  // In the file's outermost scope a symbol may also be a global, so its first definition must sit
  // at a local declaration. Without a version there is no definition to check, and the symbol is
  // refused.
  if (symbol.scope == ScopeIndex(0)) {
    if (symbol.versions.empty() || !syntax::is_local_declaration_at(tree, symbol.versions.front().def.start)) {
      return std::nullopt;
    }
  }
  std::vector<TextRange> ranges =
      references_to(analysis, tree, ReferenceTarget::symbol(name->symbol, name->name), true, true);
  if (ranges.empty()) return std::nullopt;
  return ranges;
}

}  // namespace orvane::engine::analysis::queries
