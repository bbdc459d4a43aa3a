// Flag facts of names and field paths in the per-scope fact maps, the `@correlated`
// siblings of a field, and whether any fact about a symbol is visible from a scope.
#include <algorithm>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/narrowing/fact_store.hpp"
#include "engine/analysis/narrowing/scope_chain.hpp"

namespace orvane::engine::analysis::narrowing {

namespace {

// Works for the fact sets and the fact maps alike, since both answer `contains`. An empty map is
// answered without walking the scopes.
template <class PerScopeMap, class Key>
bool held_outward(const AnalysisData& data, const PerScopeMap& map, ScopeIndex scope, const Key& key) {
  if (map.empty()) return false;
  return any_scope_outward(data, scope, [&](ScopeIndex s) {
    const auto it = map.find(s);
    return it != map.end() && it->second.contains(key);
  });
}

// The table that holds the last name of `path` below `table`: every other name must be a
// field whose recorded type is one table (a union counts when it holds exactly one).
std::optional<TableIndex> owner_of_last_field(const AnalysisData& data, TableIndex table,
                                              std::span<const std::string> path) {
  // The last name is never looked up, so a path of one name answers `table` itself. For [a, b, c]
  // the loop reads a, then b in a's table, and answers b's table.
  TableIndex current = table;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const model::FieldInfo* field = find_field(data, current, path[i]);
    if (!field || !field->ty) return std::nullopt;
    core::ValueType type = *field->ty;
    if (type.is(core::TypeKind::Union)) {
      std::vector<core::ValueType> members(type.members().begin(), type.members().end());
      type = core::ValueType::union_of(std::move(members));
    }
    std::vector<TableIndex> ids;
    narrow_table_ids_of_type(type, ids);
    // The kind is asked of the type as rebuilt above. A union with two table ids is ambiguous and
    // ends the search; a plain table type goes on with its first id.
    if (type.is(core::TypeKind::Union) ? ids.size() != 1 : !type.is(core::TypeKind::Table) || ids.empty())
      return std::nullopt;
    current = ids.front();
  }
  return current;
}

// The `@correlated` groups of the table and of its direct parents, each distinct group once.
std::vector<std::vector<std::string>> correlated_field_groups(const AnalysisData& data, TableIndex table) {
  // Parents of parents are not visited. Groups are compared as ordered lists, so [a, b] and [b, a]
  // both stay.
  std::vector<std::vector<std::string>> groups;
  auto add = [&](TableIndex t) {
    for (const std::vector<std::string>& group : data.table(t).paths)
      if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
  };
  add(table);
  const std::vector<TableIndex> parents = data.table(table).parents;
  for (TableIndex parent : parents) add(parent);
  return groups;
}

// Shared by the non-nil and truthy entry points. True says the path's own fact was written,
// whether or not any correlated sibling was found.
bool fact_path_plain(AnalysisContext& ctx, std::span<const std::string> names, ScopeIndex scope, bool truthy) {
  if (names.size() < 2) return false;
  const std::optional<SymbolIndex> base = lookup_name(ctx, SymbolNameRef::name(names[0]), scope);
  if (!base) return false;
  std::vector<std::string> path(names.begin() + 1, names.end());
  // Must run before the path is moved into the target below.
  apply_correlated_fields(ctx, *base, names[0], path, scope, truthy);
  const FactTarget target = FactTarget::path(*base, std::move(path));
  // A truthy path is also entered as non-nil, so a reader of the non-nil facts alone still finds
  // it.
  ctx.facts.non_nil[scope].insert(target);
  if (truthy) ctx.facts.truthy[scope].insert(target);
  return true;
}

}  // namespace

bool has_flow_fact(const AnalysisData& data, SymbolIndex symbol, ScopeIndex scope) {
  const model::ScopeFacts& f = data.facts;
  // The key is the symbol itself, not a field path below it. Three of the maps are keyed by this
  // target, while type_facts and falsy take the bare symbol.
  const FactTarget target = FactTarget::symbol(symbol);
  return held_outward(data, f.narrowed_types, scope, target) || held_outward(data, f.type_facts, scope, symbol) ||
         held_outward(data, f.non_nil, scope, target) || held_outward(data, f.truthy, scope, target) ||
         held_outward(data, f.falsy, scope, symbol);
}

bool fact_path_non_nil_plain(AnalysisContext& ctx, std::span<const std::string> names, ScopeIndex scope) {
  return fact_path_plain(ctx, names, scope, false);
}

bool fact_path_truthy_plain(AnalysisContext& ctx, std::span<const std::string> names, ScopeIndex scope) {
  return fact_path_plain(ctx, names, scope, true);
}

// `path` leaves out the root name. The root's table is found through root_name, while `base` only
// keys the facts. If a name on the way has no single table, nothing is written.
void apply_correlated_fields(AnalysisContext& ctx, SymbolIndex base, std::string_view root_name,
                             std::span<const std::string> path, ScopeIndex scope, bool truthy) {
  if (path.empty()) return;
  const std::optional<TableIndex> root = name_table_id(ctx, root_name, scope);
  if (!root) return;
  const std::optional<TableIndex> owner = owner_of_last_field(ctx, *root, path);
  if (!owner) return;
  const std::string& last = path.back();
  for (const std::vector<std::string>& group : correlated_field_groups(ctx, *owner)) {
    if (std::find(group.begin(), group.end(), last) == group.end()) continue;
    for (const std::string& sibling : group) {
      // The field's own fact is left to the caller; only its siblings are written here.
      if (sibling == last) continue;
      // The sibling replaces the last name and keeps the prefix: for path [a, status] and the
      // group [status, value], the fact goes to [a, value]. Groups of the sibling are not followed
      // in turn.
      std::vector<std::string> names(path.begin(), path.end() - 1);
      names.push_back(sibling);
      const FactTarget target = FactTarget::path(base, std::move(names));
      if (truthy) ctx.facts.truthy[scope].insert(target);
      ctx.facts.non_nil[scope].insert(target);
    }
  }
}

}  // namespace orvane::engine::analysis::narrowing
