// Structural paths of expressions and syntax nodes. Every operand step is taken only while
// the depth stays within MAX_PATH_DEPTH, so cyclic value chains end.
#include <algorithm>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/queries/access_paths/access_paths.hpp"
#include "engine/analysis/queries/access_paths/offset_lookups.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/symbol_at_offset.hpp"
#include "platform/grow_stack.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using syntax::SyntaxKind;
using syntax::SyntaxNode;
using syntax::SyntaxToken;

// The single step down to an operand, which raises the depth by one. At depth MAX_PATH_DEPTH it
// gives no path, so a value that refers back to itself through its own versions ends instead of
// recursing forever.
std::optional<AccessPath> operand_path(const FileAnalysis& analysis, ExprId operand, const PathMaps& maps,
                                       std::uint32_t depth) {
  if (depth + 1 > MAX_PATH_DEPTH) return std::nullopt;
  return expr_path_at_depth(analysis, operand, maps, depth + 1);
}

// True for `any` and for a union of `any` with nil. A union without an `any` member gives false,
// even when nil is all it holds.
bool only_any(const core::ValueType& type) {
  if (type.kind() == core::TypeKind::Any) return true;
  if (type.kind() != core::TypeKind::Union) return false;
  bool has_any = false;
  for (const core::ValueType& m : type.members()) {
    if (m.kind() == core::TypeKind::Any) {
      has_any = true;
    } else if (m.kind() != core::TypeKind::Nil) {
      return false;
    }
  }
  return has_any;
}

// Finds the expression beneath a view or narrowing, since those change the type seen and not the
// place the value came from. An OverloadReturn continues at its fallback. Expressions that wrap
// nothing give no operand, and expr_path then tries the remaining kinds.
std::optional<ExprId> wrapped_operand(const model::Expr& expr) {
  using E = model::Expr;
  if (const auto* e = expr.as<E::SameAs>()) return e->inner;
  if (const auto* e = expr.as<E::NonNilView>()) return e->inner;
  if (const auto* e = expr.as<E::TruthyView>()) return e->inner;
  if (const auto* e = expr.as<E::FalsyView>()) return e->inner;
  if (const auto* e = expr.as<E::ClassNarrow>()) return e->inner;
  if (const auto* e = expr.as<E::OverloadReturn>()) return e->fallback;
  if (const auto* e = expr.as<E::WidenWith>()) return e->inner;
  if (const auto* e = expr.as<E::NarrowExcludeType>()) return e->inner;
  if (const auto* e = expr.as<E::NarrowByType>()) return e->inner;
  return std::nullopt;
}

// Reads direct child tokens alone and keeps the last Name, so for an access node this is the
// member at its end; names inside a nested receiver node are not seen.
std::optional<SyntaxToken> last_own_name(const SyntaxNode& node) {
  std::optional<SyntaxToken> out;
  for (const syntax::SyntaxElement child : node.children()) {
    if (child.is_token() && child.as_token().kind() == SyntaxKind::Name) out = child.as_token();
  }
  return out;
}

std::optional<SyntaxNode> first_child_node(const SyntaxNode& node) {
  for (const syntax::SyntaxElement child : node.children()) {
    if (child.is_node()) return child.as_node();
  }
  return std::nullopt;
}

}  // namespace

