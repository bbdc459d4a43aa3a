// Field types read at one place; every lookup answers from the finished analysis alone.
#include "engine/analysis/queries/access_paths/field_types_at.hpp"

#include <algorithm>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/queries/access_paths/lookup_indexes.hpp"
#include "engine/analysis/queries/access_paths/name_target.hpp"
#include "engine/analysis/queries/access_paths/offset_lookups.hpp"
#include "engine/analysis/queries/access_paths/syntax_children.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/scope_locator.hpp"

namespace orvane::engine::analysis::queries {

using syntax::SyntaxKind;

// Accesses whose type is unknown are passed over, so one untyped access at the offset does not
// hide a typed one with a later id.
std::optional<core::ValueType> field_access_type_at(const FileAnalysis& analysis, TextSize offset) {
  std::vector<ExprId> scratch;
  for (const ExprId id : indexed_field_accesses_at(analysis, offset, scratch)) {
    if (std::optional<core::ValueType> type = expr_display_type(analysis, id)) return type;
  }
  return std::nullopt;
}

// Finds the type of the object left of the dot and collects the named field from it. The chain is
// typed at the start of the field name, so what is known at that place applies.
std::optional<core::ValueType> dot_field_shape_type(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                                    std::uint32_t token_index) {
  // Tested before the token is built, since an index past the token list refers to nothing.
  if (token_index >= tree.tokens().size()) return std::nullopt;
  const syntax::SyntaxToken token(&tree, token_index);
  const syntax::SyntaxNode access = token.parent();
  if (access.kind() != SyntaxKind::DotAccess) return std::nullopt;
  const std::optional<syntax::SyntaxNode> object = nav_syntax::first_child_node_where(access, nav_syntax::is_chain_kind);
  if (!object) return std::nullopt;
  const TextSize at = token.text_range().start;
  std::optional<core::ValueType> object_type;
  // For `t[k].name` the object is an element of t. The type of t is read and the value types of
  // its indexed shapes are joined, so value shapes from two members of a union both contribute
  // fields.
  if (object->kind() == SyntaxKind::BracketAccess) {
    const std::optional<syntax::SyntaxNode> inner =
        nav_syntax::first_child_node_where(*object, nav_syntax::is_chain_kind);
    if (!inner) return std::nullopt;
    const std::optional<core::ValueType> indexed = chain_type_at(analysis, *inner, at);
    if (!indexed) return std::nullopt;
    std::vector<const core::TableShape*> shapes;
    indexed->collect_indexed_shapes(shapes);
    std::vector<core::ValueType> values;
    for (const core::TableShape* shape : shapes) {
      // A shape without a value type says nothing about its elements and is left out; if no shape
      // has one, the lookup ends.
      if (shape->value_type) values.push_back(*shape->value_type);
    }
    if (values.empty()) return std::nullopt;
    object_type = core::ValueType::union_of(std::move(values));
  } else {
    object_type = chain_type_at(analysis, *object, at);
  }
  if (!object_type) return std::nullopt;
  std::vector<core::ValueType> fields;
  object_type->collect_field_types(token.text(), fields);
  if (fields.empty()) return std::nullopt;
  // The field may occur in several members of the object type, for instance as string in one and
  // number in another, and the result then covers both.
  return core::ValueType::union_of(std::move(fields));
}

// Returns null when the chain is not a plain field path or no narrowing applies. It first checks
// the chain's form, then splits it into a root name and segments, and asks the flow facts about
// them.
const core::ValueType* path_narrowed_type_of_node(const AnalysisData& analysis, const syntax::SyntaxNode& node,
                                                  TextSize offset) {
  if (!nav_syntax::is_chain_kind(node.kind())) return nullptr;
  std::optional<syntax::SyntaxNode> level = node;
  // Walks down the first child nodes until a bare name is reached. A chain that starts from
  // something else, such as a call, has no root symbol to hang the facts on and ends here.
  while (level->kind() != SyntaxKind::NameRef) {
    if (level->kind() != SyntaxKind::DotAccess && level->kind() != SyntaxKind::BracketAccess) return nullptr;
    const syntax::ChildRange children = level->children();
    // The children are taken before the reset; afterwards an empty level means that no child node
    // was found.
    level.reset();
    for (const syntax::SyntaxElement child : children) {
      if (child.is_node()) {
        level = child.as_node();
        break;
      }
    }
    if (!level) return nullptr;
  }
  // An index like `t[i]` has no fixed name, so its path could not be matched to a fact about one
  // field.
  if (node.has_unnamed_bracket_key()) return nullptr;
  std::vector<std::string> segments;
  node.display_path_segments(segments);
  // A single segment is a bare name with no field path to look up.
  if (segments.size() < 2) return nullptr;
  const std::optional<ScopeIndex> scope = innermost_scope_at(analysis, offset);
  if (!scope) return nullptr;
  const std::optional<SymbolIndex> root = lookup_name_at(analysis, SymbolNameRef::name(segments.front()), *scope, offset);
  if (!root) return nullptr;
  // The root is passed as a symbol, so its name is cut from the segments: `a.b.c` asks for [b, c]
  // beneath the symbol of a.
  return analysis.facts.path_narrowed_type_at(analysis.scopes, *root,
                                              std::span<const std::string>(segments).subspan(1), *scope, offset);
}

// The order of the result is part of its meaning: the merged table first, then linked tables, the
// constructor's own table last. An empty result means the token is not a constructor key;
// otherwise it holds at least the own table.
std::vector<TableIndex> tables_of_constructor_key(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                                  std::uint32_t token_index) {
  const std::optional<TableIndex> table = constructor_table_of_key(analysis, tree, token_index);
  if (!table) return {};
  std::vector<TableIndex> out;
  if (const auto merged = analysis.merged_tables.find(*table); merged != analysis.merged_tables.end()) {
    out.push_back(merged->second);
  }
  if (const auto linked = analysis.ir.linked_tables.find(*table); linked != analysis.ir.linked_tables.end()) {
    const std::string_view key = syntax::SyntaxToken(&tree, token_index).text();
    for (const TableIndex other : linked->second) {
      // Linked tables are filtered by the key, as a link alone does not mean the other table has
      // this member. The merged table above is added without such a test.
      if (find_field(analysis, other, key)) out.push_back(other);
    }
  }
  out.push_back(*table);
  return out;
}

// Checks the table's own parent list, then the list of the store class with the same name.
// Grandparents are not searched in either.
bool table_has_parent(const FileAnalysis& analysis, TableIndex parent, TableIndex table) {
  const std::vector<TableIndex>& parents = analysis.table(table).parents;
  if (std::find(parents.begin(), parents.end(), parent) != parents.end()) return true;
  // The second list matters just for a file's own table and a store parent. If a file-local Foo
  // lists no parents but the store class Foo lists Base, then Base still counts as a parent of the
  // local Foo.
  if (table.is_global() || !parent.is_global()) return false;
  const std::optional<std::string>& name = analysis.table(table).name;
  if (!name) return false;
  const auto& classes = analysis.store().classes;
  const auto shared = classes.find(*name);
  if (shared == classes.end()) return false;
  const std::vector<TableIndex>& shared_parents = analysis.table(shared->second).parents;
  return std::find(shared_parents.begin(), shared_parents.end(), parent) != shared_parents.end();
}

}  // namespace orvane::engine::analysis::queries
