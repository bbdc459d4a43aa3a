// Path accessors, member names in definitions, varargs and constructor field names.
#include "engine/analysis/queries/hover_paths.hpp"

#include "engine/analysis/names.hpp"
#include "engine/analysis/queries/access_paths/field_types_at.hpp"
#include "engine/analysis/queries/access_paths/name_target.hpp"
#include "engine/analysis/queries/access_paths/offset_lookups.hpp"
#include "engine/analysis/queries/call_operator_text.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/function_docs.hpp"
#include "engine/analysis/queries/function_text.hpp"
#include "engine/analysis/queries/hover_docs.hpp"
#include "engine/analysis/queries/hover_symbol.hpp"
#include "engine/analysis/queries/label_forms.hpp"
#include "engine/analysis/queries/left_token_at.hpp"
#include "engine/analysis/queries/nav.hpp"
#include "engine/analysis/queries/query_context.hpp"
#include "engine/analysis/queries/type_block_text.hpp"

namespace orvane::engine::analysis::queries {

using core::TypeKind;
using core::ValueType;
using syntax::SyntaxKind;
using syntax::SyntaxToken;

namespace {

// The token holding the offset and, when the offset is where that token starts (or the end
// of the text), the one that ends there.
struct BoundaryTokens {
  std::optional<SyntaxToken> right;
  std::optional<SyntaxToken> left;
};

// Collects both neighbours so that callers can state their own preference. In "a.b" at offset 1
// the right token is the dot and the left one is "a"; inside a longer token only the right one is
// set.
BoundaryTokens boundary_tokens(const syntax::SyntaxTree& tree, TextSize offset) {
  BoundaryTokens out;
  const syntax::TokenAtOffset at = tree.token_at_offset(offset);
  // What the tree calls left is the token holding the offset, which is the right-hand one when the
  // offset falls between two.
  if (!at.is_none()) out.right = at.left;
  // A left neighbour exists only where a token begins or where none holds the offset. Offset 0 is
  // excluded because nothing can end there.
  if (offset > 0 && (!out.right || out.right->text_range().start == offset))
    if (std::optional<SyntaxToken> before = left_token_at(tree, offset); before && before->text_range().end == offset)
      out.left = before;
  return out;
}

// Between two tokens the right one when it is a name, else the left one when it is.
std::optional<SyntaxToken> path_name_token(const syntax::SyntaxTree& tree, TextSize offset) {
  const BoundaryTokens at = boundary_tokens(tree, offset);
  // Checking the right one first matters little in "a.b", where the dot separates the names, but
  // the fallback lets a cursor just behind "a" still find it.
  if (at.right && at.right->kind() == SyntaxKind::Name) return at.right;
  if (at.left && at.left->kind() == SyntaxKind::Name) return at.left;
  return std::nullopt;
}

// The node kinds whose direct Name children are read as the segments of one path.
bool path_chain_kind(SyntaxKind kind) {
  return kind == SyntaxKind::NameRef || kind == SyntaxKind::DotAccess || kind == SyntaxKind::MethodCall ||
         kind == SyntaxKind::BracketAccess;
}

// The visibility byte the table, else the first of its parents (depth first), records
// for the name as an accessor.
std::optional<std::uint8_t> path_accessor_in_hierarchy(const AnalysisData& data, TableIndex table,
                                                       std::string_view name) {
  std::vector<TableIndex> visited;
  std::vector<TableIndex> pending{table};
  while (!pending.empty()) {
    const TableIndex current = pending.back();
    pending.pop_back();
    // Each table is looked at once, which also ends the walk if the parents form a cycle.
    if (std::find(visited.begin(), visited.end(), current) != visited.end()) continue;
    visited.push_back(current);
    const model::TableInfo& info = data.table(current);
    // The byte is returned at the first table that has the name, so a class's own entry hides one
    // of the same name in a parent.
    if (const std::uint8_t* kind = info.field_visibility.find(name)) return *kind;
    pending.insert(pending.end(), info.parents.rbegin(), info.parents.rend());
  }
  return std::nullopt;
}

// The token that is "...", the right one first between two tokens.
std::optional<SyntaxToken> vararg_token(const syntax::SyntaxTree& tree, TextSize offset) {
  const BoundaryTokens at = boundary_tokens(tree, offset);
  const auto is_dots = [](const std::optional<SyntaxToken>& t) {
    // The two kinds are a use of the varargs and their place in a parameter list. vararg_hover
    // tells them apart again by kind to choose its label.
    return t && (t->kind() == SyntaxKind::TripleDot || t->kind() == SyntaxKind::ParameterVarArgs);
  };
  if (is_dots(at.right)) return at.right;
  if (is_dots(at.left)) return at.left;
  return std::nullopt;
}

std::string prefixed_vararg_text(const annotations::AnnotationType& annotation) {
  std::string text = annotation.to_text();
  // An annotation text that already begins with the dots is kept as it is. Otherwise they are put
  // in front, so number becomes "...: number".
  return text.starts_with("...") ? text : "...: " + text;
}

std::optional<std::string> vararg_docs(const model::Function& function) {
  if (function.vararg_description) return *function.vararg_description;
  return std::nullopt;
}

}  // namespace

std::optional<HoverResult> path_accessor_hover(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                               TextSize offset, std::optional<TableIndex> display_table) {
  const std::optional<SyntaxToken> token = path_name_token(tree, offset);
  if (!token) return std::nullopt;
  const syntax::SyntaxNode node = token->parent();
  if (!path_chain_kind(node.kind())) return std::nullopt;
  std::vector<SyntaxToken> names;
  // Only direct children are collected, in source order. For the path a.b.c the list is a, b, c,
  // and the position of the hovered token in it says how many segments have to be walked.
  for (const syntax::SyntaxElement child : node.children())
    if (child.is_token() && child.as_token().kind() == SyntaxKind::Name) names.push_back(child.as_token());
  const auto hovered = std::find(names.begin(), names.end(), *token);
  // The first name is the root variable, which cannot be an accessor of anything before it, so it
  // is left to the symbol step.
  if (hovered == names.end() || hovered == names.begin()) return std::nullopt;
  const std::optional<ScopeIndex> scope = position_in_scope_range(file, offset);
  if (!scope) return std::nullopt;
  // The root is resolved from the scope and the offset of the hover, so a local that shadows an
  // outer name is the one that is followed.
  const std::optional<SymbolIndex> root = lookup_name_at(file, SymbolNameRef::name(names.front().text()), *scope, offset);
  if (!root) return std::nullopt;
  const std::vector<SymbolVersion>& versions = file.symbol(*root).versions;
  if (versions.empty() || !versions.back().resolved) return std::nullopt;
  // The path starts at the first table in the root's last version. A version without a resolved
  // type, or a type without a table, ends the attempt.
  std::optional<TableIndex> table = first_table_id(*versions.back().resolved);
  if (!table) return std::nullopt;
  // Walks the names between the root and the hovered one. An accessor leaves the table unchanged
  // and any other name moves on to its member table. For a.b.c.d with b an accessor, c is looked
  // up in a's table and d is then checked in c's.
  for (auto segment = names.begin() + 1; segment != hovered; ++segment) {
    if (path_accessor_in_hierarchy(file, *table, segment->text())) continue;
    table = member_table(file, *table, segment->text());
    if (!table) return std::nullopt;
  }
  // The hovered name has to be recorded on the reached table itself; unlike the segments before
  // it, its parents are not asked.
  const std::uint8_t* kind = file.table(*table).field_visibility.find(hovered->text());
  if (!kind) return std::nullopt;
  // Any byte other than the private and protected ones gets the plain label.
  const char* word = *kind == model::VISIBILITY_PRIVATE     ? "private accessor"
                     : *kind == model::VISIBILITY_PROTECTED ? "protected accessor"
                                                            : "accessor";
  // An accessor stays on the table it belongs to, so the type shown for it is that of the table
  // reached so far.
  const ValueType reached = ValueType::table(*table);
  const std::optional<TableIndex> viewers[] = {display_table};
  HoverResult out{"(" + std::string(word) + ") " + std::string(hovered->text()) + ": " +
                      type_block_text(file, reached, viewers),
                  type_docs(file, reached)};
  out.docs = call_operator_text(file, *table, out.text, std::move(out.docs));
  return out;
}

std::optional<HoverResult> member_name_hover(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                             TextSize offset, bool& applies) {
  // Cleared first so that the early return tells the caller to try its other kinds. Once it is
  // set, the caller stops here even if the result is none.
  applies = false;
  // A name read from the global table is not claimed here, which leaves it to the symbol step
  // further on.
  if (!is_member_name_at(tree, offset) || is_global_table_access_at(file, tree, offset)) return std::nullopt;
  applies = true;
  const syntax::TokenAtOffset at = tree.token_at_offset(offset);
  if (at.is_none()) return std::nullopt;
  const SyntaxToken token = at.left;
  const std::string name(token.text());
  const bool method = follows_colon(token.parent(), token);
  const std::string kind = method ? "method" : "field";
  // Looked up by the start of the token rather than by the offset, so every position within the
  // name gives the same type.
  std::optional<ValueType> type = field_access_type_at(file, token.text_range().start);
  // The shape type is a second source, tried only when no access is recorded. If both fail the
  // name is still shown, with a question mark.
  if (!type) type = dot_field_shape_type(file, tree, token.index());
  if (!type) return HoverResult{"(" + kind + ") " + name + ": ?", std::nullopt};
  if (type->is(TypeKind::Function) && type->function_index()) {
    const FunctionIndex function = *type->function_index();
    // Must be in place while the return expression below is evaluated, since the signature is
    // printed in the context of this call.
    const QueryContextGuard guard(QueryContext::for_call(file, function, call_expr_at_callee(file, tree, offset)));
    return HoverResult{"(" + kind + ") " + function_block_text(file, function, name, method),
                       function_doc_markdown(file, function)};
  }
  return HoverResult{"(" + kind + ") " + name + ": " + type_to_text(file, *type, 0), type_docs(file, *type)};
}

std::optional<HoverResult> vararg_hover(const FileAnalysis& file, const syntax::SyntaxTree& tree, TextSize offset) {
  const std::optional<SyntaxToken> token = vararg_token(tree, offset);
  if (!token) return std::nullopt;
  // Both forms need a function to describe, so dots outside of one get no answer from this step.
  const std::optional<FunctionIndex> enclosing = enclosing_function_at(file, offset);
  if (!enclosing) return std::nullopt;
  const model::Function& function = file.function(*enclosing);
  if (token->kind() == SyntaxKind::ParameterVarArgs) {
    // A parameter without an annotation shows just the dots, while an unannotated use further down
    // gets a question mark.
    if (!function.vararg_annotation) return HoverResult{"(param) ...", std::nullopt};
    return HoverResult{"(param) " + prefixed_vararg_text(*function.vararg_annotation), vararg_docs(function)};
  }
  // Climbs from the innermost scope outwards and stops at the first one with recorded payload
  // types. These come before the function's annotation because they say what is passed in this
  // very scope.
  for (std::optional<ScopeIndex> scope = position_in_scope_range(file, offset); scope;
       scope = file.scope(*scope).parent) {
    const auto found = file.resolve.scope_event_payloads.find(*scope);
    if (found == file.resolve.scope_event_payloads.end()) continue;
    std::string text = "(varargs) ...: ";
    // The comma is put before every type but the first, so two payload types read "(varargs) ...:
    // string, number" and an empty list leaves nothing after the colon.
    for (std::size_t i = 0; i < found->second.size(); ++i)
      text += (i > 0 ? ", " : "") + type_to_text(file, found->second[i], 0);
    return HoverResult{std::move(text), std::nullopt};
  }
  if (!function.vararg_annotation) return HoverResult{"(varargs) ...: ?", std::nullopt};
  return HoverResult{"(varargs) " + prefixed_vararg_text(*function.vararg_annotation), vararg_docs(function)};
}

std::optional<HoverResult> field_definition_hover(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                  TextSize offset) {
  const std::optional<ConstructorField> found = constructor_field_at(file, tree, offset);
  if (!found) return std::nullopt;
  const FieldInfo& field = found->field;
  // Without an annotation text the type is written from the field record, and there is no alias
  // line to add.
  if (!field.signature_text) return HoverResult{"(field) " + found->name + ": " + field_type_text(file, field, 0), std::nullopt};
  std::string text = "(field) " + found->name + ": " + *field.signature_text;
  // An annotation naming an alias gets the alias's own text on a second line, in the same form as
  // the member hover of a declared field.
  if (field.annotation)
    if (std::optional<std::string> alias = declared_alias_text(file, *field.annotation)) text += "\n  = " + *alias;
  return HoverResult{std::move(text), std::nullopt};
}

}  // namespace orvane::engine::analysis::queries