// A named table is placed by its name alone and an unnamed one by the recorded maps. An empty
// result for a named table thus means the name has no root, which child_path reads as built in.
std::optional<AccessPath> table_path(const FileAnalysis& analysis, TableIndex table, const PathMaps& maps) {
  const TableInfo& info = analysis.table(table);
  if (info.name) {
    const std::optional<PathRoot> root = root_for_table_name(analysis.store(), *info.name);
    // No fallback to the maps here: a named table without a root stays without a path even if one
    // was recorded for it.
    if (!root) return std::nullopt;
    return AccessPath{*root, {}};
  }
  // Store tables and the file's own tables are recorded in separate maps, so the index must say
  // which one to search.
  const TablePathMap& map = table.is_global() ? maps.store() : maps.file_map;
  const auto it = map.find(table);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

// The structural path has priority because it tells where this value was read. The table in the
// expression's type is used when there is none, which lets a member of a typed but otherwise
// unplaceable value still get a path.
std::optional<AccessPath> expr_path_or_type_table(const FileAnalysis& analysis, ExprId expr, const PathMaps& maps,
                                                  std::optional<AccessPath> structural) {
  if (structural) return structural;
  const std::optional<core::ValueType> type = expr_display_type(analysis, expr);
  if (!type) return std::nullopt;
  const std::optional<TableIndex> table = table_id_of_type(*type);
  if (!table) return std::nullopt;
  return table_path(analysis, *table, maps);
}

// The form that recursion uses: operands get the type fallback as well as the structural path.
// expr_path by itself gives just the structural one for the expression it is called with.
std::optional<AccessPath> expr_path_at_depth(const FileAnalysis& analysis, ExprId expr, const PathMaps& maps,
                                             std::uint32_t depth) {
  if (depth > MAX_PATH_DEPTH) return std::nullopt;
  return expr_path_or_type_table(analysis, expr, maps, expr_path(analysis, expr, maps, depth));
}

std::optional<AccessPath> expr_path(const FileAnalysis& analysis, ExprId id, const PathMaps& maps,
                                    std::uint32_t depth) {
  // Operand chains recurse once per link, and the wrapper keeps a long chain from exhausting the
  // stack.
  return platform::grow_stack([&]() -> std::optional<AccessPath> {
    using E = model::Expr;
    const model::Expr& expr = analysis.expr(id);
    if (const auto* e = expr.as<E::SymbolRef>()) return symbol_ref_path(analysis, e->symbol, e->version, maps, depth);
    if (const auto* e = expr.as<E::FieldAccess>()) {
      // The receiver goes through operand_path and so may be placed by its type; without a path
      // for it the field has none either.
      std::optional<AccessPath> receiver = operand_path(analysis, e->receiver, maps, depth);
      if (!receiver) return std::nullopt;
      return path_with_segment(std::move(*receiver), e->name);
    }
    if (const auto* e = expr.as<E::BracketIndex>()) {
      std::optional<AccessPath> receiver = operand_path(analysis, e->receiver, maps, depth);
      if (!receiver) return std::nullopt;
      // A number key's text ("[1]") is not a constant string: the element segment.
      const bool string_key = e->key_name && !(e->key_name->starts_with('[') && e->key_name->ends_with(']'));
      // A missing key name is treated like a number key, so `t[i]` and `t[1]` share one element
      // segment while `t["a"]` gets the segment a.
      return path_with_segment(std::move(*receiver), string_key ? std::string_view(*e->key_name)
                                                                : std::string_view(model::ELEMENT_SEGMENT));
    }
    if (const auto* e = expr.as<E::Binary>()) {
      // The left side stands for the whole `or`, as in `A.B or {}`, which gives A.B. The right
      // side is not tried, even when the left has no path.
      if (e->op == model::OperatorCode::Or) return operand_path(analysis, e->lhs, maps, depth);
      if (e->op != model::OperatorCode::And) return std::nullopt;
      const std::optional<core::ValueType> guard = expr_display_type(analysis, e->lhs);
      // The right side is taken for `and` just when the guard's type is known and says more than
      // `any`; `any | nil` is rejected too.
      if (!guard || only_any(*guard)) return std::nullopt;
      return operand_path(analysis, e->rhs, maps, depth);
    }
    if (const std::optional<ExprId> inner = wrapped_operand(expr)) return operand_path(analysis, *inner, maps, depth);
    if (const auto* e = expr.as<E::BranchMerge>()) {
      if (e->sources.empty()) return std::nullopt;
      // All sources of a merge must agree on one path. Sources A.B and A.B give A.B, while A.B and
      // A.C give none.
      std::optional<AccessPath> first = operand_path(analysis, e->sources.front(), maps, depth);
      if (!first) return std::nullopt;
      for (std::size_t i = 1; i < e->sources.size(); ++i) {
        // A source without a path also compares unequal to first, which is known to hold one, so a
        // single unplaced branch drops the merge.
        if (operand_path(analysis, e->sources[i], maps, depth) != first) return std::nullopt;
      }
      return first;
    }
    return std::nullopt;
  });
}

// A global is its own root and its version is ignored. Another symbol is followed to the value
// that version was assigned, so after `local x = A.B` a read of x gives A.B.
std::optional<AccessPath> symbol_ref_path(const FileAnalysis& analysis, SymbolIndex symbol, std::uint64_t version,
                                          const PathMaps& maps, std::uint32_t depth) {
  const Symbol& record = analysis.symbol(symbol);
  if (is_global_symbol(analysis, symbol)) {
    const std::string* name = record.name.text();
    if (!name) return std::nullopt;
    return AccessPath{PathRoot::global(*name), {}};
  }
  // The range test comes first because callers may pass version 0 for a symbol with no versions. A
  // version without a source has nothing to follow.
  if (version >= record.versions.size() || !record.versions[version].source) return std::nullopt;
  return operand_path(analysis, *record.versions[version].source, maps, depth);
}

// Resolves the name to a symbol, picks the version read at this place and follows it. If that
// gives no path, the symbol's type at the same offset is tried.
std::optional<AccessPath> name_ref_path(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                        std::uint32_t token, const PathMaps& maps) {
  const TextSize start = SyntaxToken(&tree, token).text_range().start;
  const std::optional<NameAtOffset> name = symbol_at_offset(analysis, tree, start);
  if (!name) return std::nullopt;
  const Symbol& record = analysis.symbol(name->symbol);
  // The newest version is the starting guess; a symbol with none gets 0, which symbol_ref_path
  // rejects unless the symbol is global.
  std::uint64_t version = record.versions.empty() ? 0 : record.versions.size() - 1;
  // The version recorded for this very read overrides the newest one. With three versions and a
  // recorded 0, index 0 is used and not 2, so later assignments do not change the path of an
  // earlier read.
  if (const std::optional<std::uint64_t> read = analysis.name_versions.find(name->start)) version = *read;
  if (auto path = symbol_ref_path(analysis, name->symbol, version, maps, 0)) return path;
  // Reached when the name is not global and its value chain gives no path, for example when the
  // version has no source.
  const core::ValueType* type = symbol_type_at(analysis, name->symbol, name->start);
  if (!type) return std::nullopt;
  const std::optional<TableIndex> table = table_id_of_type(*type);
  return table ? table_path(analysis, *table, maps) : std::nullopt;
}

// The counterpart of expr_path for syntax nodes: it reads names and keys from the tree and turns
// to the analysis at the root name. Node kinds other than a name, dot access or bracket access,
// such as a call, give no path.
std::optional<AccessPath> node_expr_path(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                         std::uint32_t node_index, const PathMaps& maps, std::uint32_t depth) {
  if (depth > MAX_PATH_DEPTH) return std::nullopt;
  const SyntaxNode node(&tree, node_index);
  switch (node.kind()) {
    case SyntaxKind::NameRef: {
      const std::optional<SyntaxToken> name = last_own_name(node);
      return name ? name_ref_path(analysis, tree, name->index(), maps) : std::nullopt;
    }
    case SyntaxKind::DotAccess: {
      const std::optional<SyntaxToken> name = last_own_name(node);
      if (!name) return std::nullopt;
      std::optional<AccessPath> receiver = member_receiver_path(analysis, tree, node_index, name->index(), maps);
      if (!receiver) return std::nullopt;
      return path_with_segment(std::move(*receiver), name->text());
    }
    case SyntaxKind::BracketAccess: {
      const std::optional<std::string> key = node.bracket_string_key();
      const std::optional<SyntaxNode> inner = first_child_node(node);
      // The first child node is the indexed object. Without one there is no receiver to attach the
      // key to.
      if (!inner) return std::nullopt;
      std::optional<AccessPath> receiver = platform::grow_stack(
          [&] { return node_expr_path(analysis, tree, inner->index(), maps, depth + 1); });
      if (!receiver) return std::nullopt;
      // A key that is not a constant string, as in `t[i]`, becomes the element segment, matching
      // what expr_path does for the same access.
      return path_with_segment(std::move(*receiver), key ? std::string_view(*key)
                                                         : std::string_view(model::ELEMENT_SEGMENT));
    }
    default:
      return std::nullopt;
  }
}

// Gives the path of everything before the member name. Names can sit directly on the node, as in a
// flat `a.b.c`, or the receiver can be a nested node; both forms are handled. For c in the flat
// form, before holds a and b, so the result is the path of a with segment b added.
std::optional<AccessPath> member_receiver_path(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                               std::uint32_t member_node, std::uint32_t name_token,
                                               const PathMaps& maps) {
  const SyntaxNode node(&tree, member_node);
  const TextSize name_start = SyntaxToken(&tree, name_token).text_range().start;
  std::vector<SyntaxToken> before;
  for (const syntax::SyntaxElement child : node.children()) {
    if (!child.is_token()) continue;
    const SyntaxToken t = child.as_token();
    // The strict comparison leaves out the member name itself and any names after it, so asking
    // for the middle name of a flat chain gives just the part to its left.
    if (t.kind() == SyntaxKind::Name && t.text_range().start < name_start) before.push_back(t);
  }
  if (!before.empty()) {
    // The first name alone is resolved as a symbol; the others are fields and are appended as
    // text.
    std::optional<AccessPath> path = name_ref_path(analysis, tree, before.front().index(), maps);
    if (!path) return std::nullopt;
    for (std::size_t i = 1; i < before.size(); ++i) path = path_with_segment(std::move(*path), before[i].text());
    return path;
  }
  // No names stand before the member, so the receiver is the nested node, such as the inner access
  // in `t[1].x`.
  const std::optional<SyntaxNode> inner = first_child_node(node);
  if (!inner) return std::nullopt;
  return node_expr_path(analysis, tree, inner->index(), maps, 0);
}

// Finds the table that has the identifier at the offset and gives that table's path, without the
// identifier itself. The owner in the second value is that of the target even when a candidate
// supplied the path, and it is returned without a path when no table has one.
std::pair<std::optional<AccessPath>, std::optional<TableIndex>> ident_owner_path(const FileAnalysis& analysis,
                                                                                const syntax::SyntaxTree& tree,
                                                                                TextSize offset,
                                                                                const PathMaps& maps) {
  const std::optional<NameTarget> target = ident_at_offset(analysis, tree, offset);
  if (!target) return {std::nullopt, std::nullopt};
  // The owner is placed first so that its path is preferred over those of the other candidates.
  std::vector<TableIndex> tables{target->owner};
  tables.insert(tables.end(), target->candidates.begin(), target->candidates.end());
  for (const TableIndex t : tables) {
    // A table that lacks the field is skipped even if it has a path, since the path would name a
    // table the identifier does not belong to.
    if (!find_field(analysis, t, target->name)) continue;
    if (auto path = table_path(analysis, t, maps)) return {std::move(path), target->owner};
  }
  return {std::nullopt, target->owner};
}

}  // namespace orvane::engine::analysis::queries
