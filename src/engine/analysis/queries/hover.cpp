// The hover query's entry: its query context, its display table and the order of kinds.
#include "engine/analysis/queries/hover.hpp"

#include <array>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/queries/access_paths/lookup_indexes.hpp"
#include "engine/analysis/queries/access_paths/offset_lookups.hpp"
#include "engine/analysis/queries/declaration_header.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/embedded_events.hpp"
#include "engine/analysis/queries/expression_strings.hpp"
#include "engine/analysis/queries/function_docs.hpp"
#include "engine/analysis/queries/hover_docs.hpp"
#include "engine/analysis/queries/hover_member.hpp"
#include "engine/analysis/queries/hover_paths.hpp"
#include "engine/analysis/queries/hover_symbol.hpp"
#include "engine/analysis/queries/keyof_hover.hpp"
#include "engine/analysis/queries/query_context.hpp"
#include "engine/analysis/queries/shape_member_at.hpp"
#include "engine/analysis/queries/symbol_at_offset.hpp"

namespace orvane::engine::analysis::queries {

using core::TypeKind;
using core::ValueType;

namespace {

// "(field) name: type" with the function's or the table's documentation.
HoverResult plain_field_hover(const AnalysisData& data, std::string_view name, const ValueType& type) {
  // The name and type form the whole text here, and docs start out empty so that a type that is
  // neither a known function nor a known table shows no documentation.
  HoverResult out{"(field) " + std::string(name) + ": " + type_to_text(data, type, 0), std::nullopt};
  if (type.is(TypeKind::Function) && type.function_index()) {
    out.docs = function_doc_markdown(data, *type.function_index());
  } else if (type.is(TypeKind::Table) && type.table_index()) {
    out.docs = table_docs(data, *type.table_index());
  }
  return out;
}

// The class of the method around the token at the offset (the right one between two).
std::optional<TableIndex> hover_display_table(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                              TextSize offset) {
  // With no token at the offset there is no class to view from, and the hover goes on with an
  // empty display table.
  const syntax::TokenAtOffset at = tree.token_at_offset(offset);
  if (at.is_none()) return std::nullopt;
  return enclosing_method_owner_table(file, at.left.parent());
}

// Strips wrapper types until a different kind is on top. Nested wrappers come off one per pass, so
// a Secret around an OpaqueAlias around a table ends at the table after two passes.
ValueType unwrapped_receiver(ValueType type) {
  while (type.is(TypeKind::Secret) || type.is(TypeKind::CaseInsensitive) || type.is(TypeKind::OpaqueAlias)) {
    // The inner type is held in its own local before type is overwritten, so the assignment never
    // reads from the value it is replacing.
    ValueType inner = type.inner();
    type = std::move(inner);
  }
  return type;
}

// A keyed read of a map-like table that declares no field of that name.
std::optional<HoverResult> map_field_hover(const FileAnalysis& file, TextSize offset) {
  // Declared outside the loop because the lookup may hand back a range that lies in this buffer,
  // which then has to outlive the iteration.
  std::vector<ExprId> scratch;
  for (const ExprId id : indexed_field_accesses_at(file, offset, scratch)) {
    const auto* access = file.expr(id).as<Expr::FieldAccess>();
    if (!access) continue;
    std::optional<ValueType> receiver = expr_display_type(file, access->receiver);
    if (!receiver) continue;
    const ValueType bare = unwrapped_receiver(std::move(*receiver));
    if (!bare.is(TypeKind::Table) || !bare.table_index()) continue;
    const TableIndex table = *bare.table_index();
    // A declared field is not a map read. The access is skipped rather than ending the search, so
    // another access at the same offset can still answer.
    if (find_field(file, table, access->name)) continue;
    const model::TableInfo& info = file.table(table);
    if (!info.key_type || !info.value_type) continue;
    // A table keyed by numbers is passed over unless it is marked as a map type. With a string key
    // type the read is shown, and its type is the table's value type.
    if (info.key_type->is(TypeKind::Number) && !info.is_map_type) continue;
    return plain_field_hover(file, access->name, *info.value_type);
  }
  return std::nullopt;
}

// A field the expression string's tables declare under the word at the offset.
std::optional<HoverResult> expression_word_hover(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                                 TextSize offset) {
  const std::optional<ExpressionStringSite> site = expression_string_at(file, tree, offset);
  if (!site) return std::nullopt;
  const std::optional<EmbeddedWord> word = identifier_bounds_at(*site, offset);
  if (!word) return std::nullopt;
  // These words are part of the expression's own syntax, so they get no field hover even if one of
  // the tables has a field spelled the same.
  constexpr std::array<std::string_view, 6> kOperatorWords = {"or", "and", "not", "nil", "true", "false"};
  if (std::find(kOperatorWords.begin(), kOperatorWords.end(), word->word) != kOperatorWords.end()) return std::nullopt;
  // The tables are asked in the order the site lists them and the first that declares the word
  // answers, so a later table with the same field is not reached.
  for (const TableIndex table : site->tables)
    if (const FieldInfo* field = find_field(file, table, word->word))
      return HoverResult{"(field) " + word->word + ": " + field_type_text(file, *field, 0), std::nullopt};
  return std::nullopt;
}

// Runs the kinds in order of precedence, and moving a step changes which hover wins where two
// apply. Most steps pass on when they return none, but a member name and a symbol reference end
// the query whatever their result.
std::optional<HoverResult> hover_steps(const FileAnalysis& file, const syntax::SyntaxTree& tree, TextSize offset,
                                       const HoverStep* first) {
  if (first)
    if (std::optional<HoverResult> answer = (*first)()) return answer;
  // Worked out once and shared by the member, accessor and symbol steps, so all three print types
  // as seen from the same class.
  const std::optional<TableIndex> display_table = hover_display_table(file, tree, offset);
  const std::optional<ShapeMemberHover> shape = shape_member_at(file, offset);
  // A non-function member of an intersection receiver has to answer before the member hover does.
  // A function is left for the member hover, which prints a signature, and comes back to the shape
  // below only if that finds nothing.
  if (shape && shape->receiver_is_intersection && !shape->type.is(TypeKind::Function))
    return plain_field_hover(file, shape->name, shape->type);
  if (const std::optional<NameTarget> target = ident_at_offset(file, tree, offset))
    if (std::optional<HoverResult> answer = member_hover(file, tree, *target, offset, display_table)) return answer;
  if (shape) return plain_field_hover(file, shape->name, shape->type);
  if (std::optional<HoverResult> answer = map_field_hover(file, offset)) return answer;
  if (std::optional<HoverResult> answer = path_accessor_hover(file, tree, offset, display_table)) return answer;
  // Separates "not a member name" from "a member name without an answer". In the second case the
  // none is returned at once, because the later steps would otherwise read the same token as
  // something else.
  bool member_name = false;
  std::optional<HoverResult> named = member_name_hover(file, tree, offset, member_name);
  if (member_name) return named;
  if (std::optional<HoverResult> answer = vararg_hover(file, tree, offset)) return answer;
  if (std::optional<HoverResult> answer = field_definition_hover(file, tree, offset)) return answer;
  // The result is returned directly, so once a symbol is found the string, event, keyof and
  // annotation steps do not run, even if the symbol hover gives none.
  if (const std::optional<NameAtOffset> reference = symbol_at_offset(file, tree, offset))
    return symbol_hover(file, tree, *reference, offset, display_table);
  if (std::optional<HoverResult> answer = expression_word_hover(file, tree, offset)) return answer;
  if (std::optional<HoverResult> answer = event_hover_at(file, tree, offset)) return answer;
  if (std::optional<HoverResult> answer = keyof_hover_at(file, tree, offset)) return answer;
  return annotation_type_header_at(file, tree, offset);
}

std::optional<HoverResult> guarded_hover(const FileAnalysis& file, const syntax::SyntaxTree& tree, TextSize offset,
                                         const HoverStep* first, bool indexed) {
  // An offset equal to the source size is still accepted: in a text of 10 bytes, 10 goes on and 11
  // returns none.
  if (offset > tree.source().size()) return std::nullopt;
  // The guard must live until the steps have returned, since the caller's first step and the type
  // texts run under this context. Its destructor gives the caller's context back on return and on
  // a throw.
  const QueryContextGuard guard(QueryContext::for_offset(file, offset));
  // Several steps look up the expressions at the offset; one set of indexes serves them all.
  std::optional<LookupIndexScope> indexes;
  // The optional stays empty for the scanning form, so the same steps run without indexes. Being
  // declared after the guard, the scope is destroyed before the context is restored.
  if (indexed) indexes.emplace(file);
  return hover_steps(file, tree, offset, first);
}

}  // namespace

std::optional<HoverResult> hover_at(const FileAnalysis& file, const syntax::SyntaxTree& tree, TextSize offset) {
  return guarded_hover(file, tree, offset, nullptr, true);
}

std::optional<HoverResult> hover_at(const FileAnalysis& file, const syntax::SyntaxTree& tree, TextSize offset,
                                    const HoverStep& first) {
  // Only the address is passed on. The step is called before this function returns, so the
  // reference stays valid for as long as it is used.
  return guarded_hover(file, tree, offset, &first, true);
}

std::optional<HoverResult> hover_at_by_scans(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                             TextSize offset) {
  return guarded_hover(file, tree, offset, nullptr, false);
}

}  // namespace orvane::engine::analysis::queries
