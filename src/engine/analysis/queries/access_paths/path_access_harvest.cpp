// Nothing here computes types: the harvest types each record from the expression it names.
#include "engine/analysis/queries/access_paths/path_access_harvest.hpp"

#include <algorithm>

#include "engine/analysis/queries/access_paths/access_paths.hpp"
#include "engine/analysis/queries/access_paths/offset_lookups.hpp"
#include "engine/analysis/queries/access_paths/path_sites.hpp"
#include "engine/analysis/queries/symbol_at_offset.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using syntax::SyntaxKind;
using syntax::SyntaxNode;
using syntax::SyntaxToken;

// Offsets from path_sites are token starts, so where two tokens touch, the right one is the site:
// at the `b` of `a.b` the left token is the dot. The result is none for a local name, for a
// receiver without a path and for a path that ends at no shared table; the caller then drops the
// site.
std::optional<AccessKey> site_key(const FileAnalysis& analysis, const syntax::SyntaxTree& tree, TextSize offset,
                                  const PathMaps& maps) {
  const syntax::TokenAtOffset at = tree.token_at_offset(offset);
  if (at.is_none()) return std::nullopt;
  const SyntaxToken token = at.kind == syntax::TokenAtOffset::Kind::Between ? at.right : at.left;
  if (token.kind() == SyntaxKind::Name) {
    if (!is_member_name_at(tree, offset)) {
      const std::optional<NameAtOffset> name = symbol_at_offset(analysis, tree, offset);
      if (!name || !is_global_symbol(analysis, name->symbol)) return std::nullopt;
      return AccessKey::global(name->name);
    }
    std::optional<AccessPath> receiver =
        member_receiver_path(analysis, tree, token.parent().index(), token.index(), maps);
    // The owner found at the offset is a fallback, so the receiver's own path wins when both
    // exist.
    if (!receiver) receiver = ident_owner_path(analysis, tree, offset, maps).first;
    if (!receiver) return std::nullopt;
    return harvest_key(analysis, std::move(*receiver), token.text(), maps.store());
  }
  if (token.kind() == SyntaxKind::String) {
    const std::optional<SyntaxNode> access = token.parent().parent();
    if (!access || access->kind() != SyntaxKind::BracketAccess) return std::nullopt;
    const std::optional<std::string> key = access->bracket_string_key();
    if (!key) return std::nullopt;
    std::optional<SyntaxNode> inner;
    // The first child node is taken as the receiver because it stands before the key: `t` in
    // `t["x"]`.
    for (const syntax::SyntaxElement child : access->children()) {
      if (child.is_node()) {
        inner = child.as_node();
        break;
      }
    }
    if (!inner) return std::nullopt;
    std::optional<AccessPath> receiver = node_expr_path(analysis, tree, inner->index(), maps, 0);
    if (!receiver) return std::nullopt;
    return harvest_key(analysis, std::move(*receiver), *key, maps.store());
  }
  return std::nullopt;
}

}  // namespace

std::optional<AccessKey> harvest_key(const FileAnalysis& analysis, AccessPath receiver, std::string_view name,
                                     const TablePathMap& store_map) {
  // `_G.A` and `A` are the same global, so the leading `_G` is peeled off. With name `c`, a bare
  // `_G` gives the global `c`, while `_G.A.B` becomes root `A` with the segment `B` and goes on to
  // the table lookup. The front segment has to be copied into the root before it is erased.
  if (receiver.root.kind == PathRoot::Kind::Global && receiver.root.name == "_G") {
    if (receiver.segments.empty()) return AccessKey::global(std::string(name));
    receiver.root = PathRoot::global(receiver.segments.front());
    receiver.segments.erase(receiver.segments.begin());
  }
  const std::optional<TableIndex> table = canonical_shared_path(analysis, std::move(receiver), store_map).second;
  if (!table) return std::nullopt;
  return AccessKey::field(std::string(name), *table);
}

std::vector<HarvestedAccess> collect_file_path_accesses(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                                        const TablePathMap& store_map) {
  const std::vector<PathSite> sites = path_sites(analysis, tree);
  if (sites.empty()) return {};
  const PathMaps maps = file_path_maps(analysis, store_map);
  // Values that a site already carries; both field passes below skip them, so one write is not
  // reported again as a field record.
  model::IdSet<ExprId> written;
  for (const PathSite& site : sites) {
    if (site.value) written.insert(*site.value);
  }
  std::vector<HarvestedAccess> out;

  // Sorting by table id here, and by field name below, keeps the order of the records independent
  // of how the maps iterate.
  std::vector<std::pair<TableIndex, AccessPath>> standing(maps.file_map.begin(), maps.file_map.end());
  std::sort(standing.begin(), standing.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [table, path] : standing) {
    const std::optional<TableIndex> shared = canonical_shared_path(analysis, path, store_map).second;
    // What remains are the file's own tables whose path ends at a shared one: fields are read from
    // the local table but keyed by the shared table.
    if (!shared || table.is_global()) continue;
    std::vector<std::pair<std::string, const FieldInfo*>> fields;
    for (const auto& [name, field] : analysis.table(table).fields) fields.emplace_back(name, &field);
    std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, field] : fields) {
      if (field->value_expr.is_global() || written.contains(field->value_expr)) continue;
      // A field with a type of its own is marked as not typed by its expression. It therefore
      // stays out of `typed`, and the next pass may still record the same expression.
      out.push_back({!field->ty.has_value(), field->value_expr, AccessKey::field(name, *shared), true});
    }
  }

  model::IdSet<ExprId> typed;
  for (const HarvestedAccess& a : out) {
    if (a.typed_by_expr) typed.insert(a.expr);
  }
  for (const auto& [table, fields] : shared_field_writes(analysis)) {
    for (const auto& [name, field] : fields) {
      std::vector<ExprId> defining{field->value_expr};
      defining.insert(defining.end(), field->other_exprs.begin(), field->other_exprs.end());
      for (const ExprId x : defining) {
        // The insert comes last so that `typed` gains only expressions that are recorded. Defining
        // values 4, 9 and 4 again give two records, and an expression shared by two fields goes to
        // the first field met.
        if (x.is_global() || written.contains(x) || !typed.insert(x).second) continue;
        out.push_back({true, x, AccessKey::field(name, table), true});
      }
    }
  }

  for (const PathSite& site : sites) {
    std::optional<AccessKey> key = site_key(analysis, tree, site.offset, maps);
    if (!key) continue;
    // Without a value, typed_by_expr is false and id 0 does not refer to expression 0, so check
    // the flag before using expr.
    out.push_back({site.value.has_value(), site.value.value_or(ExprId(0)), std::move(*key), false});
  }
  return out;
}

}  // namespace orvane::engine::analysis::queries
